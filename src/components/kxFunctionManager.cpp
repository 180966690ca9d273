/*
 * Each function item keeps its bytes in a vector it owns. The setters copy bytes in, GetBuffer
 * copies them out, and RunIt hands the handler the item's own storage, which the handler may write
 * through.
 */
#include "components/kxFunctionManager.h"

#include <cstring>
#include <limits>

namespace kovra {

void TkxFunctionItem::SetBufferPointer(const void* ABuffer) {
  if (!ABuffer) {
    FBuffer.clear();
    return;
  }
  // The source may be the item's own buffer.
  if (ABuffer == FBuffer.data()) return;
  // The bytes are read into separate storage before the old buffer is replaced, so a source inside
  // the item's own buffer at an offset is read before that memory goes.
  std::vector<uint8_t> copy(FBuffer.size());
  if (!copy.empty()) std::memcpy(copy.data(), ABuffer, copy.size());
  FBuffer = std::move(copy);
}

void TkxFunctionItem::SetBufferSize(uint32_t ASize) { FBuffer.resize(ASize); }

bool TkxFunctionItem::SetBuffer(const void* ABuffer, uint32_t ASize) {
  if (ASize == 0) return true;
  if (!ABuffer || ASize > static_cast<uint32_t>(std::numeric_limits<int32_t>::max())) return false;
  const auto* bytes = static_cast<const uint8_t*>(ABuffer);
  FBuffer.assign(bytes, bytes + ASize);
  return true;
}

bool TkxFunctionItem::GetBuffer(void* ABuffer, uint32_t ACapacity) const {
  if (FBuffer.empty() || !ABuffer || ACapacity < FBuffer.size()) return false;
  std::memcpy(ABuffer, FBuffer.data(), FBuffer.size());
  return true;
}

void TkxFunctionItem::RunIt() {
  // An empty item passes a null pointer and a size of 0.
  if (OnExecute) OnExecute(static_cast<int32_t>(FItemID), BufferPointer(), BufferSize());
}

}  // namespace kovra
