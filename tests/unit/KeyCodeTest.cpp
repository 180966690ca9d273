/*
 * Checks the kovra key-code lookups against fixed cases. It covers VK-to-HID and VK-to-description
 * lookups, where an extended flag picks one of two 255-row tables. It also checks the rows the
 * table builder writes, the modifier prefix string, the reverse lookup by HID code and marker, and
 * building the tables on first use. The tables are shared globals, and the last test clears them,
 * so every test that reads them calls a lookup or the builder first. Each table-driven loop wraps
 * its checks in SCOPED_TRACE, so a failure names its input.
 */
#include <gtest/gtest.h>

#include "shared/kxKeyCode.h"

namespace {

using kovra::GetHIDCodeByVKCode;
using kovra::GetKeyDescription;

// One expected lookup: a VK code and extended flag go in, and a HID code and description come out.
// Flag 0 reads the first table and any other value reads the second, as the cases 13/2 and 46/7
// show.
struct TKeyCase {
  int32_t VK;
  int32_t Ext;
  int32_t HID;
  const char* Text;
};

// VK codes with no row (255, -1, 100000) give 0 and an empty string. A default row gives HID 0 and
// "UNDEFINED_" plus the code in three hex digits, e.g. 184 gives "UNDEFINED_0B8". Placeholders
// inside listed blocks read "Undefined" instead.
TEST(KeyCodeTest, HidCodeAndTextFollowTheRowChoice) {
  const TKeyCase cases[] = {
      {65, 0, 4, "A"},
      {65, 1, 0, "UNDEFINED_041"},     // second table's default row
      {33, 0, 97, "PAGE UP"},          // keypad Page Up
      {33, 1, 75, "PAGE UP"},          // dedicated key
      {46, 0, 76, "DEL"},              // extended-only key: one row for both flags
      {46, 1, 76, "DEL"},
      {13, 0, 40, "ENTER"},
      {13, 1, 88, "ENTER"},            // keypad Enter
      {13, 2, 88, "ENTER"},            // any other flag picks the second table
      {46, 7, 0, "UNDEFINED_02E"},
      {16, 0, 0, "SHIFT"},             // generic Shift has no HID code
      {0, 0, 0, ""},
      {5, 0, 0, "Undefined"},          // placeholder inside a listed block
      {48, 0, 39, "0"},
      {57, 0, 38, "9"},
      {90, 0, 29, "Z"},
      {96, 0, 98, "NUMPAD 0"},
      {105, 0, 97, "NUMPAD 9"},
      {112, 0, 58, "F1"},
      {124, 0, 104, "F13"},
      {126, 0, 106, "F15"},
      {135, 0, 115, "F24"},
      {164, 0, 226, "L ALT"},
      {165, 1, 230, "R ALT"},
      {166, 1, 548, "BROWSER_BACK"},
      {173, 1, 226, "VOLUME_MUTE"},
      {179, 0, 205, "MEDIA_PLAY_PAUSE"},
      {183, 1, 402, "LAUNCH_APP2"},
      {184, 0, 0, "UNDEFINED_0B8"},    // between blocks: default row
      {186, 0, 51, ";:"},
      {192, 0, 53, "~`"},
      {200, 0, 0, "UNDEFINED_0C8"},
      {220, 0, 49, "\\|"},
      {222, 0, 52, "'\""},
      {224, 0, 0, "Undefined"},
      {226, 0, 0, "\\|"},
      {227, 0, 0, "UNDEFINED_0E3"},
      {254, 1, 0, "UNDEFINED_0FE"},
      {255, 0, 0, ""},                 // no row for 255
      {-1, 0, 0, ""},
      {100000, 1, 0, ""},
  };
  // SCOPED_TRACE adds the VK code and flag to any failure message, since one test body covers
  // every case.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "vk " << c.VK << " ext " << c.Ext);
    EXPECT_EQ(GetHIDCodeByVKCode(c.VK, c.Ext), c.HID);
    EXPECT_EQ(GetKeyDescription(c.VK, c.Ext), c.Text);
  }
}

