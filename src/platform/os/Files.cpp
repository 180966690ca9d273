/*
 * Provides file and path helpers over std::filesystem: existence checks, folder creation, size,
 * reading and writing whole files, replacing rename, removal, and the running program's folder.
 * Paths arrive as UTF-8 and are widened before reaching the library on Windows. Filesystem errors
 * are caught in an error_code and come back as false or nullopt.
 */
#include "platform/os/Files.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/os/Types.h"

// This file also builds on its own into the host tools (tools/), which take single sources, not
// a platform folder; its few Windows lines stay here for that reason.
#ifdef _WIN32
#include <windows.h>

#include "platform/os/Text.h"
#else
#include <unistd.h>

#include <climits>
#endif

namespace os {
namespace {

std::filesystem::path ToPath(const std::string& APath) {
#ifdef _WIN32
  // Widening keeps non-ASCII names intact; a narrow path would be read in the system's code page
  // there.
  return std::filesystem::path(Widen(APath));
#else
  return std::filesystem::path(APath);
#endif
}

}  // namespace

bool FileExists(const std::string& APath) {
  std::error_code ec;
  // An empty path is rejected before the call; an error from the query counts as not existing.
  return !APath.empty() && std::filesystem::is_regular_file(ToPath(APath), ec);
}

bool DirectoryExists(const std::string& APath) {
  std::error_code ec;
  return !APath.empty() && std::filesystem::is_directory(ToPath(APath), ec);
}

bool CreateDir(const std::string& APath) {
  if (DirectoryExists(APath)) return true;
  std::error_code ec;
  std::filesystem::create_directory(ToPath(APath), ec);
  // The outcome is checked again instead of being taken from create_directory, so a folder made
  // meanwhile by another process still counts. Only one level is made; a missing parent fails.
  return DirectoryExists(APath);
}

std::optional<uint64_t> FileSize(const std::string& APath) {
  if (!FileExists(APath)) return std::nullopt;
  std::error_code ec;
  const auto size = std::filesystem::file_size(ToPath(APath), ec);
  if (ec) return std::nullopt;
  return static_cast<uint64_t>(size);
}

std::optional<std::vector<uint8_t>> ReadWholeFile(const std::string& APath) {
  std::ifstream in(ToPath(APath), std::ios::binary);
  if (!in) return std::nullopt;
  // in.bad() catches a read error partway through; reaching the end of the file sets only eof and
  // fail, which are expected here.
  std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return data;
}

bool WriteWholeFile(const std::string& APath, const void* AData, size_t ACount) {
  std::ofstream out(ToPath(APath), std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(static_cast<const char*>(AData), static_cast<std::streamsize>(ACount));
  // Flushing before the check makes a write failure show in the stream state, instead of surfacing
  // only at close, where it would go unreported.
  out.flush();
  return static_cast<bool>(out);
}

bool MoveOver(const std::string& AFrom, const std::string& ATo) {
  // Within one folder a rename replaces the target in one step (on Windows the library moves
  // with "replace existing").
  std::error_code ec;
  std::filesystem::rename(ToPath(AFrom), ToPath(ATo), ec);
  return !ec;
}

bool RemoveFile(const std::string& APath) {
  std::error_code ec;
  std::filesystem::remove(ToPath(APath), ec);
  // Success means the file is gone afterwards, so removing a file that was never there succeeds.
  return !FileExists(APath);
}

std::string ProgramFolder() {
#ifdef _WIN32
  std::wstring buf(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    // A count equal to the buffer size means the name was cut off; the buffer doubles until the
    // whole name fits.
    if (n < buf.size()) {
      buf.resize(n);
      break;
    }
    buf.resize(buf.size() * 2);
  }
  return ExtractFilePath(Narrow(buf));
#else
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  // The running program is found through the /proc link; an error gives an empty folder.
  return ec ? std::string() : ExtractFilePath(exe.string());
#endif
}

std::string ExtractFilePath(const std::string& APath) {
  // The folder keeps its trailing delimiter. With no delimiter, the folder is empty and
  // ExtractFileName returns the whole path.
  const auto pos = APath.find_last_of(PathDelim);
  return pos == std::string::npos ? std::string() : APath.substr(0, pos + 1);
}

std::string ExtractFileName(const std::string& APath) {
  const auto pos = APath.find_last_of(PathDelim);
  return pos == std::string::npos ? APath : APath.substr(pos + 1);
}

}  // namespace os
