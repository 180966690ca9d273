#pragma once
// What both programs do alike from main(): take the Win32 platform services (the composition
// root), claim the single instance, start the drawing library when asked, install the services
// in the application, create the data module, and at the end take it all down in order.
#include <memory>
#include <string>

#include "platform/os/Services.h"
#include "shared/DMUnit.h"
#include "shared/kxLanguage.h"
#include "shared/kxPrograms.h"

namespace kovra {

class TProgramStart {
 public:
  // AtStart: the window paints at once. OnFirstUse: the canvas starts it with the first
  // drawing, so a program that may never draw (the tray) does without the library.
  enum class TGraphics { AtStart, OnFirstUse };

  // Claims the instance of AMutexName; only when it is this process's does the rest happen.
  TProgramStart(const char* AMutexName, TGraphics AGraphics);
  ~TProgramStart();
  TProgramStart(const TProgramStart&) = delete;
  TProgramStart& operator=(const TProgramStart&) = delete;

  // False: another instance runs, and this one ends at once, silently.
  bool Claimed() const { return FInstance.Claimed; }
  const os::TPlatformServices& Services() const { return FServices; }
  // The programs' folder, with its delimiter.
  const std::string& Folder() const { return FFolder; }
  TDM& DM() { return *FDM; }
  // The language component's: the system's locales and the programs' folder.
  TkxLanguageEnv LanguageEnv() const;

  // Runs the application until it ends, then destroys the forms, the data module (the forms
  // refer to its profile, so they go first) and gives up the instance. Returns the exit code.
  int Run();

 private:
  void Finish();

  os::TPlatformServices FServices;
  TInstanceClaim FInstance;
  std::string FFolder;
  std::unique_ptr<TDM> FDM;
  bool FFinished = false;
};

}  // namespace kovra
