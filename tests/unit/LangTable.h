#pragma once
// A language table written as its "original=translation" lines.
#include <initializer_list>

#include "platform/vg/vgLang.h"

namespace kovra::test {

inline vg::TvgSortedStrings Table(std::initializer_list<const char*> ALines) {
  vg::TvgSortedStrings t;
  for (const char* l : ALines) t.Add(l);
  return t;
}

}  // namespace kovra::test
