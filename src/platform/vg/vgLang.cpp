/*
 * Implements the lists behind the language support and the process-wide translation state.
 * TvgSortedStrings keeps its lines sorted and unique so that lookups can use binary search.
 * TvgLangResources pairs language names with shared tables. LoadFromBytes fills Original and
 * Resources. SetLang hands a chosen table to ActivateLangTable, which stores it in the single
 * State() object and then calls every listener through RetranslateAll. Translate reads that active
 * table on every call and, while collecting, also records the texts it is given.
 */
#include "platform/vg/vgLang.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

#include "platform/os/Debug.h"
#include "platform/os/Files.h"
#include "platform/os/Text.h"

namespace vg {

// ---------------------------------------------------------------------------------------------
// TvgSortedStrings

int TvgSortedStrings::IndexOf(std::string_view ALine) const {
  // The comparator takes a string_view on the right, so the search runs without building a
  // std::string from ALine.
  const auto it = std::lower_bound(FLines.begin(), FLines.end(), ALine,
                                   [](const std::string& a, std::string_view b) { return a < b; });
  // lower_bound returns the insertion point whether or not the line exists, so the equality test
  // decides between a found index and -1.
  return it != FLines.end() && *it == ALine ? static_cast<int>(it - FLines.begin()) : -1;
}

int TvgSortedStrings::Add(std::string ALine) {
  // Lines stay unique. For {"a","c"}, Add("c") returns 1 without inserting, and Add("b") inserts
  // at index 1 and returns 1.
  const auto it = std::lower_bound(FLines.begin(), FLines.end(), ALine);
  if (it != FLines.end() && *it == ALine) return static_cast<int>(it - FLines.begin());
  return static_cast<int>(FLines.insert(it, std::move(ALine)) - FLines.begin());
}

void TvgSortedStrings::Delete(size_t AIndex) {
  if (AIndex < FLines.size()) FLines.erase(FLines.begin() + static_cast<std::ptrdiff_t>(AIndex));
}

std::string TvgSortedStrings::Text() const {
  std::string out;
  for (const auto& line : FLines) {
    out += line;
    out += "\r\n";
  }
  return out;
}

void TvgSortedStrings::SetText(std::string_view AText) {
  FLines.clear();
  size_t start = 0;
  while (start < AText.size()) {
    // A break is any run of one CR and/or one LF. For "a\n\nb" the second LF yields an empty
    // segment (end == start), which the next line drops, giving the lines "a" and "b".
    size_t end = AText.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = AText.size();
    if (end > start) FLines.emplace_back(AText.substr(start, end - start));
    start = end;
    if (start < AText.size() && AText[start] == '\r') ++start;
    if (start < AText.size() && AText[start] == '\n') ++start;
  }
  // Loaded text may be unsorted or repeated, so sorting and then removing duplicates restores the
  // order that IndexOf, Add and IndexOfName depend on.
  std::sort(FLines.begin(), FLines.end());
  FLines.erase(std::unique(FLines.begin(), FLines.end()), FLines.end());
}

int TvgSortedStrings::IndexOfName(std::string_view AKey) const {
  // Lines sharing the prefix "key=" sit next to each other in sorted order.
  if (AKey.empty() || AKey.find('=') != std::string_view::npos) return -1;
  std::string prefix(AKey);
  prefix += '=';
  const auto it = std::lower_bound(FLines.begin(), FLines.end(), prefix);
  // Only lines that begin with "key=" can match. For the key "Open", the line "Open file=..."
  // sorts before "Open=" because a space is lower than "=", so it never counts as a match.
  if (it != FLines.end() && it->compare(0, prefix.size(), prefix) == 0) return static_cast<int>(it - FLines.begin());
  return -1;
}

std::string TvgSortedStrings::Value(std::string_view AKey) const {
  const int i = IndexOfName(AKey);
  // The matched line starts with the key and "=", so the value begins at AKey.size() + 1.
  return i < 0 ? std::string() : FLines[static_cast<size_t>(i)].substr(AKey.size() + 1);
}

void TvgSortedStrings::SetValue(std::string_view AKey, std::string_view AValue) {
  // Keys holding "=" are rejected, as in IndexOfName, because the key must end at the first "=".
  if (AKey.empty() || AKey.find('=') != std::string_view::npos) return;
  const int i = IndexOfName(AKey);
  // Deleting the old line first keeps at most one line per key, since Add would otherwise keep
  // "k=old" beside "k=new".
  if (i >= 0) Delete(static_cast<size_t>(i));
  if (!AValue.empty()) {
    std::string line(AKey);
    line += '=';
    line += AValue;
    Add(std::move(line));
  }
}

// ---------------------------------------------------------------------------------------------
// TvgLangResources

int TvgLangResources::IndexOf(std::string_view AName) const {
  // A linear scan that stops at the first match, so a duplicated name always resolves to its
  // earliest entry.
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i].Name == AName) return static_cast<int>(i);
  return -1;
}

