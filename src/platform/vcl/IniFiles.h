#pragma once
// INI files the way the system reads them: section and key names compare without regard to
// case, the first of equal names wins, and a missing file, section or key gives the default.
// The file is read once at construction; writes change the copy in memory until UpdateFile.
// Input may be UTF-8 (with or without a byte-order mark) or UTF-16 with its mark; lines that
// are neither a section header nor "key=value" are kept as they are and otherwise ignored.
#include <cstdint>
#include <string>
#include <vector>

namespace vcl {

class TIniFile {
 public:
  explicit TIniFile(std::string AFileName);

  const std::string& FileName() const { return FFileName; }

  std::string ReadString(const std::string& ASection, const std::string& AIdent, const std::string& ADefault) const;
  // Decimal, or hexadecimal after "$" or "0x"; anything else (or out of range) gives ADefault.
  int32_t ReadInteger(const std::string& ASection, const std::string& AIdent, int32_t ADefault) const;
  bool ReadBool(const std::string& ASection, const std::string& AIdent, bool ADefault) const;
  // The keys of a section in file order; AStrings is cleared first.
  void ReadSection(const std::string& ASection, std::vector<std::string>& AStrings) const;
  // The sections in file order.
  void ReadSections(std::vector<std::string>& AStrings) const;
  // "key=value" for every key of a section in file order; AStrings is cleared first.
  void ReadSectionValues(const std::string& ASection, std::vector<std::string>& AStrings) const;
  bool SectionExists(const std::string& ASection) const;
  bool ValueExists(const std::string& ASection, const std::string& AIdent) const;

  void WriteString(const std::string& ASection, const std::string& AIdent, const std::string& AValue);
  void WriteInteger(const std::string& ASection, const std::string& AIdent, int32_t AValue);
  // Stores the file in the encoding it was read in (UTF-8 for a new file). False on failure.
  bool UpdateFile() const;

  // Replaces the content by the parse of AData, as if it had been read from the file.
  void SetContent(const std::vector<uint8_t>& AData);

 private:
  enum class TEncoding { Utf8, Utf8Bom, Utf16LE, Utf16BE };
  struct TLine {
    bool IsKey = false;
    std::string Key;
    std::string Value;
    std::string Raw;  // the text of a comment or unreadable line, written back unchanged
  };
  struct TSection {
    std::string Name;
    bool Header = true;  // false for the lines before the first section header
    std::vector<TLine> Lines;
  };

  const TSection* FindSection(const std::string& AName) const;
  const TLine* FindKey(const std::string& ASection, const std::string& AIdent) const;

  std::string FFileName;
  TEncoding FEncoding = TEncoding::Utf8;
  std::vector<TSection> FSections;
};

}  // namespace vcl
