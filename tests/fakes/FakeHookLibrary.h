#pragma once
// A stand-in for kxHook.dll behind os::ILibraryLoader: it answers the four exports, keeps the
// callbacks they register, and feeds synthetic events through them the way the library does
// (Blocked cleared before the call, read after it). Freeing it drops its hooks, as unloading
// the real library does.
#include <set>
#include <string>
#include <vector>

#include "platform/os/Library.h"
#include "shared/kxHookApi.h"

namespace fakes {

class TFakeHookLibrary final : public os::ILibraryLoader {
 public:
  TFakeHookLibrary();
  ~TFakeHookLibrary() override;

  // What the loader answers.
  bool Present = true;
  std::set<std::string> MissingExports;
  // The system refuses new hooks: Enable fails and leaves the slot empty, as the library does.
  bool RefuseHooks = false;

  // What happened.
  std::vector<std::string> LoadedPaths;
  int FreeCount = 0;
  bool Loaded = false;
  std::vector<std::string> Calls;  // export names in call order

  kovra::TkxHookCallback KeyboardCallback = nullptr;
  void* KeyboardUserData = nullptr;
  kovra::TkxHookCallback MouseCallback = nullptr;
  void* MouseUserData = nullptr;

  // The system removes both hooks behind the library's back (a call that took too long): no
  // event reaches a callback any more, and the library is not told.
  void DropHooks() { KeyboardDropped = MouseDropped = true; }
  bool KeyboardDropped = false;
  bool MouseDropped = false;

  // One event through the active callback; returns whether it was swallowed. Without a
  // callback the event passes.
  bool SendKey(const kovra::TKBDLLHOOKSTRUCT& AEvent, int32_t ACode = 0);
  bool SendMouse(uintptr_t AMessage, const kovra::TMSLLHOOKSTRUCT& AEvent, int32_t ACode = 0);

  os::TLibraryHandle Load(const std::string& AFullPath) override;
  void* GetProc(os::TLibraryHandle ALibrary, const char* AName) override;
  void Free(os::TLibraryHandle ALibrary) override;
};

}  // namespace fakes
