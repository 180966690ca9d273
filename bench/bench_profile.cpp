// Storing and loading the profile image through the store component, against a plain copy of
// the record as the yardstick. Apply and every reload in the monitor take this path.
#include <benchmark/benchmark.h>

#include <cstring>

#include "fakes/FakeRegistry.h"
#include "shared/kxProfile.h"
#include "shared/pubunit_kovra.h"

namespace {

// Fills every byte, padding included, with i*31 truncated to a byte, so no field stays zero; byte
// 9, for example, holds 279 mod 256 = 23.
kovra::TMouseProfileInfoEx MakeProfile() {
  kovra::TMouseProfileInfoEx p{};
  auto* bytes = reinterpret_cast<uint8_t*>(&p);
  for (size_t i = 0; i < sizeof p; ++i) bytes[i] = static_cast<uint8_t>(i * 31);
  return p;
}

void BM_CopyRecord(benchmark::State& state) {
  // Static, so the record is built once and kept for every run of this benchmark.
  static kovra::TMouseProfileInfoEx src = MakeProfile(), dst;
  for (auto _ : state) {
    std::memcpy(&dst, &src, sizeof dst);
    benchmark::DoNotOptimize(&dst);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(sizeof src));
}
BENCHMARK(BM_CopyRecord);

void BM_ProfileRoundTrip(benchmark::State& state) {
  // out starts zeroed, so if no iteration ever reads, the check after the loop fails.
  static kovra::TMouseProfileInfoEx in = MakeProfile(), out;
  fakes::FakeRegistry reg;
  kovra::TkxProfile store(nullptr, reg);
  store.SetRootKey(os::TRootKey::CurrentUser);
  store.SetKeyPath("software\\KovraAdvMouseDriverNL");
  store.SetFileName("KovraMultiTouchMouseProfile1.PFX");
  for (auto _ : state) {
    // The order is needed: the image goes into the store, is saved to the fake registry, loaded
    // back, then read out.
    store.Write(&in, sizeof in);
    if (!store.SaveStreamToRegistry()) state.SkipWithError("save failed");
    if (!store.LoadStreamFromRegistry()) state.SkipWithError("load failed");
    store.Read(&out, sizeof out);
    benchmark::DoNotOptimize(&out);
    benchmark::ClobberMemory();
  }
  // Only the last iteration's image is compared.
  if (std::memcmp(&in, &out, sizeof in) != 0) state.SkipWithError("image changed on the way");
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(sizeof in));
}
BENCHMARK(BM_ProfileRoundTrip);

}  // namespace
