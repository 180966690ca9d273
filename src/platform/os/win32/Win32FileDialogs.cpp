#include <commdlg.h>
#include <windows.h>

#include <string>

#include "platform/os/Debug.h"
#include "platform/os/FileDialogs.h"
#include "platform/os/Text.h"
#include "platform/os/win32/Win32Services.h"

namespace os {
namespace {

// Room for the longest path the system allows.
constexpr DWORD FileDialogPathRoom = 32768;

class TWin32FileDialogs final : public IFileDialogs {
 public:
  bool OpenFile(const TFileDialogOptions& AOptions, std::string& APath) override {
    return Ask(AOptions, false, APath);
  }
  bool SaveFile(const TFileDialogOptions& AOptions, std::string& APath) override {
    return Ask(AOptions, true, APath);
  }

 private:
  static bool Ask(const TFileDialogOptions& AOptions, bool ASave, std::string& APath) {
    std::wstring file(FileDialogPathRoom, L'\0');
    const std::wstring name = Widen(AOptions.FileName);
    // A name that does not fit, or would end early, is not offered: the dialog starts empty.
    if (name.size() < FileDialogPathRoom && name.find(L'\0') == std::wstring::npos)
      file.replace(0, name.size(), name);
    const std::wstring filter = Widen(FileDialogFilter(AOptions));
    const std::wstring title = Widen(AOptions.Title);
    const std::wstring folder = Widen(AOptions.Folder);
    // The dialog wants the extension without its dot.
    std::string extension = AOptions.DefaultExtension;
    while (!extension.empty() && extension.front() == '.') extension.erase(0, 1);
    const std::wstring defaultExtension = Widen(extension);

    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = reinterpret_cast<HWND>(AOptions.Owner);
    dialog.lpstrFilter = filter.empty() ? nullptr : filter.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = file.data();
    dialog.nMaxFile = FileDialogPathRoom;
    dialog.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    dialog.lpstrTitle = title.empty() ? nullptr : title.c_str();
    dialog.lpstrDefExt = defaultExtension.empty() ? nullptr : defaultExtension.c_str();
    // The current folder stays as it was: a dialog that moved it would change what every relative
    // path of the program means from then on (and keep the chosen folder from being removed).
    dialog.Flags = OFN_EXPLORER | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY |
                   (ASave ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST);
    const BOOL chosen = ASave ? GetSaveFileNameW(&dialog) : GetOpenFileNameW(&dialog);
    if (!chosen) {
      if (const DWORD error = CommDlgExtendedError())
        DebugOutput("file dialog: the system's dialog failed (" + std::to_string(error) + ")");
      return false;
    }
    file.resize(file.find(L'\0') == std::wstring::npos ? file.size() : file.find(L'\0'));
    if (file.empty()) return false;
    APath = Narrow(file);
    return true;
  }
};

}  // namespace

IFileDialogs& Win32FileDialogs() {
  static TWin32FileDialogs instance;
  return instance;
}

}  // namespace os
