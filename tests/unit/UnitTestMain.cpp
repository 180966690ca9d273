// The native test program runs on the headless platform services unless a test installs its own.
#include <gtest/gtest.h>

#include "fakes/HeadlessPlatform.h"
#include "platform/vcl/Forms.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  vcl::Application.Initialize(fakes::HeadlessPlatformServices());
  return RUN_ALL_TESTS();
}
