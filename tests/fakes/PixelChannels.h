#pragma once
// The channels of a premultiplied ARGB pixel as the kit stores it, for tests that look at
// pictures.
#include <cstdint>

inline uint32_t Alpha(uint32_t P) { return P >> 24; }
inline uint32_t Red(uint32_t P) { return (P >> 16) & 0xFF; }
inline uint32_t Green(uint32_t P) { return (P >> 8) & 0xFF; }
inline uint32_t Blue(uint32_t P) { return P & 0xFF; }
