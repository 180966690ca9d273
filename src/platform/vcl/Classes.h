#pragma once
// Streams: a growable block of memory with a position, read and written like a file.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace vcl {

// Raised when a stream cannot be filled from or stored to a file, or a size is impossible.
class EStreamError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

class TMemoryStream {
 public:
  TMemoryStream() = default;
  TMemoryStream(const TMemoryStream&) = delete;
  TMemoryStream& operator=(const TMemoryStream&) = delete;

  int64_t Size() const { return static_cast<int64_t>(FData.size()); }
  // Grows (new bytes are zero) or cuts the block; a position past the new end moves to it.
  void SetSize(int64_t ASize);
  int64_t Position() const { return FPosition; }
  // Any position from 0 on is allowed, also past the end: a later Write fills the gap with zeros.
  void SetPosition(int64_t APosition);
  int64_t Seek(int64_t AOffset, TSeekOrigin AOrigin);

  // The block itself; nullptr while the stream is empty.
  uint8_t* Memory() { return FData.empty() ? nullptr : FData.data(); }
  const uint8_t* Memory() const { return FData.empty() ? nullptr : FData.data(); }

  // Copies up to ACount bytes from the position on and advances it; returns the bytes copied.
  int64_t Read(void* ABuffer, int64_t ACount);
  // Copies ACount bytes at the position, growing the block when needed, and advances it.
  int64_t Write(const void* ABuffer, int64_t ACount);

  void Clear();

  // The whole file becomes the stream, position 0. Throws EStreamError when it cannot be read.
  void LoadFromFile(const std::string& AFileName);
  // The whole stream becomes the file, created or truncated. Throws EStreamError on failure.
  void SaveToFile(const std::string& AFileName) const;

 private:
  std::vector<uint8_t> FData;
  int64_t FPosition = 0;
};

}  // namespace vcl
