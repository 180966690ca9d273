/*
 * Checks the global lookup tables for basic and advanced key combinations and media keys, plus the
 * catalogues that map screen positions to function indices and rows to device functions. The
 * combination and media tables are global vectors of 50 rows, built on the first lookup when
 * empty. Each lookup copies one row into a caller's record and leaves that record untouched when
 * the index falls outside the table. The tests share these globals, so the build test clears its
 * tables before and after it runs.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "shared/kxKeyCode.h"
#include "shared/pubunit_kovra.h"

namespace {

using namespace kovra;

TEST(FunctionTablesTest, ComboRowsHoldModifierAndOneKey) {
  struct TCase {
    bool Advanced;
    int32_t Index;
    uint16_t Mod;
    uint16_t Key;
  };
  // Basic rows 0 to 7 and advanced rows 0 to 5 hold values; rows after them, such as basic 8 and
  // 49 or advanced 6, are inside the table but hold all zeros.
  const TCase cases[] = {
      {false, 0, 2, 88}, {false, 1, 2, 67}, {false, 2, 2, 86}, {false, 3, 2, 65},
      {false, 4, 2, 70}, {false, 5, 2, 78}, {false, 6, 2, 80}, {false, 7, 2, 83},
      {false, 8, 0, 0},  {false, 49, 0, 0},
      {true, 0, 1, 9},   {true, 1, 1, 115}, {true, 2, 8, 69},  {true, 3, 8, 82},
      {true, 4, 8, 68},  {true, 5, 8, 76},  {true, 6, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.Advanced ? "advanced " : "basic ") << c.Index);
    TCOMBOKEYINFO info;
    // The 0xAB filler exposes any field that the lookup skips, so the second-key and extended
    // fields must be written as zero, not left alone.
    std::memset(&info, 0xAB, sizeof info);
    (c.Advanced ? GetAdvancedComboKey : GetBasicComboKey)(c.Index, info);
    EXPECT_EQ(info.nModifier, c.Mod);
    EXPECT_EQ(info.nKeyValue1, c.Key);
    EXPECT_EQ(info.nKey1Extended, 0);
    EXPECT_EQ(info.nKeyValue2, 0);
    EXPECT_EQ(info.nKey2Extended, 0);
  }
}

TEST(FunctionTablesTest, MediaRowsHoldConsumerCodesThatLeadBackToTheMediaKeys) {
  // Each pair gives the consumer code expected in media row i and the virtual key that the reverse
  // lookup must find for it.
  const std::pair<uint16_t, int32_t> rows[] = {{205, 179}, {183, 178}, {182, 177}, {181, 176},
                                              {233, 175}, {234, 174}, {226, 173}, {387, 181}};
  for (int32_t i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    THID_CODE_INFO info;
    std::memset(&info, 0xAB, sizeof info);
    GetMediaHIDKey(i, info);
    EXPECT_EQ(info.nKeyValue1, rows[i].first);
    EXPECT_EQ(info.nKeyValue2, 0);
    EXPECT_EQ(info.nModifier, 0);
    // The monitor's way back: lookup with the extended marker.
    TKeyboardInfoTable key;
    // The code goes back through the keyboard table with the extended marker; a match shows that
    // the media row and the keyboard table agree.
    GetKeyboardInfoByHIDCode(info.nKeyValue1, ExtendedMarkerExtended, key);
    EXPECT_EQ(key.VKCode, rows[i].second);
  }
  THID_CODE_INFO info;
  std::memset(&info, 0xAB, sizeof info);
  // Row 8 still lies inside the 50-row table, so zeros are written, unlike an index past the end.
  GetMediaHIDKey(8, info);
  EXPECT_EQ(info.nKeyValue1, 0);
  EXPECT_EQ(info.nModifier, 0);
}

TEST(FunctionTablesTest, IndexPastTheTableLeavesTheRecordUntouched) {
  // 50 is the first index past the last row and -1 lies below the first; none of the three lookups
  // may write anything.
  for (int32_t index : {50, 51, 1000, -1}) {
    SCOPED_TRACE(index);
    TCOMBOKEYINFO combo;
    std::memset(&combo, 0xAB, sizeof combo);
    GetBasicComboKey(index, combo);
    GetAdvancedComboKey(index, combo);
    THID_CODE_INFO hid;
    std::memset(&hid, 0xAB, sizeof hid);
    GetMediaHIDKey(index, hid);
    // Every byte must still hold the filler, so no field at all was written.
    for (size_t k = 0; k < sizeof combo; ++k) EXPECT_EQ(reinterpret_cast<uint8_t*>(&combo)[k], 0xAB);
    for (size_t k = 0; k < sizeof hid; ++k) EXPECT_EQ(reinterpret_cast<uint8_t*>(&hid)[k], 0xAB);
  }
}

TEST(FunctionTablesTest, TablesAreBuiltOnceWithFiftyRows) {
  // Clearing returns every table to its unbuilt state, so the lookups below must build them on
  // demand.
  BasicComboKeys.clear();
  AdvancedComboKeys.clear();
  MediaHIDKeys.clear();
  KeyboardInfoTable.clear();  // the media table must build the key table itself
  TCOMBOKEYINFO combo{};
  GetAdvancedComboKey(0, combo);
  EXPECT_EQ(combo.nKeyValue1, 9);
  THID_CODE_INFO hid{};
  GetMediaHIDKey(6, hid);
  EXPECT_EQ(hid.nKeyValue1, 226);
  // The build fills all 50 rows, including the empty tail.
  EXPECT_EQ(BasicComboKeys.size(), 50u);
  EXPECT_EQ(AdvancedComboKeys.size(), 50u);
  EXPECT_EQ(MediaHIDKeys.size(), 50u);

  // A later call keeps what is there (a rebuild would restore row 0).
  BasicComboKeys[0].nKeyValue1 = 1;
  // Row 0 is patched so that a rebuild would show; the builders skip a table that is already
  // filled.
  MediaHIDKeys[0].nKeyValue1 = 1;
  BuildComboKeyTables();
  BuildHIDKeyTables();
  GetBasicComboKey(0, combo);
  GetMediaHIDKey(0, hid);
  EXPECT_EQ(combo.nKeyValue1, 1);
  EXPECT_EQ(hid.nKeyValue1, 1);
  // Clearing again means the next lookup rebuilds fresh tables instead of seeing the patched row
  // 0.
  BasicComboKeys.clear();
  MediaHIDKeys.clear();
}

TEST(FunctionTablesTest, CatalogueListsEveryIndexOnceAtItsPosition) {
  std::set<int32_t> seen;
  // The catalogue has 35 rows; each row's Position equals its index and no function index appears
  // twice.
  for (int32_t row = 0; row < 35; ++row) {
    EXPECT_EQ(FunctionIndexTable[row].Position, row);
    EXPECT_TRUE(seen.insert(FunctionIndexTable[row].FunctionIndex).second);
  }
  // The group indices 8, 9 and 10 never appear as entries.
  for (int32_t group : {8, 9, 10}) EXPECT_EQ(seen.count(group), 0u) << group;
  // The basic, advanced and media groups start at rows 7, 15 and 21.
  EXPECT_EQ(FunctionIndexTable[7].FunctionIndex, BasicFunctionFirst);
  EXPECT_EQ(FunctionIndexTable[15].FunctionIndex, AdvancedFunctionFirst);
  EXPECT_EQ(FunctionIndexTable[21].FunctionIndex, MediaFunctionFirst);
  EXPECT_EQ(FunctionIndexTable[30].FunctionIndex, 13);

  // The 34 device-function rows repeat codes 15 and 14 over long runs; only row 32 breaks the
  // second run.
  const int32_t codes[34] = {1,  2,  3,  5,  4,  7,  6,  11, 12, 16, 15, 15, 15, 15, 15, 15, 15,
                             15, 15, 15, 15, 15, 15, 15, 15, 14, 14, 14, 14, 14, 14, 14, 17, 14};
  for (int32_t row = 0; row < 34; ++row) {
    EXPECT_EQ(DeviceFunctionTable[row].Row, row);
    EXPECT_EQ(DeviceFunctionTable[row].DeviceFunction, codes[row]) << row;
  }
}

}  // namespace