TvgSortedStrings& TvgLangResources::AddLang(std::string AName) {
  // No check for duplicate names is made here.
  FItems.push_back({std::move(AName), std::make_shared<TvgSortedStrings>()});
  return *FItems.back().Table;
}

void TvgLangResources::Delete(size_t AIndex) {
  if (AIndex < FItems.size()) FItems.erase(FItems.begin() + static_cast<std::ptrdiff_t>(AIndex));
}

// ---------------------------------------------------------------------------------------------
// Process-wide state: the active table, the listeners and the text collection.

namespace {

struct TLangState {
  std::shared_ptr<const TvgSortedStrings> Active;
  std::vector<std::pair<int, TLangListener>> Listeners;
  int NextListenerId = 1;
  bool Collecting = false;
  std::vector<std::string> Collected;
  std::unordered_set<std::string> CollectedSet;
};

// A function-local static, created on first use and shared by every function below.
TLangState& State() {
  static TLangState state;
  return state;
}

}  // namespace

std::string Translate(std::string_view AText) {
  if (AText.empty()) return {};
  TLangState& s = State();
  // emplace(...).second is true only the first time a text is seen, so Collected holds each text
  // once, in first-seen order.
  if (s.Collecting && s.CollectedSet.emplace(AText).second) s.Collected.emplace_back(AText);
  if (s.Active) {
    const int i = s.Active->IndexOfName(AText);
    // The line is "key=translation"; an empty translation means "not translated".
    if (i >= 0 && (*s.Active)[static_cast<size_t>(i)].size() > AText.size() + 1)
      return (*s.Active)[static_cast<size_t>(i)].substr(AText.size() + 1);
  }
  return std::string(AText);
}

const TvgSortedStrings* ActiveLangTable() { return State().Active.get(); }

// The shared_ptr keeps the table alive even if its entry is later deleted from Resources.
void ActivateLangTable(std::shared_ptr<const TvgSortedStrings> ATable) {
  State().Active = std::move(ATable);
  RetranslateAll();
}

int AddLangListener(TLangListener AListener) {
  TLangState& s = State();
  // Ids start at 1 and are never reused, so a stale id can never match a newer listener.
  const int id = s.NextListenerId++;
  s.Listeners.emplace_back(id, std::move(AListener));
  return id;
}

void RemoveLangListener(int AId) {
  auto& list = State().Listeners;
  list.erase(std::remove_if(list.begin(), list.end(), [AId](const auto& e) { return e.first == AId; }), list.end());
}

void RetranslateAll() {
  // By id, so a listener removed by an earlier one (its scene was destroyed) is not called.
  std::vector<int> ids;
  for (const auto& e : State().Listeners) ids.push_back(e.first);
  for (const int id : ids) {
    // The callable is copied out before it is called, so a listener that removes entries from the
    // list does not destroy the function that is running. Listeners added during the loop are
    // missed in this pass because the ids were taken beforehand.
    TLangListener call;
    for (const auto& e : State().Listeners)
      if (e.first == id) call = e.second;
    if (call) call();
  }
}

void BeginCollectTexts() {
  TLangState& s = State();
  s.Collecting = true;
  s.Collected.clear();
  s.CollectedSet.clear();
}

bool IsCollectingTexts() { return State().Collecting; }

std::vector<std::string> EndCollectTexts() {
  TLangState& s = State();
  s.Collecting = false;
  s.CollectedSet.clear();
  return std::exchange(s.Collected, {});
}

// ---------------------------------------------------------------------------------------------
// TvgLang

TvgLang::TvgLang(vcl::TComponent* AOwner) : vcl::TComponent(AOwner) {}

void TvgLang::SetLang(const std::string& AValue) {
  FLang = AValue;
  // "en" always clears the active table, even when Resources holds an entry named "en".
  if (AValue == "en") {
    ActivateLangTable(nullptr);
    return;
  }
  const int i = Resources.IndexOf(AValue);
  // An unknown name still updates FLang but leaves the active table and the listeners untouched.
  if (i >= 0) ActivateLangTable(Resources.SharedTable(static_cast<size_t>(i)));
}

namespace {

class TLangReader {
 public:
  // The reader does not own AData, so the caller keeps it alive while reading.
  TLangReader(const uint8_t* AData, size_t ASize) : FData(AData), FSize(ASize) {}

  size_t Position() const { return FPos; }
  size_t Remaining() const { return FSize - FPos; }

  // False with AError set when the data ends early or holds an impossible count.
  bool ReadInt32(int32_t& AValue, std::string& AError) {
    if (Remaining() < 4) {
      AError = "truncated at byte " + std::to_string(FPos) + " (a count needs 4 bytes, " +
               std::to_string(Remaining()) + " left)";
      return false;
    }
    // The bytes are little-endian: 03 00 00 00 reads as 3.
    const uint32_t v = uint32_t{FData[FPos]} | uint32_t{FData[FPos + 1]} << 8 | uint32_t{FData[FPos + 2]} << 16 |
                       uint32_t{FData[FPos + 3]} << 24;
    AValue = static_cast<int32_t>(v);
    FPos += 4;
    return true;
  }

