#pragma once
// A named list of commands whose handlers move settings between a caller's buffer and wherever
// each handler keeps them. One call hands the same buffer to every handler, to fill it (get)
// or to take the settings from it (set).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "components/kxNamedCollection.h"
#include "platform/vcl/Component.h"

namespace kovra {

enum TkxGetSet : uint8_t { kxGet = 0, kxSet = 1 };

using TOnGetAndSetSetting = std::function<void(TkxGetSet AType, void* Buffer, uint32_t BufferSize)>;

class TkxCommands;
class TkxCommandSetting;

class TkxCommand {
 public:
  explicit TkxCommand(TkxCommands& ACollection) : FCollection(&ACollection) {}
  TkxCommands& Collection() const { return *FCollection; }
  int Index() const;

  std::string Name;
  // Kept for the caller; nothing in the programs reads it.
  std::string Description;
  TOnGetAndSetSetting OnExecute;

 private:
  TkxCommands* FCollection;
};

class TkxCommands : public TkxNamedCollection<TkxCommands, TkxCommand, TkxCommandSetting> {
 public:
  explicit TkxCommands(TkxCommandSetting* AOwner) : TkxNamedCollection(AOwner, "Command") {}

  using TkxNamedCollection::Add;
  // An item with the name already set (as a form description adds it) and its handler.
  TkxCommand* Add(const std::string& AName, TOnGetAndSetSetting AOnExecute);
  // Collection assignment: this becomes a copy of ASource's items.
  void Assign(const TkxCommands& ASource);
};

class TkxCommandSetting : public vcl::TComponent {
 public:
  explicit TkxCommandSetting(vcl::TComponent* AOwner = nullptr);
  ~TkxCommandSetting() override;
  std::string ClassName() const override { return "TkxCommandSetting"; }

  TkxCommands& Commands() { return *FCommands; }
  const TkxCommands& Commands() const { return *FCommands; }
  void SetCommands(const TkxCommands& AValue) { FCommands->Assign(AValue); }

  // Every command with a handler, in order, with kxGet (GetData) or kxSet (SetData). A negative
  // size is refused (false) rather than handed on as a huge unsigned number.
  bool GetData(void* ABuffer, int ASize);
  bool SetData(void* ABuffer, int ASize);

 private:
  bool Execute(TkxGetSet AType, void* ABuffer, int ASize);
  std::unique_ptr<TkxCommands> FCommands;
};

}  // namespace kovra
