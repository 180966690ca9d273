// kxtranslate: the translator's tool. It makes the forms of both programs in their designing
// state (nothing of either program starts), collects every text they show together with the
// texts the programs build in code, and opens the translation editor on the kx.local beside
// it; the editor saves there.
//
//   kxtranslate                 collect and edit kx.local beside the tool
//   kxtranslate --export FILE   write every collected text with its translations from that
//                               kx.local to FILE, in the readable source's format
//
// Bringing a saved kx.local back into the repository: kxlocalgen --reverse (README.md).
#include <cstdio>
#include <fstream>
#include <string>
#include <utility>

#include "kxtranslateCollect.h"
#include "kxtranslateSource.h"
#include "platform/os/Files.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/win32/Win32Platform.h"
#include "platform/vg/win32/vgGdiPlusCanvas.h"
#include "shared/Languagetranslate.h"

namespace {

using namespace kovra;

int Export(TDesignedForms& AForms, TkxLanguage& ALang, const std::string& AFile) {
  auto editor = std::exchange(TkxLanguage::RunTranslationEditor, nullptr);
  CollectAndEdit(AForms, ALang);
  TkxLanguage::RunTranslationEditor = std::move(editor);
  translation::TSource source;
  std::string error;
  if (!translation::SourceFromLanguage(ALang, nullptr, source, error, true)) {
    std::fprintf(stderr, "kxtranslate: %s\n", error.c_str());
    return 1;
  }
  std::ofstream out(AFile, std::ios::binary | std::ios::trunc);
  out << translation::WriteSource(source);
  out.close();
  if (!out) {
    std::fprintf(stderr, "kxtranslate: %s cannot be written\n", AFile.c_str());
    return 1;
  }
  std::printf("kxtranslate: %zu texts -> %s\n", source.Blocks.size(), AFile.c_str());
  return 0;
}

int Edit(TDesignedForms& AForms, TkxLanguage& ALang, const std::string& AFolder) {
  TTranslationEditorEnv editor;
  editor.Locales = vcl::Application.Services().Locales;
  // The editor saves kx.local where the tool found it.
  editor.Folder = AFolder;
  InstallTranslationEditor(editor);
  CollectAndEdit(AForms, ALang);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string exportFile;
  if (argc == 3 && std::string(argv[1]) == "--export") {
    exportFile = argv[2];
  } else if (argc != 1) {
    std::fprintf(stderr, "usage: kxtranslate [--export FILE]\n");
    return 2;
  }
  // No single-instance claim: the tool is no instance of either program, and both may run.
  const os::TPlatformServices services = vcl::Win32PlatformServices();
  vg::InitGdiPlus();
  vcl::Application.Initialize(services);
  vcl::Application.SetTitle("kxtranslate");
  const std::string folder = os::ProgramFolder();
  int result = 0;
  {
    TDesignedForms forms(folder);
    std::unique_ptr<TkxLanguage> lang = CreateDesignLanguage(folder + kxLanguageFileName);
    result = exportFile.empty() ? Edit(forms, *lang, folder) : Export(forms, *lang, exportFile);
  }
  vcl::Application.DestroyForms();
  return result;
}