  bool ReadString(std::string& AValue, std::string& AError) {
    const size_t at = FPos;
    int32_t count = 0;
    if (!ReadInt32(count, AError)) return false;
    if (count < 0) {
      AError = "negative text length " + std::to_string(count) + " at byte " + std::to_string(at);
      return false;
    }
    // Each character is one UTF-16 code unit of two bytes, so a count of 5 needs 10 bytes.
    const size_t bytes = static_cast<size_t>(count) * 2;
    if (bytes > Remaining()) {
      AError = "truncated at byte " + std::to_string(at) + " (a text of " + std::to_string(count) +
               " characters needs " + std::to_string(bytes) + " bytes, " + std::to_string(Remaining()) + " left)";
      return false;
    }
    std::u16string text(static_cast<size_t>(count), u'\0');
    for (size_t i = 0; i < text.size(); ++i)
      text[i] = static_cast<char16_t>(FData[FPos + 2 * i] | FData[FPos + 2 * i + 1] << 8);
    FPos += bytes;
    AValue = os::Utf16ToUtf8(text);
    return true;
  }

 private:
  const uint8_t* FData;
  size_t FSize;
  size_t FPos = 0;
};

void PutInt32(std::vector<uint8_t>& AOut, int32_t AValue) {
  const auto v = static_cast<uint32_t>(AValue);
  // Writes the lowest byte first, the order ReadInt32 expects.
  for (int shift = 0; shift < 32; shift += 8) AOut.push_back(static_cast<uint8_t>(v >> shift));
}

void PutString(std::vector<uint8_t>& AOut, std::string_view AText) {
  const std::u16string text = os::Utf8ToUtf16(AText);
  // The count is in UTF-16 units, not UTF-8 bytes. "é" is two UTF-8 bytes but is written as the
  // count 1 followed by E9 00.
  PutInt32(AOut, static_cast<int32_t>(text.size()));
  for (const char16_t c : text) {
    AOut.push_back(static_cast<uint8_t>(c & 0xFF));
    AOut.push_back(static_cast<uint8_t>(c >> 8));
  }
}

}  // namespace

bool TvgLang::LoadFromBytes(const uint8_t* AData, size_t ASize, const std::string& ASourceName) {
  TLangReader reader(AData, ASize);
  std::string error;
  std::string text;
  int32_t count = 0;
  // fail returns false but keeps whatever was already read: Original and any languages appended
  // before the error.
  auto fail = [&](const std::string& AWhat) {
    os::DebugOutput(ASourceName + ": " + AWhat + "; " + error + "; read as far as it is valid");
    return false;
  };
  if (!reader.ReadString(text, error)) return fail("original texts unreadable");
  Original.SetText(text);
  if (!reader.ReadInt32(count, error)) return fail("language count missing");
  if (count < 0) {
    error = "negative language count " + std::to_string(count);
    return fail("language list unreadable");
  }
  for (int32_t i = 0; i < count; ++i) {
    std::string name;
    std::string table;
    // A language is taken only whole: a name without its table would activate an empty table.
    if (!reader.ReadString(name, error) || !reader.ReadString(table, error))
      return fail("language " + std::to_string(i + 1) + " of " + std::to_string(count) + " unreadable");
    // Languages are appended, not replaced, so loading twice duplicates names, and IndexOf then
    // finds the first copy.
    Resources.AddLang(std::move(name)).SetText(table);
  }
  // Trailing bytes are only reported, and the result stays true.
  if (reader.Remaining() != 0)
    os::DebugOutput(ASourceName + ": " + std::to_string(reader.Remaining()) + " bytes after the last language ignored");
  return true;
}

std::vector<uint8_t> TvgLang::SaveToBytes() const {
  std::vector<uint8_t> out;
  // Text() joins lines with CR LF, and SetText splits on those breaks, so the lines survive a save
  // and load unchanged.
  PutString(out, Original.Text());
  PutInt32(out, static_cast<int32_t>(Resources.Count()));
  for (size_t i = 0; i < Resources.Count(); ++i) {
    PutString(out, Resources.Name(i));
    PutString(out, Resources.Table(i).Text());
  }
  return out;
}

bool TvgLang::LoadFromFile(const std::string& AFileName) {
  // A missing or unreadable file is reported and returns false before any parsing.
  const auto data = os::ReadWholeFile(AFileName);
  if (!data) {
    os::DebugOutput(AFileName + ": cannot be read");
    return false;
  }
  return LoadFromBytes(data->data(), data->size(), AFileName);
}

bool TvgLang::SaveToFile(const std::string& AFileName) const {
  const std::vector<uint8_t> data = SaveToBytes();
  return os::WriteWholeFile(AFileName, data.data(), data.size());
}

}  // namespace vg
