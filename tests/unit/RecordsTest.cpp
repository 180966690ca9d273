#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "shared/pubunit_kovra.h"

namespace {

using namespace kovra;

// Padding and unused blocks are part of the stored image: a record copied the way the
// programs copy it (whole, by assignment) keeps every byte.
TEST(RecordsTest, CopiesKeepPaddingAndUnusedBytes) {
  std::vector<uint8_t> image(sizeof(TMouseProfileInfoEx));
  for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i * 31 + 7);

  TMouseProfileInfoEx a;
  std::memcpy(&a, image.data(), image.size());
  const TMouseProfileInfoEx b = a;
  EXPECT_EQ(std::memcmp(&b, image.data(), image.size()), 0);

  TBUTTONFUNCINFO button = a.ConfigInfo.ButtonFuncInfo[3];
  EXPECT_EQ(std::memcmp(&button, image.data() + 856 + 3 * 3760, sizeof button), 0);
}

}  // namespace
