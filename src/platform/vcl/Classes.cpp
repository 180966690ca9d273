/*
 * A memory stream keeps its bytes in a vector and a separate position that may sit past the end.
 * Reads stop at the end, while writes and SetSize grow the vector, and growth fills new bytes with
 * zeros. Every size passed to the vector goes through CheckedSize first.
 */
#include "platform/vcl/Classes.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/os/Files.h"

namespace vcl {
namespace {

// Rejects negative sizes and any size above half the largest size_t by throwing EStreamError. For
// example, -1 throws.
size_t CheckedSize(int64_t ASize) {
  if (ASize < 0 || static_cast<uint64_t>(ASize) > std::numeric_limits<size_t>::max() / 2)
    throw EStreamError("stream size out of range: " + std::to_string(ASize));
  return static_cast<size_t>(ASize);
}

}  // namespace

void TMemoryStream::SetSize(int64_t ASize) {
  FData.resize(CheckedSize(ASize));
  // Position 10 and SetSize(4) leave the position at 4.
  if (FPosition > ASize) FPosition = ASize;
}

void TMemoryStream::SetPosition(int64_t APosition) { FPosition = std::max<int64_t>(APosition, 0); }

int64_t TMemoryStream::Seek(int64_t AOffset, TSeekOrigin AOrigin) {
  switch (AOrigin) {
    case TSeekOrigin::soBeginning: SetPosition(AOffset); break;
    case TSeekOrigin::soCurrent: SetPosition(FPosition + AOffset); break;
    // With size 10, an offset of -3 gives 7, and -20 gives 0 through SetPosition's clamp.
    case TSeekOrigin::soEnd: SetPosition(Size() + AOffset); break;
  }
  return FPosition;
}

int64_t TMemoryStream::Read(void* ABuffer, int64_t ACount) {
  // A position at or past the end reads nothing and stays where it is.
  if (ACount <= 0 || FPosition >= Size()) return 0;
  const int64_t n = std::min(ACount, Size() - FPosition);
  std::memcpy(ABuffer, FData.data() + FPosition, static_cast<size_t>(n));
  FPosition += n;
  return n;
}

int64_t TMemoryStream::Write(const void* ABuffer, int64_t ACount) {
  if (ACount <= 0) return 0;
  const int64_t end = FPosition + ACount;
  // Position 8, size 5 and a 4-byte write give end 12. The resize zero-fills bytes 5 to 7 before
  // the copy.
  if (end > Size()) FData.resize(CheckedSize(end));
  std::memcpy(FData.data() + FPosition, ABuffer, static_cast<size_t>(ACount));
  FPosition = end;
  return ACount;
}

void TMemoryStream::Clear() {
  FData.clear();
  // Also releases the capacity, not just the bytes.
  FData.shrink_to_fit();
  FPosition = 0;
}

void TMemoryStream::LoadFromFile(const std::string& AFileName) {
  auto content = os::ReadWholeFile(AFileName);
  if (!content) throw EStreamError("cannot read file " + AFileName);
  FData = std::move(*content);
  FPosition = 0;
}

void TMemoryStream::SaveToFile(const std::string& AFileName) const {
  if (!os::WriteWholeFile(AFileName, FData.data(), FData.size()))
    throw EStreamError("cannot write file " + AFileName);
}

}  // namespace vcl
