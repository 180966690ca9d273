#pragma once
// What the fuzzers share: a cursor over the input that reads little-endian fields (zero once
// the input is used up), a private scratch folder for readers that only take a file, and a
// check that stops the run with a message when a reader breaks a promise of its own.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/os/Files.h"

namespace fuzz {

class TInput {
 public:
  TInput(const uint8_t* AData, size_t ASize) : FData(AData), FSize(ASize) {}

  size_t Remaining() const { return FSize - FPos; }
  const uint8_t* Here() const { return FData + FPos; }

  uint8_t U8() { return static_cast<uint8_t>(Bits(1)); }
  uint16_t U16() { return static_cast<uint16_t>(Bits(2)); }
  uint32_t U32() { return static_cast<uint32_t>(Bits(4)); }
  float F32() {
    const uint32_t bits = U32();
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }
  // Up to ACount bytes; fewer when the input ends first.
  std::string Bytes(size_t ACount) {
    const size_t n = ACount < Remaining() ? ACount : Remaining();
    std::string out(reinterpret_cast<const char*>(FData + FPos), n);
    FPos += n;
    return out;
  }
  std::string Rest() { return Bytes(Remaining()); }

 private:
  uint64_t Bits(int ABytes) {
    uint64_t v = 0;
    for (int i = 0; i < ABytes; ++i, ++FPos)
      if (FPos < FSize) v |= uint64_t{FData[FPos]} << (8 * i);
    if (FPos > FSize) FPos = FSize;
    return v;
  }

  const uint8_t* FData;
  size_t FSize;
  size_t FPos = 0;
};

// A folder of this process's own below the system's temporary folder, with a trailing
// delimiter, removed when the process exits normally (a crash leaves it for the post-mortem).
inline const std::string& ScratchFolder() {
  static const std::string folder = [] {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/kovra-fuzz-XXXXXX";
    if (!mkdtemp(pattern.data())) {
      std::perror("kovra fuzz: mkdtemp");
      std::abort();
    }
    return pattern + "/";
  }();
  static const bool cleanup = [] {
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(folder, ignored);
    });
    return true;
  }();
  (void)cleanup;
  return folder;
}

inline void WriteScratchFile(const std::string& APath, const void* AData, size_t ASize) {
  if (!os::WriteWholeFile(APath, AData, ASize)) {
    std::fprintf(stderr, "kovra fuzz: cannot write %s\n", APath.c_str());
    std::abort();
  }
}

[[noreturn]] inline void Broken(const char* AWhat) {
  std::fprintf(stderr, "kovra fuzz: %s\n", AWhat);
  std::abort();
}

#define KOVRA_FUZZ_CHECK(cond) \
  do {                         \
    if (!(cond)) ::fuzz::Broken(#cond); \
  } while (0)

}  // namespace fuzz
