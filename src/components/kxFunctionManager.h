#pragma once
// A non-visual list of named functions, each with a number, descriptions, a private byte buffer
// and a handler. A popup menu linked to a manager hands one function's buffer along with every
// click.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "components/kxNamedCollection.h"
#include "platform/vcl/Component.h"

namespace kovra {

class TkxFunctions;
class TkxFunctionManager;

using TkxFunctionItemEvent = std::function<void(int32_t AFunctionID, void* BufferPointer, uint32_t Size)>;

class TkxFunctionItem {
 public:
  explicit TkxFunctionItem(TkxFunctions& ACollection) : FCollection(&ACollection) {}
  TkxFunctions& Collection() const { return *FCollection; }

  std::string Name;
  std::string Description;
  std::string ShortDescription;
  TkxFunctionItemEvent OnExecute;

  // The number of the "ItemN" name the item was given when it came unnamed; 0 otherwise.
  uint32_t ItemID() const { return FItemID; }

  // The item always owns its buffer, a copy of what it was given. Null and 0 when empty.
  void* BufferPointer() { return FBuffer.empty() ? nullptr : FBuffer.data(); }
  const void* BufferPointer() const { return FBuffer.empty() ? nullptr : FBuffer.data(); }
  uint32_t BufferSize() const { return static_cast<uint32_t>(FBuffer.size()); }
  // Writing the pointer copies BufferSize bytes from it (null empties the buffer); writing the
  // size grows the buffer with zeros or cuts it. Neither hands memory to the item or takes it
  // away from anyone else.
  void SetBufferPointer(const void* ABuffer);
  void SetBufferSize(uint32_t ASize);

  // Copies ASize bytes from ABuffer. A size of 0 keeps the buffer as it was; a null source with
  // a size, or a size beyond what a signed 32-bit count can say, is refused (false).
  bool SetBuffer(const void* ABuffer, uint32_t ASize);
  uint32_t GetBufferSize() const { return BufferSize(); }
  // Copies the buffer into ABuffer, which holds ACapacity bytes. False, and nothing copied, when
  // the item has no buffer or it does not fit.
  bool GetBuffer(void* ABuffer, uint32_t ACapacity) const;
  // OnExecute with (ItemID, BufferPointer, BufferSize), when assigned.
  void RunIt();

 private:
  friend class TkxFunctions;
  TkxFunctions* FCollection;
  uint32_t FItemID = 0;
  std::vector<uint8_t> FBuffer;
};

class TkxFunctions : public TkxNamedCollection<TkxFunctions, TkxFunctionItem, TkxFunctionManager> {
 public:
  explicit TkxFunctions(TkxFunctionManager* AOwner) : TkxNamedCollection(AOwner, "Item") {}

 protected:
  void OnNamed(TkxFunctionItem& AItem, int AN) override { AItem.FItemID = static_cast<uint32_t>(AN); }
};

class TkxFunctionManager : public vcl::TComponent {
 public:
  explicit TkxFunctionManager(vcl::TComponent* AOwner = nullptr)
      : vcl::TComponent(AOwner), FFunctionItems(std::make_unique<TkxFunctions>(this)) {}
  std::string ClassName() const override { return "TkxFunctionManager"; }

  TkxFunctions& Items() { return *FFunctionItems; }
  const TkxFunctions& Items() const { return *FFunctionItems; }

 private:
  std::unique_ptr<TkxFunctions> FFunctionItems;
};

}  // namespace kovra
