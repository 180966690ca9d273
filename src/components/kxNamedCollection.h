#pragma once
// An owned, ordered collection of named items that gives every unnamed newcomer the first free
// "<prefix>N" name (N from 1, names compared without regard to case), so that items added in a
// form or in code can always be told apart by name. The N a newcomer was named with is handed
// to the collection (OnNamed), which may keep it as the item's number.
//
// TCollection is the derived collection (items are made from a reference to it), TItem has a
// public std::string Name, TOwner is what GetOwner answers.
#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kovra {

template <class TCollection, class TItem, class TOwner>
class TkxNamedCollection {
 public:
  TkxNamedCollection(TOwner* AOwner, std::string APrefix) : FOwner(AOwner), FPrefix(std::move(APrefix)) {}
  TkxNamedCollection(const TkxNamedCollection&) = delete;
  TkxNamedCollection& operator=(const TkxNamedCollection&) = delete;
  virtual ~TkxNamedCollection() = default;

  TOwner* GetOwner() const { return FOwner; }
  int Count() const { return static_cast<int>(FItems.size()); }
  TItem* Items(int AIndex) const {
    if (AIndex < 0 || AIndex >= Count()) return nullptr;
    return FItems[static_cast<size_t>(AIndex)].get();
  }
  int IndexOf(const TItem* AItem) const {
    for (size_t i = 0; i < FItems.size(); ++i)
      if (FItems[i].get() == AItem) return static_cast<int>(i);
    return -1;
  }
  // A new item at the end, named if it came without a name.
  TItem* Add() {
    FItems.push_back(std::make_unique<TItem>(static_cast<TCollection&>(*this)));
    TItem* item = FItems.back().get();
    SetItemName(*item);
    return item;
  }
  // An item with its name already set, as a form description adds it: it is first named like
  // any newcomer (and numbered by that), then given AName when that is not empty.
  TItem* Add(const std::string& AName) {
    TItem* item = Add();
    if (!AName.empty()) item->Name = AName;
    return item;
  }
  void Delete(int AIndex) {
    if (AIndex < 0 || AIndex >= Count()) return;
    FItems.erase(FItems.begin() + AIndex);
  }
  void Clear() { FItems.clear(); }
  TItem* Find(const std::string& AName) const {
    for (const auto& item : FItems)
      if (SameName(item->Name, AName)) return item.get();
    return nullptr;
  }

  auto begin() const { return FItems.begin(); }
  auto end() const { return FItems.end(); }

 protected:
  // Called with the N of a newcomer that was given the name "<prefix>N".
  virtual void OnNamed(TItem&, int) {}
  // For Assign-like copies: an item appended as it is, without naming.
  TItem& AppendUnnamed() {
    FItems.push_back(std::make_unique<TItem>(static_cast<TCollection&>(*this)));
    return *FItems.back();
  }

 private:
  void SetItemName(TItem& AItem) {
    if (!AItem.Name.empty()) return;
    for (int n = 1;; ++n) {
      const std::string candidate = FPrefix + std::to_string(n);
      const bool taken = std::any_of(FItems.begin(), FItems.end(),
                                     [&](const auto& AOther) { return SameName(AOther->Name, candidate); });
      if (!taken) {
        AItem.Name = candidate;
        OnNamed(AItem, n);
        return;
      }
    }
  }

  static bool SameName(const std::string& A, const std::string& B) {
    return A.size() == B.size() && std::equal(A.begin(), A.end(), B.begin(), [](char x, char y) {
             return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
  }

  TOwner* FOwner;
  std::string FPrefix;
  std::vector<std::unique_ptr<TItem>> FItems;
};

}  // namespace kovra
