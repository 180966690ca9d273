#pragma once
// Small value types shared by the platform interfaces.
#include <cstdint>

namespace os {

struct TPoint {
  int32_t X = 0;
  int32_t Y = 0;
  bool operator==(const TPoint&) const = default;
};

struct TSize {
  int32_t Width = 0;
  int32_t Height = 0;
  bool operator==(const TSize&) const = default;
};

// Folder separator of the paths this platform hands out and accepts: a compile-time constant
// that inline code uses, so it is chosen here rather than behind a function.
#ifdef _WIN32
inline constexpr char PathDelim = '\\';
#else
inline constexpr char PathDelim = '/';
#endif

}  // namespace os
