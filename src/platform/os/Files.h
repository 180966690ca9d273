#pragma once
// Files and folders on the real file system, with UTF-8 paths on every platform.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace os {

bool FileExists(const std::string& APath);
bool DirectoryExists(const std::string& APath);
// Creates one folder level (its parent must exist). True when it exists afterwards.
bool CreateDir(const std::string& APath);
// Size in bytes of a regular file, asked without reading it; nullopt when there is no such file.
std::optional<uint64_t> FileSize(const std::string& APath);
// Whole content of a file; nullopt when it cannot be read.
std::optional<std::vector<uint8_t>> ReadWholeFile(const std::string& APath);
// Creates or truncates the file. Returns false when it cannot be written.
bool WriteWholeFile(const std::string& APath, const void* AData, size_t ACount);
// Moves AFrom over ATo in one step (a file written beside its target replaces it whole).
bool MoveOver(const std::string& AFrom, const std::string& ATo);
// Removes a file; false when it still exists afterwards.
bool RemoveFile(const std::string& APath);
// Folder of the running program, with a trailing delimiter.
std::string ProgramFolder();
// The part of APath up to and including its last delimiter ("" when it has none), and the rest.
std::string ExtractFilePath(const std::string& APath);
std::string ExtractFileName(const std::string& APath);

}  // namespace os
