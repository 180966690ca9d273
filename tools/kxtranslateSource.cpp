/*
 * Turns the readable translation source into blocks and back, and converts it to and from a
 * vg::TvgLang. One direction runs ParseSource, then CheckComplete, then BuildLanguage, which fills
 * the language tables. The other runs SourceFromLanguage with the current source as a template,
 * then WriteSource. In both directions a TSource carries the data: each block keeps the comment
 * lines written above it, so a file read and written again keeps its sections. Errors are returned
 * as strings in the form "name:line: why" and are never thrown.
 */
#include "kxtranslateSource.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <sstream>

namespace kovra::translation {

namespace {

// SourceFromLanguage puts this line above the first original that the template does not have.
constexpr const char* NewTextsHeading =
    "# ---- New texts: brought back from a saved kx.local; move them to their section ----------------";

// "0804" and "0A0c" pass; "804" and "08G4" fail. The check is on form only, so it does not ask
// whether the id is a real language.
bool IsLanguageId(const std::string& AId) {
  return AId.size() == 4 &&
         std::all_of(AId.begin(), AId.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
}

// For example, "translations.txt:12: empty translation".
std::string At(const std::string& ASource, int ALine, const std::string& AWhy) {
  return ASource + ":" + std::to_string(ALine) + ": " + AWhy;
}

}  // namespace

// A linear search that stops at the first entry with this id. It returns null when the block has
// no translation for the id.
const std::string* TSourceBlock::Find(const std::string& ALangId) const {
  for (const auto& [id, text] : Translations)
    if (id == ALangId) return &text;
  return nullptr;
}

// An existing entry is replaced where it stands, so the order of translations in the block stays
// as written. Only a new id goes at the end.
void TSourceBlock::Set(const std::string& ALangId, const std::string& AText) {
  for (auto& [id, text] : Translations)
    if (id == ALangId) {
      text = AText;
      return;
    }
  Translations.emplace_back(ALangId, AText);
}

// Gives the index of the first block with this original, or -1 when none has it.
int TSource::IndexOf(const std::string& AOriginal) const {
  for (size_t i = 0; i < Blocks.size(); ++i)
    if (Blocks[i].Original == AOriginal) return static_cast<int>(i);
  return -1;
}

// On failure ASource keeps the blocks read so far. `seen` maps each original to the line where it
// first appeared, for the duplicate message. `comments` holds comment and blank lines until the
// next block claims them.
bool ParseSource(const std::string& AText, const std::string& ASourceName, TSource& ASource, std::string& AError) {
  ASource = TSource{};
  std::string text = AText;
  // A leading three-byte marker is dropped so that the first line parses as text.
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
  std::map<std::string, int> seen;
  std::vector<std::string> comments;
  std::istringstream lines(text);
  std::string line;
  int lineNo = 0;
  while (std::getline(lines, line)) {
    ++lineNo;
    // Lets files with CRLF line ends parse like LF files.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') {
      comments.push_back(line);
      continue;
    }
    if (line[0] == '[') {
      // The last "]" is used. "[Save]" gives close=5 and Original "Save". "[a] x" fails because
      // text follows the last "]".
      const size_t close = line.rfind(']');
      if (close == std::string::npos || close + 1 != line.size()) {
        AError = At(ASourceName, lineNo, "\"[\" without a closing \"]\"");
        return false;
      }
      TSourceBlock b;
      b.Original = line.substr(1, close - 1);
      b.Line = lineNo;
      if (b.Original.empty()) {
        AError = At(ASourceName, lineNo, "empty original text");
        return false;
      }
      // The file's tables use the first "=" to split key from translation.
      if (b.Original.find('=') != std::string::npos) {
        AError = At(ASourceName, lineNo, "an original text cannot contain \"=\"");
        return false;
      }
      if (!seen.emplace(b.Original, lineNo).second) {
        AError = At(ASourceName, lineNo,
                    "\"" + b.Original + "\" is listed twice (first at line " + std::to_string(seen[b.Original]) + ")");
        return false;
      }
      // The pending comments go to this block. The clear() is needed because the moved-from vector
      // has no defined contents.
      b.Comments = std::move(comments);
      comments.clear();
      ASource.Blocks.push_back(std::move(b));
      continue;
    }
    if (ASource.Blocks.empty()) {
      AError = At(ASourceName, lineNo, "translation before the first [original text]");
      return false;
    }
    // Any pending comment or blank line makes a following translation an error, so translations
    // must sit right under their "[...]" line.
    if (!comments.empty()) {
      // A translation belongs right under its block; a comment between would be lost.
      AError = At(ASourceName, lineNo, "translation after a comment or blank line: it belongs to no [original text]");
      return false;
    }
    // Only the first "=" splits the line, so a translation may contain "=": "0804=a=b" gives id
    // 0804 and text "a=b".
    const size_t eq = line.find('=');
    if (eq == std::string::npos) {
      AError = At(ASourceName, lineNo, "expected LANGID=translation");
      return false;
    }
    const std::string id = line.substr(0, eq);
    const std::string translation = line.substr(eq + 1);
    if (!IsLanguageId(id)) {
      AError = At(ASourceName, lineNo, "\"" + id + "\" is not a language id (four hex digits, like 0804)");
      return false;
    }
    if (translation.empty()) {
      AError = At(ASourceName, lineNo, "empty translation");
      return false;
    }
    TSourceBlock& b = ASource.Blocks.back();
    if (b.Find(id)) {
      AError = At(ASourceName, lineNo, "second " + id + " translation of \"" + b.Original + "\"");
      return false;
    }
    b.Translations.emplace_back(id, translation);
  }
  // Comments after the last block have no block to head, so they are kept as Trailing.
  ASource.Trailing = std::move(comments);
  return true;
}

// Blocks are checked in file order and ids in RequiredIds order, and the first gap found is
// reported at its block's "[" line.
bool CheckComplete(const TSource& ASource, const std::string& ASourceName, std::string& AError) {
  for (const TSourceBlock& b : ASource.Blocks)
    for (const char* id : RequiredIds)
      if (!b.Find(id)) {
        AError = At(ASourceName, b.Line, "\"" + b.Original + "\" has no " + id + " translation");
        return false;
      }
  return true;
}

// Both tables are cleared first, so ALang ends up holding only this source. The ids run English,
// then the required ones, then the others in the order first met. A block with no 0409 entry puts
// its original into the English table: [Open] with only 0804=x gives 0409 "Open"→"Open", 0804
// "Open"→"x", and no 0404 entry.
void BuildLanguage(const TSource& ASource, vg::TvgLang& ALang) {
  ALang.Original.Clear();
  ALang.Resources.Clear();
  std::vector<std::string> ids{EnglishId};
  for (const char* id : RequiredIds) ids.emplace_back(id);
  for (const TSourceBlock& b : ASource.Blocks)
    for (const auto& [id, text] : b.Translations)
      if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
  for (const TSourceBlock& b : ASource.Blocks) ALang.Original.Add(b.Original);
  for (const std::string& id : ids) {
    vg::TvgSortedStrings& table = ALang.Resources.AddLang(id);
    for (const TSourceBlock& b : ASource.Blocks) {
      const std::string* text = b.Find(id);
      if (text)
        table.SetValue(b.Original, *text);
      else if (id == EnglishId)
        table.SetValue(b.Original, b.Original);
    }
  }
}

// Writes the same layout ParseSource reads, with translations in stored order and every line
// ending in "\n".
std::string WriteSource(const TSource& ASource) {
  std::string out;
  for (const TSourceBlock& b : ASource.Blocks) {
    for (const std::string& c : b.Comments) out += c + "\n";
    out += "[" + b.Original + "]\n";
    for (const auto& [id, text] : b.Translations) out += id + "=" + text + "\n";
  }
  for (const std::string& c : ASource.Trailing) out += c + "\n";
  return out;
}

bool SourceFromLanguage(const vg::TvgLang& ALang, const TSource* ATemplate, TSource& AResult, std::string& AError,
                        bool AAnyOrder) {
  AResult = TSource{};
  const std::vector<std::string> expected{EnglishId, RequiredIds[0], RequiredIds[1]};
  // With AAnyOrder the order check is skipped, but the duplicate and id checks below still run.
  for (size_t i = 0; i < expected.size() && !AAnyOrder; ++i) {
    if (i >= ALang.Resources.Count() || ALang.Resources.Name(i) != expected[i]) {
      std::string found;
      for (size_t k = 0; k < ALang.Resources.Count(); ++k) found += (k ? ", " : "") + ALang.Resources.Name(k);
      AError = "the languages must start with 0409, 0804, 0404 in this order (the programs store the language as an "
               "index); the file has: " +
               (found.empty() ? std::string("none") : found);
      return false;
    }
  }
  std::set<std::string> ids;
  for (size_t k = 0; k < ALang.Resources.Count(); ++k) {
    const std::string& id = ALang.Resources.Name(k);
    if (!ids.insert(id).second) {
      AError = "language " + id + " is in the file twice";
      return false;
    }
    if (!IsLanguageId(id)) {
      AError = "\"" + id + "\" is not a language id (four hex digits, like 0804)";
      return false;
    }
  }

  // An empty value counts as no translation. An English text equal to its original is left out, so
  // converting a built language back adds no redundant 0409 lines.
  auto makeBlock = [&](const std::string& AOriginal) {
    TSourceBlock b;
    b.Original = AOriginal;
    for (size_t k = 0; k < ALang.Resources.Count(); ++k) {
      const std::string& id = ALang.Resources.Name(k);
      const std::string text = ALang.Resources.Table(k).Value(AOriginal);
      if (text.empty()) continue;
      if (id == EnglishId && text == AOriginal) continue;
      b.Translations.emplace_back(id, text);
    }
    return b;
  };

  std::set<std::string> placed;
  if (ATemplate) {
    std::vector<std::string> dropped;
    // Template blocks keep their order. A block missing from the file passes its comments on to
    // the next kept block, so a section heading written above a dropped text stays.
    for (const TSourceBlock& t : ATemplate->Blocks) {
      if (!ALang.Original.Contains(t.Original)) {
        // Its comments may head a section: they stay, with the next block that stays.
        dropped.insert(dropped.end(), t.Comments.begin(), t.Comments.end());
        continue;
      }
      TSourceBlock b = makeBlock(t.Original);
      b.Comments = std::move(dropped);
      dropped.clear();
      b.Comments.insert(b.Comments.end(), t.Comments.begin(), t.Comments.end());
      b.Line = t.Line;
      placed.insert(t.Original);
      AResult.Blocks.push_back(std::move(b));
    }
    // Comments of dropped blocks at the end come before the template's own trailing comments.
    AResult.Trailing = std::move(dropped);
    AResult.Trailing.insert(AResult.Trailing.end(), ATemplate->Trailing.begin(), ATemplate->Trailing.end());
  }
  // Originals not taken from the template follow in the order of ALang.Original.Lines(). The first
  // one takes the trailing comments, a blank line if they do not end in one, and then the heading.
  // Each later block is preceded by one blank line, except the very first block of a source built
  // without a template.
  bool headed = false;
  for (const std::string& original : ALang.Original.Lines()) {
    if (placed.count(original)) continue;
    // Only new originals need this check, because the template's originals were parsed and cannot
    // contain "=".
    if (original.find('=') != std::string::npos) {
      AError = "the original text \"" + original + "\" contains \"=\", which the file's tables cannot hold";
      return false;
    }
    TSourceBlock b = makeBlock(original);
    if (!headed && ATemplate) {
      b.Comments = AResult.Trailing;
      AResult.Trailing.clear();
      if (b.Comments.empty() || !b.Comments.back().empty()) b.Comments.emplace_back();
      b.Comments.emplace_back(NewTextsHeading);
      headed = true;
    } else if (!AResult.Blocks.empty()) {
      b.Comments.emplace_back();
    }
    AResult.Blocks.push_back(std::move(b));
  }
  return true;
}

// Reports every gap, not just the first, one entry per missing id, as in "Open (0404)".
std::vector<std::string> Untranslated(const TSource& ASource) {
  std::vector<std::string> missing;
  for (const TSourceBlock& b : ASource.Blocks)
    for (const char* id : RequiredIds)
      if (!b.Find(id)) missing.push_back(b.Original + " (" + id + ")");
  return missing;
}

}  // namespace kovra::translation