// The builder fills exactly 255 rows per table (indices 0 to 254), which is why VK 255 has no row.
// ScanCode is 0 in each row checked. Default rows store VKCode and HIDCode as -1, while the
// lookups above report HID 0 for them.
TEST(KeyCodeTest, RowsCarryTheirCodeNameAndMarker) {
  kovra::BuildKeyboardInfoTables();
  ASSERT_EQ(kovra::KeyboardInfoTable.size(), 255u);
  ASSERT_EQ(kovra::ExtendedKeyboardInfoTable.size(), 255u);

  struct TRowCase {
    bool Second;
    int32_t Index;
    const char* Name;
    int32_t VK;
    int32_t Ext;
    int32_t HID;
  };
  const TRowCase rows[] = {
      {false, 0, "VK_NULL", 0, 224, -1},
      {false, 10, "VK_UNDEFINED_0A", 10, 224, -1},
      {false, 159, "VK_UNDEFINED_9F", 159, 224, -1},
      {false, 44, "VK_SNAPSHOT", 44, 225, 70},
      {false, 91, "VK_LWIN", 91, 225, 227},
      {false, 111, "VK_DIVIDE", 111, 225, 84},
      {false, 144, "VK_NUMLOCK", 144, 225, 83},
      {false, 145, "VK_SCROLL", 145, 224, 71},
      {false, 161, "VK_RSHIFT", 161, 225, 229},
      {false, 183, "VK_LAUNCH_APP2", 183, 225, 402},
      {false, 184, "VK_UNDEFINED_0B8", -1, 224, -1},
      {false, 224, "VK_UNDEFINED_E0", 224, 224, -1},
      {false, 225, "VK_OEM_AX", 225, 224, -1},
      {false, 254, "VK_UNDEFINED_0FE", -1, 224, -1},
      {true, 13, "VK_RETURN", 13, 225, 88},
      {true, 40, "VK_DOWN", 40, 225, 81},
      {true, 12, "VK_UNDEFINED_00C", -1, 225, -1},
      {true, 41, "VK_UNDEFINED_029", -1, 225, -1},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Name);
    // Second selects ExtendedKeyboardInfoTable, and Index is the VK code used as a row position.
    const auto& row = (r.Second ? kovra::ExtendedKeyboardInfoTable : kovra::KeyboardInfoTable)[r.Index];
    EXPECT_EQ(row.VKName, r.Name);
    EXPECT_EQ(row.VKCode, r.VK);
    EXPECT_EQ(row.ScanCode, 0);
    EXPECT_EQ(row.Extended, r.Ext);
    EXPECT_EQ(row.HIDCode, r.HID);
  }
  // Every listed row of the first table sits at its own code.
  for (int32_t i = 0; i <= 183; ++i) EXPECT_EQ(kovra::KeyboardInfoTable[i].VKCode, i) << i;
}

// The cases give each bit its word: 1 Alt, 2 Ctrl, 4 Shift, 8 WIN. The words always come out in
// that order, each followed by '+'. Bits above 8 are dropped, so 0xFFF0 gives "" and 0x8002 gives
// "Ctrl+".
TEST(KeyCodeTest, ModifierPrefixKeepsItsOrderAndIgnoresOtherBits) {
  const std::pair<uint16_t, const char*> cases[] = {
      {0, ""}, {15, "Alt+Ctrl+Shift+WIN+"}, {6, "Ctrl+Shift+"}, {9, "Alt+WIN+"}, {0xFFF0, ""},
      {0x8002, "Ctrl+"}};
  for (const auto& [mods, text] : cases) EXPECT_EQ(kovra::GetModifierString(mods), text) << mods;
}

// A match needs both the HID code and the marker to agree. The first table is searched before the
// second, so HID 90 with marker 224 finds VK_DOWN. On a miss the output ends with VKCode 0, an
// empty name, HIDCode 0, an empty description and Extended 224.
TEST(KeyCodeTest, LookupByHidCodeSearchesTheFirstTableThenTheSecond) {
  struct TLookup {
    int32_t HID;
    int32_t Marker;
    int32_t VK;
    const char* Name;
    int32_t Ext;
  };
  const TLookup cases[] = {
      {226, 225, 173, "VK_VOLUME_MUTE", 225},  // consumer page, not the left Alt
      {226, 224, 164, "VK_LMENU", 224},
      {75, 225, 33, "VK_PRIOR", 225},          // found only in the second table
      {88, 225, 13, "VK_RETURN", 225},
      {40, 224, 13, "VK_RETURN", 224},
      {90, 224, 40, "VK_DOWN", 224},           // first table before VK_NUMPAD2 (same usage)
      {205, 225, 179, "VK_MEDIA_PLAY_PAUSE", 225},
      {4, 225, 0, "", 224},                    // no match: initial value
      {4, 1, 0, "", 224},
      {9999, 224, 0, "", 224},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "hid " << c.HID << " marker " << c.Marker);
    // The stale values show that the lookup overwrites the caller's struct and does not leave old
    // fields behind.
    kovra::TKeyboardInfoTable info;
    info.VKName = "stale";
    info.VKCode = 77;
    info.HIDCode = 5;
    info.KeyDescription = "stale";
    kovra::GetKeyboardInfoByHIDCode(c.HID, c.Marker, info);
    EXPECT_EQ(info.VKCode, c.VK);
    EXPECT_EQ(info.VKName, c.Name);
    EXPECT_EQ(info.Extended, c.Ext);
    // A miss is marked by VK 0, so only then are the cleared HID code and description checked.
    if (c.VK == 0) {
      EXPECT_EQ(info.HIDCode, 0);
      EXPECT_EQ(info.KeyDescription, "");
    } else {
      EXPECT_EQ(info.HIDCode, c.HID);
    }
  }
}

// With the tables emptied, each of the three lookups still returns the right value, so each one
// rebuilds the tables when it finds them empty.
TEST(KeyCodeTest, LookupsBuildTheTablesOnFirstUse) {
  kovra::KeyboardInfoTable.clear();
  kovra::ExtendedKeyboardInfoTable.clear();
  kovra::TKeyboardInfoTable info;
  kovra::GetKeyboardInfoByHIDCode(75, 225, info);
  EXPECT_EQ(info.VKCode, 33);
  kovra::KeyboardInfoTable.clear();
  EXPECT_EQ(GetHIDCodeByVKCode(33, 1), 75);
  kovra::KeyboardInfoTable.clear();
  EXPECT_EQ(GetKeyDescription(65, 0), "A");
}

}  // namespace
