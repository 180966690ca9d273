/*
 * Implements TkxProfile's moves of one memory image between memory, a registry value and a file.
 * Each storage call fires its before-event, which can cancel the call or replace the stream, then
 * checks its target, transfers the whole stream and fires the after-event. Write and Read always
 * work from position 0. FSize follows SetSize and Write only, so after a load the stream's size
 * can differ from Size().
 */
#include "shared/kxProfile.h"

#include "platform/os/Files.h"
#include "platform/os/Types.h"

namespace kovra {

TkxProfile::TkxProfile(vcl::TComponent* AOwner, os::IRegistry& ARegistry)
    : vcl::TComponent(AOwner), FMemoryStream(std::make_unique<vcl::TMemoryStream>()), FRegistry(&ARegistry) {}

TkxProfile::~TkxProfile() = default;

void TkxProfile::SetRootKey(os::TRootKey AValue) {
  if (AValue != FRootKey) FRootKey = AValue;
}

void TkxProfile::SetKeyPath(const std::string& AValue) {
  if (AValue != FKeyPath) FKeyPath = AValue;
}

void TkxProfile::SetFileName(const std::string& AValue) {
  if (AValue != FFileName) FFileName = AValue;
}

// The delimiter is appended after storing, so "C:\x" and "C:\x\" end up as the same value.
void TkxProfile::SetFilePath(const std::string& AValue) {
  if (AValue == FFilePath || !os::DirectoryExists(AValue)) return;
  FFilePath = AValue;
  EnsureFilePathDelimiter();
}

void TkxProfile::SetSize(int64_t AValue) {
  // An equal size returns early even if a load has since changed the stream's size.
  if (AValue == FSize) return;
  EnsureStream();
  FMemoryStream->SetSize(AValue);  // raises for a negative size before anything changes
  FSize = AValue;
  FMemoryStream->SetPosition(0);
}

int TkxProfile::Write(const void* ABuffer, int ACount) {
  EnsureStream();
  FMemoryStream->SetPosition(0);
  // A count of zero or less writes nothing. FSize takes the stream's whole size, so a stream of
  // 100 bytes written with 40 keeps FSize at 100.
  const int written = ACount > 0 ? static_cast<int>(FMemoryStream->Write(ABuffer, ACount)) : 0;
  FSize = FMemoryStream->Size();
  return written;
}

int TkxProfile::Read(void* ABuffer, int ACount) {
  EnsureStream();
  FMemoryStream->SetPosition(0);
  return ACount > 0 ? static_cast<int>(FMemoryStream->Read(ABuffer, ACount)) : 0;
}

bool TkxProfile::FireBefore(const TkxProfileEvent& AEvent) {
  bool bContinue = true;
  if (AEvent) {
    // The handler may reset or replace the stream, hence EnsureStream afterwards; without a
    // handler the call goes on.
    AEvent(FMemoryStream, bContinue);
    EnsureStream();
  }
  return bContinue;
}

void TkxProfile::FireAfter(const TkxProfileEvent2& AEvent) {
  if (AEvent) AEvent(*FMemoryStream);
}

void TkxProfile::EnsureStream() {
  if (!FMemoryStream) FMemoryStream = std::make_unique<vcl::TMemoryStream>();
}

// Only the current-user and local-machine roots are accepted, and both the key path and the value
// name must be non-empty.
bool TkxProfile::RegistryTargetValid() const {
  return (FRootKey == os::TRootKey::CurrentUser || FRootKey == os::TRootKey::LocalMachine) && !FKeyPath.empty() &&
         !FFileName.empty();
}

void TkxProfile::EnsureFilePathDelimiter() {
  if (!FFilePath.empty() && FFilePath.back() != os::PathDelim) FFilePath += os::PathDelim;
}

bool TkxProfile::LoadStreamFromRegistry() {
  if (!FireBefore(OnBeforeLoadFromRegistry)) return false;
  if (!RegistryTargetValid()) return false;
  auto key = FRegistry->OpenKey(FRootKey, FKeyPath, true);
  if (!key) return false;
  const auto info = key->GetValueInfo(FFileName);
  if (!info) return false;
  // Refuse another type before touching the stream, so a caller that recovers from the error
  // still holds the image it had.
  if (info->Type != os::TRegValueType::Binary)
    throw os::ERegistryError("registry value " + FFileName + " is not binary");
  const int64_t n = info->Size;
  // The stream is resized only when its size differs from the value's size, or when it is empty;
  // then the bytes are read directly into the stream's memory. For example, a 64-byte stream and a
  // 48-byte value give SetSize(48); if only 40 bytes come back, the size becomes 40.
  if (FMemoryStream->Size() != n || FMemoryStream->Size() == 0) {
    FMemoryStream->SetSize(n);
    FMemoryStream->SetPosition(0);
  }
  if (n > 0) {
    const size_t got = key->ReadBinary(FFileName, FMemoryStream->Memory(), static_cast<size_t>(n));
    // The value may have shrunk since its size was asked for: keep only what was read.
    if (static_cast<int64_t>(got) < n) FMemoryStream->SetSize(static_cast<int64_t>(got));
  }
  // The key object is released before the after-event runs.
  key.reset();
  FireAfter(OnAfterLoadFromRegistry);
  return true;
}

bool TkxProfile::SaveStreamToRegistry() {
  if (!FireBefore(OnBeforeSaveToRegistry)) return false;
  if (!RegistryTargetValid()) return false;
  auto key = FRegistry->OpenKey(FRootKey, FKeyPath, true);
  if (!key) return false;
  // Writes the stream's whole current size, not FSize.
  key->WriteBinary(FFileName, FMemoryStream->Memory(), static_cast<size_t>(FMemoryStream->Size()));
  key.reset();
  FireAfter(OnAfterSaveToRegistry);
  return true;
}

bool TkxProfile::LoadStreamFromFile() {
  // The before-event runs even when no path is set or the file is missing.
  if (!FireBefore(OnBeforeLoadFromFile)) return false;
  if (FFilePath.empty()) return false;
  EnsureFilePathDelimiter();
  const std::string path = FFilePath + FFileName;
  if (!os::FileExists(path)) return false;
  FMemoryStream->LoadFromFile(path);
  FireAfter(OnAfterLoadFromFile);
  return true;
}

bool TkxProfile::LoadStreamFromFile(const std::string& strFilewithpath) {
  // Checking first keeps a missing file from firing the handler; the second check catches a file
  // the handler removed.
  if (!os::FileExists(strFilewithpath)) return false;
  if (!FireBefore(OnBeforeLoadFromFile)) return false;
  if (!os::FileExists(strFilewithpath)) return false;
  FMemoryStream->LoadFromFile(strFilewithpath);
  FireAfter(OnAfterLoadFromFile);
  return true;
}

// Creates the directory if needed and stores path and name for a later SaveStreamToFile().
bool TkxProfile::PreSaveStreamToFile(const std::string& strFileWithPath) {
  const std::string dir = os::ExtractFilePath(strFileWithPath);
  if (!os::DirectoryExists(dir) && !os::CreateDir(dir)) return false;
  FFilePath = dir;
  FFileName = os::ExtractFileName(strFileWithPath);
  return true;
}

bool TkxProfile::SaveStreamToFile() {
  if (!FireBefore(OnBeforeSaveToFile)) return false;
  if (FFilePath.empty()) return false;
  EnsureFilePathDelimiter();
  FMemoryStream->SaveToFile(FFilePath + FFileName);
  FireAfter(OnAfterSaveToFile);
  return true;
}

bool TkxProfile::SaveStreamToFile(const std::string& strFileWithPath) {
  const std::string dir = os::ExtractFilePath(strFileWithPath);
  // The directory is created before the event, so it stays even when the handler cancels the save.
  if (!os::DirectoryExists(dir) && !os::CreateDir(dir)) return false;
  if (!FireBefore(OnBeforeSaveToFile)) return false;
  FMemoryStream->SaveToFile(strFileWithPath);
  FireAfter(OnAfterSaveToFile);
  return true;
}

void TkxProfile::RestoreToDefault() {
  // Without a handler the stream is left unchanged.
  if (OnRestoreToDefault) {
    OnRestoreToDefault(FMemoryStream);
    EnsureStream();
  }
}

}  // namespace kovra
