// The translation editor's window on Windows: the form's own bordered, resizable window with
// the scene drawn in its client area, following its size; and the system's open-file dialog
// for loading a language file into a component being designed.
#include <windows.h>
#include <commdlg.h>

#include "platform/os/Text.h"
#include "platform/vg/win32/vgSceneWindow.h"
#include "shared/Languagetranslate.h"

namespace kovra {

std::unique_ptr<vg::TvgSceneHost> PlatformTranslationEditorSceneHost(vg::TvgScene& AScene, vcl::TForm& AForm) {
  return std::make_unique<vg::TvgSceneWindow>(AScene, AForm, vg::TvgAttachMode::Client);
}

std::string PlatformChooseLanguageFile() {
  // Bound by name: only a design session ever asks, so the programs do not load the dialog
  // library for it.
  using TGetOpenFileNameW = BOOL(WINAPI*)(LPOPENFILENAMEW);
  HMODULE library = LoadLibraryW(L"comdlg32.dll");
  if (!library) return {};
  auto getOpenFileName = reinterpret_cast<TGetOpenFileNameW>(
      reinterpret_cast<void*>(GetProcAddress(library, "GetOpenFileNameW")));
  std::string chosen;
  if (getOpenFileName) {
    std::wstring file(4096, L'\0');
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = GetActiveWindow();
    ofn.lpstrFilter = L"Language Files\0*.Local\0";
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = static_cast<DWORD>(file.size());
    ofn.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
    if (getOpenFileName(&ofn)) chosen = os::Narrow(file.c_str());
  }
  FreeLibrary(library);
  return chosen;
}

}  // namespace kovra
