/*
 * Parses INI text into sections of lines held in memory, answers reads from them and writes them
 * back. SetContent decodes the bytes by their byte-order mark, records that encoding for
 * UpdateFile, and splits the text into a headerless first section followed by one section per
 * header. FindSection and FindKey scan those sections in file order with case-blind names, and
 * every read goes through them. WriteString changes only the lines in memory; UpdateFile rebuilds
 * the whole text and writes it in the recorded encoding.
 */
#include "platform/vcl/IniFiles.h"

#include <cctype>
#include <limits>

#include "platform/os/Files.h"
#include "platform/os/Text.h"

namespace vcl {
namespace {

// Strips only spaces and tabs from both ends; other whitespace stays part of the text.
std::string Trim(const std::string& AText) {
  size_t first = 0;
  size_t last = AText.size();
  while (first < last && (AText[first] == ' ' || AText[first] == '\t')) ++first;
  while (last > first && (AText[last - 1] == ' ' || AText[last - 1] == '\t')) --last;
  return AText.substr(first, last - first);
}

// Compares byte by byte through std::tolower; the cast to unsigned char keeps bytes above 127 from
// reaching tolower as negative values.
bool SameText(const std::string& A, const std::string& B) {
  if (A.size() != B.size()) return false;
  for (size_t i = 0; i < A.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(A[i])) != std::tolower(static_cast<unsigned char>(B[i]))) return false;
  }
  return true;
}

// Drops one pair of matching quotes, double or single, around the whole value: 'a b' gives a b,
// while a lone quote or mismatched quotes stay as they are.
std::string Unquote(const std::string& AValue) {
  if (AValue.size() >= 2 && (AValue.front() == '"' || AValue.front() == '\'') && AValue.back() == AValue.front()) {
    return AValue.substr(1, AValue.size() - 2);
  }
  return AValue;
}

}  // namespace

// When the file cannot be read, the content stays empty: every read answers its default, and
// UpdateFile writes UTF-8 without a mark.
TIniFile::TIniFile(std::string AFileName) : FFileName(std::move(AFileName)) {
  if (auto data = os::ReadWholeFile(FFileName)) SetContent(*data);
}

void TIniFile::SetContent(const std::vector<uint8_t>& AData) {
  FSections.clear();
  FEncoding = TEncoding::Utf8;

  // Everything becomes valid UTF-8 first, so nothing below can meet a broken sequence.
  std::string text;
  const size_t n = AData.size();
  if (n >= 2 && (AData[0] == 0xFF && AData[1] == 0xFE)) {
    FEncoding = TEncoding::Utf16LE;
  } else if (n >= 2 && (AData[0] == 0xFE && AData[1] == 0xFF)) {
    FEncoding = TEncoding::Utf16BE;
  }
  if (FEncoding == TEncoding::Utf16LE || FEncoding == TEncoding::Utf16BE) {
    std::u16string wide;
    wide.reserve(n / 2);
    for (size_t i = 2; i + 1 < n; i += 2) {  // an odd last byte is no character
      const bool le = FEncoding == TEncoding::Utf16LE;
      wide.push_back(static_cast<char16_t>(le ? AData[i] | (AData[i + 1] << 8) : (AData[i] << 8) | AData[i + 1]));
    }
    text = os::Utf16ToUtf8(wide);
  } else {
    size_t start = 0;
    if (n >= 3 && AData[0] == 0xEF && AData[1] == 0xBB && AData[2] == 0xBF) {
      FEncoding = TEncoding::Utf8Bom;
      start = 3;
    }
    const std::string_view raw(reinterpret_cast<const char*>(AData.data()) + start, n - start);
    text = os::Utf16ToUtf8(os::Utf8ToUtf16(raw));
  }

  // A headerless section always comes first and holds whatever precedes the first header; lookups
  // never match it by name, and it is written back without a header line.
  FSections.push_back(TSection{"", false, {}});
  size_t pos = 0;
  // CRLF counts as one break, and a lone CR or LF counts as one each. For "a\r\n", the round after
  // "a" starts at 3, meets an empty last piece at the end and stops, so no empty line is added.
  while (pos <= text.size()) {
    size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ++end;
    pos = end + 1;
    if (end == text.size() && line.empty()) break;

    // A zero character ends what the system would read of a line.
    if (const size_t zero = line.find('\0'); zero != std::string::npos) line.resize(zero);
    const std::string trimmed = Trim(line);
    // A '[' with no ']' is not a header and falls through to the key test; any text after the ']'
    // is ignored.
    if (!trimmed.empty() && trimmed.front() == '[') {
      const size_t close = trimmed.find(']');
      if (close != std::string::npos) {
        FSections.push_back(TSection{Trim(trimmed.substr(1, close - 1)), true, {}});
        continue;
      }
    }
    TLine entry;
    const size_t eq = trimmed.find('=');
    // Lines starting with ';' and lines that begin with '=' stay non-key lines. The value is
    // everything after the first '=', so "a=b=c" reads key a with value b=c.
    if (!trimmed.empty() && trimmed.front() != ';' && eq != std::string::npos && eq > 0) {
      entry.Key = Trim(trimmed.substr(0, eq));
      entry.Value = Unquote(Trim(trimmed.substr(eq + 1)));
      entry.IsKey = !entry.Key.empty();
    }
    // Key lines keep no Raw text: they are written back as Key=Value, so blanks around '=' and
    // quotes around the value are lost.
    if (!entry.IsKey) entry.Raw = line;
    FSections.back().Lines.push_back(std::move(entry));
  }
}

