/*
 * Holds the command collection's copy and add-with-handler helpers and the component that runs the
 * commands. GetData and SetData both go through Execute, which hands the caller's buffer and size
 * to each command's handler in index order; only the kxGet or kxSet flag differs between them.
 */
#include "components/kxCommandSetting.h"

#include <utility>

namespace kovra {

int TkxCommand::Index() const { return FCollection->IndexOf(this); }

TkxCommand* TkxCommands::Add(const std::string& AName, TOnGetAndSetSetting AOnExecute) {
  TkxCommand* item = Add(AName);
  item->OnExecute = std::move(AOnExecute);
  return item;
}

void TkxCommands::Assign(const TkxCommands& ASource) {
  // Assigning a collection to itself would clear the source before its items are read, leaving it
  // empty.
  if (&ASource == this) return;
  Clear();
  for (const auto& source : ASource) {
    TkxCommand& item = AppendUnnamed();
    item.Name = source->Name;
    item.Description = source->Description;
    item.OnExecute = source->OnExecute;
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
    // Commands without a handler are skipped; the size is non-negative here, so the unsigned cast
    // keeps its value.
    if (command && command->OnExecute) command->OnExecute(AType, ABuffer, static_cast<uint32_t>(ASize));
  }
  return true;
}

}  // namespace kovra
