/*
 * Checks two OS helpers: splitting a UTF-16 list of zero-terminated strings into UTF-8 strings,
 * and turning GUID text into the 16 bytes of a GUID record, including which malformed texts it
 * rejects.
 */
#include <gtest/gtest.h>

#include "platform/os/Device.h"

namespace {

TEST(DeviceTest, MultiStringStopsAtTheEmptyStringOrTheBufferEnd) {
  // The list holds two strings, then an empty one, then "ignored"; the empty string ends the list,
  // so "ignored" never comes back even though it lies inside the buffer.
  const char16_t list[] = u"HID\\VID_0000&PID_0001\0HID_DEVICE\0\0ignored\0";
  EXPECT_EQ(os::SplitMultiString(list, std::size(list)),
            (std::vector<std::string>{"HID\\VID_0000&PID_0001", "HID_DEVICE"}));
  EXPECT_TRUE(os::SplitMultiString(u"\0abc", 4).empty());  // empty first string: empty list
  // A null buffer gives an empty list whatever count is passed.
  EXPECT_TRUE(os::SplitMultiString(nullptr, 10).empty());
  // Without any terminator the last string ends with the buffer, never past it.
  const char16_t full[3] = {u'a', 0, u'b'};
  EXPECT_EQ(os::SplitMultiString(full, 3), (std::vector<std::string>{"a", "b"}));
}

TEST(DeviceTest, GuidTextBecomesTheBytesOfTheRecord) {
  const auto hid = os::ParseGuid(os::HidInterfaceClassGuid);
  ASSERT_TRUE(hid);
  // The first three groups of the text land byte-reversed (4d1e55b2 becomes b2 55 1e 4d), while
  // the last two groups keep their text order.
  EXPECT_EQ(*hid, (std::vector<uint8_t>{0xb2, 0x55, 0x1e, 0x4d, 0x6f, 0xf1, 0xcf, 0x11, 0x88, 0xcb, 0x00, 0x11, 0x11,
                                        0x00, 0x00, 0x30}));
  // Text without braces and with uppercase digits yields the same bytes as the constant.
  EXPECT_EQ(os::ParseGuid("745A17A0-74D3-11D0-B6FE-00A0C90F57DA"), os::ParseGuid(os::HidSetupClassGuid));
  // In order: empty text, empty braces, one digit short, one digit extra, a wrong separator, a
  // non-hex digit, and the wrong kind of brackets.
  for (const char* bad : {"", "{}", "{4d1e55b2-f16f-11cf-88cb-00111100003}", "{4d1e55b2-f16f-11cf-88cb-0011110000300}",
                          "{4d1e55b2+f16f-11cf-88cb-001111000030}", "{4d1e55b2-f16f-11cf-88cb-00111100003g}",
                          "(4d1e55b2-f16f-11cf-88cb-001111000030)"}) {
    EXPECT_FALSE(os::ParseGuid(bad)) << bad;
  }
}

}  // namespace