const TIniFile::TSection* TIniFile::FindSection(const std::string& AName) const {
  for (const auto& section : FSections) {
    if (section.Header && SameText(section.Name, AName)) return &section;
  }
  return nullptr;
}

const TIniFile::TLine* TIniFile::FindKey(const std::string& ASection, const std::string& AIdent) const {
  // A section written twice reads as one; the first of equal keys wins.
  for (const auto& section : FSections) {
    if (!section.Header || !SameText(section.Name, ASection)) continue;
    for (const auto& line : section.Lines) {
      if (line.IsKey && SameText(line.Key, AIdent)) return &line;
    }
  }
  return nullptr;
}

std::string TIniFile::ReadString(const std::string& ASection, const std::string& AIdent,
                                 const std::string& ADefault) const {
  const TLine* line = FindKey(ASection, AIdent);
  return line ? line->Value : ADefault;
}

// For example, "-$10" sets negative, switches to base 16 at '$' and gives -16; "-" or "0x" alone
// has no digits left and gives ADefault.
int32_t TIniFile::ReadInteger(const std::string& ASection, const std::string& AIdent, int32_t ADefault) const {
  const std::string text = Trim(ReadString(ASection, AIdent, ""));
  if (text.empty()) return ADefault;
  size_t i = 0;
  bool negative = false;
  if (text[i] == '-' || text[i] == '+') negative = text[i++] == '-';
  int base = 10;
  if (i < text.size() && text[i] == '$') {
    base = 16;
    ++i;
  } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  if (i >= text.size()) return ADefault;
  int64_t value = 0;
  for (; i < text.size(); ++i) {
    const int c = std::tolower(static_cast<unsigned char>(text[i]));
    int digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else return ADefault;
    value = value * base + digit;
    // Stopping once the value passes 2^32 keeps the int64_t from overflowing on long digit
    // strings; the range checks below then decide the result.
    if (value > int64_t{1} << 32) return ADefault;
  }
  if (negative) value = -value;
  // Hexadecimal may spell a negative number by its 32-bit pattern ("$FFFFFFFF" is -1).
  if (base == 16 && !negative && value > std::numeric_limits<int32_t>::max() && value <= 0xFFFFFFFFll) {
    return static_cast<int32_t>(static_cast<uint32_t>(value));
  }
  // Decimal and signed values must fit int32_t as they stand: "2147483648" gives ADefault, while
  // "-2147483648" is accepted.
  if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max()) return ADefault;
  return static_cast<int32_t>(value);
}

// Any nonzero number is true; text that is not a number, such as "true", gives ADefault.
bool TIniFile::ReadBool(const std::string& ASection, const std::string& AIdent, bool ADefault) const {
  return ReadInteger(ASection, AIdent, ADefault ? 1 : 0) != 0;
}

void TIniFile::ReadSection(const std::string& ASection, std::vector<std::string>& AStrings) const {
  AStrings.clear();
  std::vector<std::string> values;
  ReadSectionValues(ASection, values);
  // A key ends at the first '=' of its line, so it never holds one, and cutting each pair at its
  // first '=' gives the key back.
  for (const auto& pair : values) AStrings.push_back(pair.substr(0, pair.find('=')));
}

