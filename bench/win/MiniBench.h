#pragma once
// The part of Google Benchmark's interface that the Windows benchmarks use. Debian ships the
// library for the host only, so the cross build times its benchmarks with this: each one runs
// with doubling iteration counts until its loop lasts half a second of wall and of CPU time (or
// a minute of wall time), and the last run is reported in the library's own columns (wall
// time, this thread's CPU time, iterations, counters).
#include <windows.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace benchmark {

inline double ThreadCpuSeconds() {
  FILETIME created, exited, kernel, user;
  GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user);
  auto seconds = [](const FILETIME& AFt) {
    return static_cast<double>((static_cast<uint64_t>(AFt.dwHighDateTime) << 32) | AFt.dwLowDateTime) * 1e-7;
  };
  return seconds(kernel) + seconds(user);
}

// As in the library, only the loop is timed: what a benchmark sets up before it is not.
class State {
 public:
  explicit State(int64_t AIterations) : FIterations(AIterations) {}

  struct Iterator {
    State* Owner;
    int64_t Left;
    bool operator!=(const Iterator&) {
      if (Left > 0) return true;
      if (Owner) Owner->Stop();
      Owner = nullptr;
      return false;
    }
    void operator++() { --Left; }
    struct __attribute__((unused)) Value {};  // the loop variable is never read
    Value operator*() const { return {}; }
  };
  Iterator begin() {
    FCpu = ThreadCpuSeconds();
    FStart = std::chrono::steady_clock::now();
    return {this, FIterations};
  }
  Iterator end() { return {nullptr, 0}; }

  int64_t iterations() const { return FIterations; }
  void SetItemsProcessed(int64_t AItems) { counters["items"] = static_cast<double>(AItems); }
  std::map<std::string, double> counters;
  double WallSeconds = 0;
  double CpuSeconds = 0;

 private:
  void Stop() {
    WallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - FStart).count();
    CpuSeconds = ThreadCpuSeconds() - FCpu;
  }
  int64_t FIterations;
  std::chrono::steady_clock::time_point FStart;
  double FCpu = 0;
};

template <class T>
inline void DoNotOptimize(const T& AValue) {
  asm volatile("" : : "r,m"(AValue) : "memory");
}

using TBenchmarkFn = void (*)(State&);

inline std::vector<std::pair<std::string, TBenchmarkFn>>& Registry() {
  static std::vector<std::pair<std::string, TBenchmarkFn>> registry;
  return registry;
}

inline int Register(const char* AName, TBenchmarkFn AFn) {
  Registry().emplace_back(AName, AFn);
  return 0;
}

inline int RunAll() {
  std::printf("%-28s %14s %14s %12s\n", "Benchmark", "Time", "CPU", "Iterations");
  for (const auto& [name, fn] : Registry()) {
    for (int64_t n = 1;; n *= 2) {
      State state(n);
      fn(state);
      const double wall = state.WallSeconds, cpu = state.CpuSeconds;
      // The CPU time is counted in the system's ticks (10 ms under Wine): enough of it too, so
      // that the figure holds on a busy machine, where the wall time fills up with waiting.
      if ((wall < 0.5 || cpu < 0.5) && wall < 60 && n < (int64_t{1} << 30)) continue;
      std::printf("%-28s %11.0f ns %11.0f ns %12lld", name.c_str(), wall * 1e9 / n, cpu * 1e9 / n,
                  static_cast<long long>(n));
      for (const auto& [counter, value] : state.counters) std::printf(" %s=%g", counter.c_str(), value);
      std::printf("\n");
      break;
    }
  }
  return 0;
}

}  // namespace benchmark

#define BENCHMARK(AFn) static const int AFn##_registered = ::benchmark::Register(#AFn, AFn)
#define BENCHMARK_MAIN() \
  int main() { return ::benchmark::RunAll(); }
