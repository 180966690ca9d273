// config.ini as the monitor meets it: the device link reads the driver's names and the lists
// of supported hardware IDs when it is created; the INI reader itself must also give the same
// answers through each of its ways of asking, and keep them when it writes the file back.
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "device/kxStdCmd.h"
#include "fakes/FakeDevice.h"
#include "platform/vcl/IniFiles.h"

namespace {

// Caps that keep one run short on inputs with thousands of sections or keys.
constexpr size_t SectionsChecked = 32;
constexpr size_t KeysChecked = 64;

std::string Upper(std::string AText) {
  for (char& c : AText)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return AText;
}

void CheckDeviceLink(const std::string& AFolder) {
  fakes::FakeDeviceIo io;
  fakes::FakeDeviceSetup setup;
  fakes::FakeDeviceNotifications notifications;
  fakes::FakeDeviceEventHost host;
  kovra::TkxSTDCommand command(nullptr, kovra::TDeviceServices{io, setup, notifications, host}, AFolder);

  const std::vector<std::string> hid = command.GetHIDDeviceList();
  const std::vector<std::string> usb = command.GetUSBDeviceList();
  KOVRA_FUZZ_CHECK(hid.size() <= static_cast<size_t>(kovra::MaxConfiguredIds));
  KOVRA_FUZZ_CHECK(usb.size() <= static_cast<size_t>(kovra::MaxConfiguredIds));
  // Every configured ID is recognised, in any case, however the list sorts.
  for (const std::string& id : hid) {
    KOVRA_FUZZ_CHECK(!id.empty());
    KOVRA_FUZZ_CHECK(command.HardwareIdsInConfigHidList({Upper(id)}));
  }
  for (const std::string& id : usb) KOVRA_FUZZ_CHECK(command.HardwareIdsInConfigUsbList({id}));
  KOVRA_FUZZ_CHECK(command.DevicePath() == "\\\\.\\" + command.DriverInfo().DeviceName);
}

bool QuoteOrBlank(char AChar) { return AChar == '"' || AChar == '\'' || AChar == ' ' || AChar == '\t'; }

struct TSnapshot {
  std::vector<std::string> Sections;
  std::vector<std::vector<std::string>> Keys;
  std::vector<std::vector<std::string>> Values;
};

// Each section's keys and values, checked against the other ways of asking for them.
TSnapshot Snapshot(const vcl::TIniFile& AIni) {
  TSnapshot s;
  AIni.ReadSections(s.Sections);
  if (s.Sections.size() > SectionsChecked) s.Sections.resize(SectionsChecked);
  for (const std::string& section : s.Sections) {
    KOVRA_FUZZ_CHECK(AIni.SectionExists(section));
    std::vector<std::string> keys;
    std::vector<std::string> pairs;
    AIni.ReadSection(section, keys);
    AIni.ReadSectionValues(section, pairs);
    KOVRA_FUZZ_CHECK(keys.size() == pairs.size());
    if (keys.size() > KeysChecked) keys.resize(KeysChecked);
    std::vector<std::string> values;
    for (size_t i = 0; i < keys.size(); ++i) {
      KOVRA_FUZZ_CHECK(!keys[i].empty() && AIni.ValueExists(section, keys[i]));
      const std::string value = AIni.ReadString(section, keys[i], "\x01missing");
      KOVRA_FUZZ_CHECK(pairs[i] == keys[i] + "=" + value);
      AIni.ReadInteger(section, keys[i], -7);
      AIni.ReadBool(section, keys[i], true);
      values.push_back(value);
    }
    s.Keys.push_back(std::move(keys));
    s.Values.push_back(std::move(values));
  }
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
  const std::string& folder = fuzz::ScratchFolder();
  const std::string file = folder + kovra::ConfigFileName;
  fuzz::WriteScratchFile(file, AData, ASize);

  CheckDeviceLink(folder);

  vcl::TIniFile ini(file);
  const TSnapshot before = Snapshot(ini);

  // Written back and read again, the file has the same sections and keys, and the same values
  // except where a value was quoted: the reader takes a pair of quotes off, and the file is
  // written without them, so what only the quotes kept (inner quotes, outer blanks) goes.
  KOVRA_FUZZ_CHECK(ini.UpdateFile());
  vcl::TIniFile again(file);
  const TSnapshot after = Snapshot(again);
  KOVRA_FUZZ_CHECK(after.Sections == before.Sections);
  KOVRA_FUZZ_CHECK(after.Keys == before.Keys);
  for (size_t s = 0; s < before.Values.size(); ++s) {
    for (size_t k = 0; k < before.Values[s].size(); ++k) {
      const std::string& value = before.Values[s][k];
      if (!value.empty() && (QuoteOrBlank(value.front()) || QuoteOrBlank(value.back()))) continue;
      KOVRA_FUZZ_CHECK(after.Values[s][k] == value);
    }
  }

  // A value written is read back, with its line breaks turned into spaces.
  again.WriteString("DEVICE", "WHQL", "1\r\n2");
  KOVRA_FUZZ_CHECK(again.ReadString("DEVICE", "WHQL", "") == "1  2");
  return 0;
}
