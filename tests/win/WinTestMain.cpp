// The Windows test program runs on the Win32 platform services, as the programs do, unless a
// test installs its own.
#include <gtest/gtest.h>

#include "platform/vcl/Forms.h"
#include "platform/vcl/win32/Win32Platform.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  vcl::Application.Initialize(vcl::Win32PlatformServices());
  return RUN_ALL_TESTS();
}