void TIniFile::ReadSections(std::vector<std::string>& AStrings) const {
  AStrings.clear();
  for (const auto& section : FSections) {
    if (!section.Header) continue;
    bool seen = false;
    // A section written more than once is listed once, spelled as at its first occurrence.
    for (const auto& name : AStrings) seen = seen || SameText(name, section.Name);
    if (!seen) AStrings.push_back(section.Name);
  }
}

void TIniFile::ReadSectionValues(const std::string& ASection, std::vector<std::string>& AStrings) const {
  AStrings.clear();
  std::vector<const TLine*> taken;
  for (const auto& section : FSections) {
    if (!section.Header || !SameText(section.Name, ASection)) continue;
    for (const auto& line : section.Lines) {
      if (!line.IsKey) continue;
      bool seen = false;
      // Across repeated sections, a key is listed once with the value of its first occurrence,
      // which is also the value ReadString returns.
      for (const TLine* other : taken) seen = seen || SameText(other->Key, line.Key);
      if (seen) continue;
      taken.push_back(&line);
      AStrings.push_back(line.Key + "=" + line.Value);
    }
  }
}

bool TIniFile::SectionExists(const std::string& ASection) const { return FindSection(ASection) != nullptr; }

bool TIniFile::ValueExists(const std::string& ASection, const std::string& AIdent) const {
  return FindKey(ASection, AIdent) != nullptr;
}

void TIniFile::WriteString(const std::string& ASection, const std::string& AIdent, const std::string& AValue) {
  // Line breaks would split the entry into lines of their own when the file is read again.
  std::string value = AValue;
  for (char& c : value) {
    if (c == '\r' || c == '\n' || c == '\0') c = ' ';
  }
  // An existing key is changed in place in the first section that holds it, so its position in the
  // file stays the same.
  if (auto* line = const_cast<TLine*>(FindKey(ASection, AIdent))) {
    line->Value = value;
    return;
  }
  // An unknown section is appended at the end of the file, named exactly as given.
  auto* section = const_cast<TSection*>(FindSection(ASection));
  if (!section) {
    FSections.push_back(TSection{ASection, true, {}});
    section = &FSections.back();
  }
  TLine entry;
  entry.IsKey = true;
  entry.Key = AIdent;
  entry.Value = value;
  // New keys go after the last key, before blank or comment lines that close the section.
  auto at = section->Lines.end();
  while (at != section->Lines.begin() && !(at - 1)->IsKey && Trim((at - 1)->Raw).empty()) --at;
  section->Lines.insert(at, std::move(entry));
}

void TIniFile::WriteInteger(const std::string& ASection, const std::string& AIdent, int32_t AValue) {
  WriteString(ASection, AIdent, std::to_string(AValue));
}

// Every line ends in CRLF and the headerless first section gets no header, so parsing the written
// text gives back the same sections.
bool TIniFile::UpdateFile() const {
  std::string text;
  for (const auto& section : FSections) {
    if (section.Header) text += "[" + section.Name + "]\r\n";
    for (const auto& line : section.Lines) text += (line.IsKey ? line.Key + "=" + line.Value : line.Raw) + "\r\n";
  }
  std::vector<uint8_t> data;
  if (FEncoding == TEncoding::Utf16LE || FEncoding == TEncoding::Utf16BE) {
    const bool le = FEncoding == TEncoding::Utf16LE;
    data = le ? std::vector<uint8_t>{0xFF, 0xFE} : std::vector<uint8_t>{0xFE, 0xFF};
    // Each UTF-16 code unit goes out as two bytes in the recorded order: 'A' (0x0041) becomes 41
    // 00 in little-endian and 00 41 in big-endian.
    for (const char16_t c : os::Utf8ToUtf16(text)) {
      const uint8_t lo = static_cast<uint8_t>(c & 0xFF);
      const uint8_t hi = static_cast<uint8_t>(c >> 8);
      data.push_back(le ? lo : hi);
      data.push_back(le ? hi : lo);
    }
  } else {
    // Text that itself begins with the mark's character (a blank before it was dropped) would
    // lose it to the next reader, which takes those bytes for the mark: so the mark goes first.
    const bool beginsWithMark = text.compare(0, 3, "\xEF\xBB\xBF") == 0;
    if (FEncoding == TEncoding::Utf8Bom || beginsWithMark) data = {0xEF, 0xBB, 0xBF};
    data.insert(data.end(), text.begin(), text.end());
  }
  return os::WriteWholeFile(FFileName, data.data(), data.size());
}

}  // namespace vcl
