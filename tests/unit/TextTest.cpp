/*
 * Checks the os text helpers: UTF-8 and UTF-16 convert back and forth unchanged, broken input
 * becomes U+FFFD, and FixedText reads a fixed array up to a zero or its end.
 */
#include <gtest/gtest.h>

#include "platform/os/Text.h"

namespace {

TEST(TextTest, RoundTripsEveryPlaneAndReplacesBrokenInput) {
  const std::string samples[] = {"", "Click", "\xE5\x8F\xB3\xE9\x94\xAE", "\xF0\x9F\x96\xB1 mouse"};
  for (const auto& s : samples) EXPECT_EQ(os::Utf16ToUtf8(os::Utf8ToUtf16(s)), s) << s;

  EXPECT_EQ(os::Utf8ToUtf16("\xE5\x8F"), u"\uFFFD");             // truncated sequence
  // The literal is split so that "b" is not read as part of the \x80 hex escape.
  EXPECT_EQ(os::Utf8ToUtf16("a\x80" "b"), u"a\uFFFDb");           // stray continuation byte
  EXPECT_EQ(os::Utf16ToUtf8(std::u16string(1, u'\xD800')), "\xEF\xBF\xBD");  // lone surrogate
}

TEST(TextTest, FixedTextStopsAtZeroOrTheEndOfTheArray) {
  const char16_t terminated[4] = {u'a', u'b', 0, u'c'};
  const char16_t full[3] = {u'x', u'y', u'z'};
  // The 'c' after the zero is dropped.
  EXPECT_EQ(os::FixedText(terminated, 4), u"ab");
  EXPECT_EQ(os::FixedText(full, 3), u"xyz");
}

}  // namespace
