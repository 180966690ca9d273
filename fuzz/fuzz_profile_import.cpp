// Profile files as an import meets them: any bytes a user may pick. The check takes a file this
// system wrote, or refuses it with one of its reasons and leaves the profile it was given as it
// was; what it takes goes out again through an export and comes back the same.
//
// Input: one byte of switches, then either the file as it is (bit 0 clear) or patches written
// over an exported default profile (bit 0 set): each a 32-bit offset (taken modulo the file's
// size), an 8-bit length and that many bytes. Bits 1..3 pick the slot a taken profile is
// exported as.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "fakes/FakeCursors.h"
#include "fakes/FakeRegistry.h"
#include "platform/vcl/Forms.h"
#include "shared/DMUnit.h"
#include "shared/kxProfileFile.h"
#include "shared/kxProfileSlots.h"

namespace {

using namespace kovra;
using Bytes = std::vector<uint8_t>;

enum : uint8_t { Patched = 0x01 };

// The data module's defaults as slot 1's file holds them.
const Bytes& DefaultFile() {
  static const Bytes file = [] {
    vcl::Application.OnException = [](const std::string&) {};
    fakes::FakeRegistry registry;
    fakes::FakeCursors cursors;
    TDMServices services{&registry, &cursors, fuzz::ScratchFolder(), [] { return std::string("0409"); }};
    TDM dm(nullptr, services);
    auto image = std::make_unique<TMouseProfileInfoEx>();
    KOVRA_FUZZ_CHECK(ProfileFileImage(dm.FProfile, 0, *image));
    const auto* p = reinterpret_cast<const uint8_t*>(image.get());
    return Bytes(p, p + sizeof *image);
  }();
  return file;
}

Bytes Patch(fuzz::TInput& AIn) {
  Bytes file = DefaultFile();
  while (AIn.Remaining() > 0) {
    const size_t at = AIn.U32() % file.size();
    const std::string bytes = AIn.Bytes(AIn.U8());
    const size_t n = std::min(bytes.size(), file.size() - at);
    std::memcpy(file.data() + at, bytes.data(), n);
  }
  return file;
}

bool IsProfileFileText(const std::string& AText) {
  return std::any_of(std::begin(ProfileFileTexts), std::end(ProfileFileTexts),
                     [&](const char* t) { return AText == t; });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
  fuzz::TInput in(AData, ASize);
  const uint8_t flags = in.U8();
  const std::string rest = (flags & Patched) ? std::string() : in.Rest();
  const Bytes file = (flags & Patched) ? Patch(in) : Bytes(rest.begin(), rest.end());

  // What the profile held before: a refusal must leave every byte of it.
  auto profile = std::make_unique<TMouseProfileInfoEx>();
  std::memset(profile.get(), 0x5A, sizeof *profile);
  const auto before = std::make_unique<TMouseProfileInfoEx>(*profile);

  const TProfileImport result = CheckProfileImage(file.data(), file.size(), *profile);
  if (!result.Ok) {
    KOVRA_FUZZ_CHECK(IsProfileFileText(result.Problem));
    KOVRA_FUZZ_CHECK(!result.Detail.empty());
    KOVRA_FUZZ_CHECK(std::memcmp(profile.get(), before.get(), sizeof *profile) == 0);
    return 0;
  }
  KOVRA_FUZZ_CHECK(result.Problem.empty());
  KOVRA_FUZZ_CHECK(file.size() == sizeof *profile);
  KOVRA_FUZZ_CHECK(std::memcmp(profile.get(), file.data(), file.size()) == 0);

  // Out again as another slot's file and back: only the header's slot name may differ.
  static const std::string path = fuzz::ScratchFolder() + "import." + ProfileFileExtension;
  const int slot = (flags >> 1) % ProfileSlotCount;
  fakes::FakeRegistry registry;
  std::string error;
  KOVRA_FUZZ_CHECK(ExportProfileFile(registry, *profile, slot, path, error));
  auto again = std::make_unique<TMouseProfileInfoEx>();
  KOVRA_FUZZ_CHECK(ImportProfileFile(path, *again).Ok);
  auto expected = std::make_unique<TMouseProfileInfoEx>();
  KOVRA_FUZZ_CHECK(ProfileFileImage(*profile, slot, *expected));
  KOVRA_FUZZ_CHECK(std::memcmp(again.get(), expected.get(), sizeof *again) == 0);
  constexpr size_t name = offsetof(TProfileHeader, FFileName);
  KOVRA_FUZZ_CHECK(std::memcmp(again.get(), file.data(), name) == 0);
  KOVRA_FUZZ_CHECK(
      std::memcmp(reinterpret_cast<const uint8_t*>(again.get()) + sizeof(TProfileHeader::FFileName) + name,
                  file.data() + name + sizeof(TProfileHeader::FFileName),
                  file.size() - name - sizeof(TProfileHeader::FFileName)) == 0);
  return 0;
}
