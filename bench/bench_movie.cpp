// The double-click test movie: reading the delivered file (plain and compressed), one frame
// drawn into the player's picture, and a whole run of the movie as the player shows it.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/os/Files.h"
#include "platform/vg/vgSwf.h"

using namespace vg;

namespace {

std::vector<uint8_t> Delivered() {
  // Benchmarks are built into the programs' folder, beside the movie.
  auto data = os::ReadWholeFile(os::ProgramFolder() + "images/DBTest.swf");
  return data.value_or(std::vector<uint8_t>{});
}

// The same movie behind a zlib stream of stored blocks, as a compressed file may come.
std::vector<uint8_t> Compressed(const std::vector<uint8_t>& AFile) {
  std::vector<uint8_t> out(AFile.begin(), AFile.begin() + 8);
  out[0] = 'C';
  out.insert(out.end(), {0x78, 0x01});
  const size_t n = AFile.size() - 8;
  out.insert(out.end(), {1, static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(~n),
                         static_cast<uint8_t>(~n >> 8)});
  out.insert(out.end(), AFile.begin() + 8, AFile.end());
  uint32_t a = 1, b = 0;
  for (size_t i = 8; i < AFile.size(); ++i) {
    a = (a + AFile[i]) % 65521;
    b = (b + a) % 65521;
  }
  const uint32_t sum = (b << 16) | a;
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(sum >> shift));
  return out;
}

void ReadMovie(benchmark::State& state, bool ACompressed) {
  auto data = Delivered();
  if (data.empty()) {
    state.SkipWithError("images/DBTest.swf is not built");
    return;
  }
  if (ACompressed) data = Compressed(data);
  for (auto _ : state) {
    auto movie = ReadSwf(data.data(), data.size());
    benchmark::DoNotOptimize(movie);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}
BENCHMARK_CAPTURE(ReadMovie, plain, false);
BENCHMARK_CAPTURE(ReadMovie, compressed, true);

// The busiest frame (both rings, the disc and the check being drawn in) at the control's size.
void BM_MovieRenderFrame(benchmark::State& state) {
  const auto data = Delivered();
  auto movie = ReadSwf(data.data(), data.size());
  if (!movie) {
    state.SkipWithError("images/DBTest.swf is not built or not read");
    return;
  }
  TvgSwfDisplayList list;
  for (size_t f = 0; f <= 11; ++f) ApplySwfFrame(*movie, f, list);
  TvgBitmap picture(65, 59);
  for (auto _ : state) {
    picture.Clear(0);
    RenderSwfFrame(picture, *movie, list);
  }
  benchmark::DoNotOptimize(picture.Pixel(32, 29));
}
BENCHMARK(BM_MovieRenderFrame);

// Every frame once, as one showing of the movie costs.
void BM_MovieWholeRun(benchmark::State& state) {
  const auto data = Delivered();
  auto movie = ReadSwf(data.data(), data.size());
  if (!movie) {
    state.SkipWithError("images/DBTest.swf is not built or not read");
    return;
  }
  TvgBitmap picture(65, 59);
  for (auto _ : state) {
    TvgSwfDisplayList list;
    for (size_t f = 0; f < movie->Frames.size(); ++f) {
      ApplySwfFrame(*movie, f, list);
      picture.Clear(0);
      RenderSwfFrame(picture, *movie, list);
    }
  }
  benchmark::DoNotOptimize(picture.Pixel(32, 29));
  state.counters["frames"] = static_cast<double>(movie->Frames.size());
}
BENCHMARK(BM_MovieWholeRun);

}  // namespace
