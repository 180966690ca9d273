#include "components/kxCommandSetting.h"

#include <algorithm>
#include <cctype>

namespace kovra {

namespace {
bool SameText(const std::string& A, const std::string& B) {
  return A.size() == B.size() && std::equal(A.begin(), A.end(), B.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}
}  // namespace

int TkxCommand::Index() const {
  for (int i = 0; i < FCollection->Count(); ++i)
    if (FCollection->Items(i) == this) return i;
  return -1;
}

TkxCommand* TkxCommands::Items(int AIndex) const {
  if (AIndex < 0 || AIndex >= Count()) return nullptr;
  return FItems[static_cast<size_t>(AIndex)].get();
}

TkxCommand* TkxCommands::Add() {
  FItems.push_back(std::make_unique<TkxCommand>(*this));
  TkxCommand* item = FItems.back().get();
  SetItemName(*item);
  return item;
}

TkxCommand* TkxCommands::Add(const std::string& AName, TOnGetAndSetSetting AOnExecute) {
  TkxCommand* item = Add();
  if (!AName.empty()) item->Name = AName;
  item->OnExecute = std::move(AOnExecute);
  return item;
}

void TkxCommands::Delete(int AIndex) {
  if (AIndex < 0 || AIndex >= Count()) return;
  FItems.erase(FItems.begin() + AIndex);
}

void TkxCommands::Assign(const TkxCommands& ASource) {
  if (&ASource == this) return;
  FItems.clear();
  for (const auto& source : ASource.FItems) {
    FItems.push_back(std::make_unique<TkxCommand>(*this));
    TkxCommand& item = *FItems.back();
    item.Name = source->Name;
    item.Description = source->Description;
    item.OnExecute = source->OnExecute;
  }
}

TkxCommand* TkxCommands::Find(const std::string& AName) const {
  for (const auto& item : FItems)
    if (SameText(item->Name, AName)) return item.get();
  return nullptr;
}

void TkxCommands::SetItemName(TkxCommand& AItem) {
  if (!AItem.Name.empty()) return;
  for (int n = 1;; ++n) {
    const std::string candidate = "Command" + std::to_string(n);
    bool taken = false;
    for (auto it = FItems.rbegin(); it != FItems.rend() && !taken; ++it) taken = SameText((*it)->Name, candidate);
    if (!taken) {
      AItem.Name = candidate;
      return;
    }
  }
}

TkxCommandSetting::TkxCommandSetting(vcl::TComponent* AOwner)
    : vcl::TComponent(AOwner), FCommands(std::make_unique<TkxCommands>(this)) {}

TkxCommandSetting::~TkxCommandSetting() = default;

bool TkxCommandSetting::GetData(void* ABuffer, int ASize) { return Execute(kxGet, ABuffer, ASize); }

bool TkxCommandSetting::SetData(void* ABuffer, int ASize) { return Execute(kxSet, ABuffer, ASize); }

bool TkxCommandSetting::Execute(TkxGetSet AType, void* ABuffer, int ASize) {
  if (ASize < 0) return false;
  // The count is taken once: a handler that adds commands does not run the new ones now.
  const int count = FCommands->Count();
  for (int i = 0; i < count; ++i) {
    TkxCommand* command = FCommands->Items(i);
    if (command && command->OnExecute) command->OnExecute(AType, ABuffer, static_cast<uint32_t>(ASize));
  }
  return true;
}

}  // namespace kovra
