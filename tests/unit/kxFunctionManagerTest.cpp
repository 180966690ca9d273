/*
 * Tests TkxFunctionManager's items. Each unnamed item gets the first free name "ItemN" with ID N,
 * comparing names without regard to case. Every item holds its own copy of any buffer it is given,
 * whether set whole or by pointer and size, and frees only that copy. GetBuffer copies out only
 * into room large enough, and RunIt hands the item's ID, buffer and size to OnExecute when one is
 * set.
 */
#include "components/kxFunctionManager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using kovra::TkxFunctionItem;
using kovra::TkxFunctionManager;
using ::testing::ElementsAre;

// Copies an item's buffer into a vector so it can be compared; no pointer gives an empty vector.
std::vector<uint8_t> Bytes(const TkxFunctionItem& AItem) {
  const auto* p = static_cast<const uint8_t*>(AItem.BufferPointer());
  return p ? std::vector<uint8_t>(p, p + AItem.BufferSize()) : std::vector<uint8_t>{};
}

TEST(kxFunctionManager, UnnamedItemsTakeTheFirstFreeNameAndItsNumber) {
  TkxFunctionManager manager;
  auto& items = manager.Items();
  EXPECT_EQ(items.GetOwner(), &manager);
  items.Add();
  items.Add();
  items.Add();
  // Deleting the second item frees the name "Item2" and its number.
  items.Delete(1);
  // The newcomer takes the freed name and number but goes to the end of the list, as the order
  // below shows.
  TkxFunctionItem* again = items.Add();
  EXPECT_EQ(again->Name, "Item2");
  EXPECT_EQ(again->ItemID(), 2u);
  // The ID comes from the free name "Item4" that the item got before being renamed "item4".
  EXPECT_EQ(items.Add("item4")->ItemID(), 4u) << "named like any newcomer first, then given its own name";
  // "item4" takes the name "Item4" without regard to case, so the next free one is "Item5".
  EXPECT_EQ(items.Add()->Name, "Item5") << "names compare without regard to case";
  std::vector<std::string> names;
  std::vector<uint32_t> ids;
  for (const auto& item : items) {
    names.push_back(item->Name);
    ids.push_back(item->ItemID());
  }
  EXPECT_THAT(names, ElementsAre("Item1", "Item3", "Item2", "item4", "Item5"));
  EXPECT_THAT(ids, ElementsAre(1u, 3u, 2u, 4u, 5u));
  EXPECT_EQ(&items.Find("ITEM3")->Collection(), &items);
}

TEST(kxFunctionManager, ItemsOwnACopyOfTheirBuffer) {
  TkxFunctionManager manager;
  TkxFunctionItem& item = *manager.Items().Add();
  EXPECT_EQ(item.BufferPointer(), nullptr);
  EXPECT_EQ(item.GetBufferSize(), 0u);

  uint8_t source[] = {1, 2, 3, 4};
  ASSERT_TRUE(item.SetBuffer(source, sizeof(source)));
  source[0] = 9;
  EXPECT_NE(item.BufferPointer(), source);
  EXPECT_THAT(Bytes(item), ElementsAre(1, 2, 3, 4));
  EXPECT_TRUE(item.SetBuffer(nullptr, 0)) << "size 0 keeps what was there";
  EXPECT_THAT(Bytes(item), ElementsAre(1, 2, 3, 4));
  EXPECT_FALSE(item.SetBuffer(nullptr, 3));
  // Sizes this large are refused, and the earlier contents stay.
  EXPECT_FALSE(item.SetBuffer(source, 0x80000000u));
  EXPECT_THAT(Bytes(item), ElementsAre(1, 2, 3, 4));

  // Writing the pointer and the size directly: still the item's own memory, never the
  // caller's, so destroying the item cannot free what it was shown.
  uint8_t stack[2] = {7, 8};
  // The size is set before the pointer, so setting the pointer copies two bytes from stack.
  item.SetBufferSize(2);
  item.SetBufferPointer(stack);
  EXPECT_NE(item.BufferPointer(), stack);
  EXPECT_THAT(Bytes(item), ElementsAre(7, 8));
  item.SetBufferSize(3);
  // Growing the size keeps the bytes and zero-fills the new one.
  EXPECT_THAT(Bytes(item), ElementsAre(7, 8, 0));
  // Handing an item its own pointer keeps its contents.
  item.SetBufferPointer(item.BufferPointer());
  EXPECT_THAT(Bytes(item), ElementsAre(7, 8, 0));
  // A null pointer drops the buffer and its size falls to 0.
  item.SetBufferPointer(nullptr);
  EXPECT_EQ(item.BufferSize(), 0u);
  item.SetBufferSize(2);
  item.SetBufferPointer(stack);
  // Clear frees only the item's copy, so the stack array stays readable and unchanged.
  manager.Items().Clear();
  EXPECT_EQ(stack[0], 7);
}

TEST(kxFunctionManager, GetBufferCopiesOnlyIntoRoomEnough) {
  TkxFunctionManager manager;
  TkxFunctionItem& item = *manager.Items().Add();
  uint8_t out[4] = {0xEE, 0xEE, 0xEE, 0xEE};
  EXPECT_FALSE(item.GetBuffer(out, sizeof(out))) << "nothing to copy";
  const uint8_t data[3] = {5, 6, 7};
  item.SetBuffer(data, sizeof(data));
  // The buffer holds three bytes, so two bytes of room are refused.
  EXPECT_FALSE(item.GetBuffer(out, 2));
  EXPECT_THAT(out, ElementsAre(0xEE, 0xEE, 0xEE, 0xEE)) << "a buffer too small is left alone";
  EXPECT_FALSE(item.GetBuffer(nullptr, 3));
  EXPECT_TRUE(item.GetBuffer(out, sizeof(out)));
  // Only the three stored bytes are written; the fourth stays as it was.
  EXPECT_THAT(out, ElementsAre(5, 6, 7, 0xEE));
}

TEST(kxFunctionManager, RunItHandsTheIdAndTheBufferToTheHandler) {
  TkxFunctionManager manager;
  manager.Items().Add();
  TkxFunctionItem& item = *manager.Items().Add();
  // The second item has ID 2, so the handler below should see 2.
  item.RunIt();  // no handler: nothing
  std::vector<std::string> calls;
  item.OnExecute = [&](int32_t AID, void* ABuffer, uint32_t ASize) {
    calls.push_back(std::to_string(AID) + " " + std::to_string(ASize) + " " +
                    (ABuffer ? std::to_string(static_cast<uint8_t*>(ABuffer)[1]) : "null"));
  };
  item.RunIt();
  const uint8_t data[2] = {1, 42};
  item.SetBuffer(data, sizeof(data));
  item.RunIt();
  // Before SetBuffer the handler gets a null buffer and size 0; afterwards it gets the item's copy
  // and its size.
  EXPECT_THAT(calls, ElementsAre("2 0 null", "2 2 42"));
}

}  // namespace
