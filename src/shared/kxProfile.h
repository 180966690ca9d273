#pragma once
// TkxProfile keeps one binary image in memory and moves it between memory, a registry value
// and a file. It knows nothing of the records it carries: the data module puts one record
// image into each instance, sizes it, loads it, fills defaults through OnRestoreToDefault
// and saves it. The image is stored as it is: no header, no checksum.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/os/Registry.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Component.h"

namespace kovra {

// Handlers get the component's own stream; before-events and the restore event may replace
// the stream object, and the component then works on the replacement.
using TkxProfileOnRestoreToDefault = std::function<void(std::unique_ptr<vcl::TMemoryStream>& AStream)>;
// bContinue arrives true; a handler that sets it to false cancels the operation.
using TkxProfileEvent = std::function<void(std::unique_ptr<vcl::TMemoryStream>& AStream, bool& bContinue)>;
using TkxProfileEvent2 = std::function<void(vcl::TMemoryStream& AStream)>;

class TkxProfile : public vcl::TComponent {
 public:
  TkxProfile(vcl::TComponent* AOwner, os::IRegistry& ARegistry);
  ~TkxProfile() override;

  std::string ClassName() const override { return "TkxProfile"; }

  // ---- properties ----
  os::TRootKey RootKey() const { return FRootKey; }
  void SetRootKey(os::TRootKey AValue);
  const std::string& KeyPath() const { return FKeyPath; }
  void SetKeyPath(const std::string& AValue);
  // The registry value name and the file name.
  const std::string& FileName() const { return FFileName; }
  void SetFileName(const std::string& AValue);
  // Kept with a trailing delimiter. Only an existing directory is taken; anything else is
  // ignored and the old value stays.
  const std::string& FilePath() const { return FFilePath; }
  void SetFilePath(const std::string& AValue);
  // The size set here or left by the last Write; loading does not change it.
  int64_t Size() const { return FSize; }
  void SetSize(int64_t AValue);

  os::IRegistry& Registry() const { return *FRegistry; }
  void SetRegistry(os::IRegistry& ARegistry) { FRegistry = &ARegistry; }

  vcl::TMemoryStream& Stream() { return *FMemoryStream; }

  // ---- image ----
  // From position 0: the stream grows when needed and never shrinks. Returns the bytes written.
  int Write(const void* ABuffer, int ACount);
  // From position 0: up to ACount bytes; the rest of ABuffer is left as it was.
  int Read(void* ABuffer, int ACount);

  // ---- storage ----
  // False when cancelled, when the root, key or name are unusable, when the key cannot be
  // opened or when the value is missing; the stream is then unchanged. A value of another
  // type than binary raises os::ERegistryError.
  bool LoadStreamFromRegistry();
  bool SaveStreamToRegistry();
  bool LoadStreamFromFile();
  bool LoadStreamFromFile(const std::string& strFilewithpath);
  bool PreSaveStreamToFile(const std::string& strFileWithPath);
  bool SaveStreamToFile();
  bool SaveStreamToFile(const std::string& strFileWithPath);
  void RestoreToDefault();

  // ---- events ----
  TkxProfileOnRestoreToDefault OnRestoreToDefault;
  TkxProfileEvent OnBeforeSaveToRegistry;
  TkxProfileEvent OnBeforeSaveToFile;
  TkxProfileEvent OnBeforeLoadFromRegistry;
  TkxProfileEvent OnBeforeLoadFromFile;
  TkxProfileEvent2 OnAfterSaveToRegistry;
  TkxProfileEvent2 OnAfterSaveToFile;
  TkxProfileEvent2 OnAfterLoadFromRegistry;
  TkxProfileEvent2 OnAfterLoadFromFile;

 private:
  bool FireBefore(const TkxProfileEvent& AEvent);
  void FireAfter(const TkxProfileEvent2& AEvent);
  // A handler may hand back no stream at all; the component then goes on with an empty one.
  void EnsureStream();
  bool RegistryTargetValid() const;
  void EnsureFilePathDelimiter();

  std::unique_ptr<vcl::TMemoryStream> FMemoryStream;
  os::IRegistry* FRegistry;
  os::TRootKey FRootKey = os::TRootKey::None;
  std::string FKeyPath;
  std::string FFileName;
  std::string FFilePath;
  int64_t FSize = 0;
};

}  // namespace kovra
