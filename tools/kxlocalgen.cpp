// Builds the language file kx.local from the readable translation table (translations.txt).
//
//   kxlocalgen SOURCE OUTPUT
//
// The source holds one block per original English text:
//   [Original text]
//   0804=Simplified Chinese translation
//   0404=Traditional Chinese translation
// Lines starting with "#" and blank lines are ignored; the text between the first "[" and the
// last "]" is the original, blanks included. The file gets English ("0409", every text as
// itself), then "0804" and "0404", in that order: the programs store the language as an index.
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/vg/vgLang.h"

namespace {

const char* const kLanguages[] = {"0804", "0404"};

struct TBlock {
  std::string Original;
  int Line = 0;
  std::map<std::string, std::string> Translations;
};

int Fail(const std::string& ASource, int ALine, const std::string& AWhy) {
  std::fprintf(stderr, "%s:%d: %s\n", ASource.c_str(), ALine, AWhy.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: kxlocalgen SOURCE OUTPUT\n");
    return 2;
  }
  const std::string source = argv[1];
  const std::string output = argv[2];
  std::ifstream in(source, std::ios::binary);
  if (!in) return Fail(source, 0, "cannot be read");
  std::stringstream all;
  all << in.rdbuf();
  std::string text = all.str();
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);

  std::vector<TBlock> blocks;
  std::map<std::string, int> seen;
  std::istringstream lines(text);
  std::string line;
  int lineNo = 0;
  while (std::getline(lines, line)) {
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      const size_t close = line.rfind(']');
      if (close == std::string::npos || close + 1 != line.size()) return Fail(source, lineNo, "\"[\" without a closing \"]\"");
      TBlock b;
      b.Original = line.substr(1, close - 1);
      b.Line = lineNo;
      if (b.Original.empty()) return Fail(source, lineNo, "empty original text");
      // The file's tables use the first "=" to split key from translation.
      if (b.Original.find('=') != std::string::npos) return Fail(source, lineNo, "an original text cannot contain \"=\"");
      if (!seen.emplace(b.Original, lineNo).second)
        return Fail(source, lineNo, "\"" + b.Original + "\" is listed twice (first at line " +
                                        std::to_string(seen[b.Original]) + ")");
      blocks.push_back(std::move(b));
      continue;
    }
    if (blocks.empty()) return Fail(source, lineNo, "translation before the first [original text]");
    const size_t eq = line.find('=');
    if (eq == std::string::npos) return Fail(source, lineNo, "expected LANGID=translation");
    const std::string id = line.substr(0, eq);
    const std::string translation = line.substr(eq + 1);
    bool known = false;
    for (const char* l : kLanguages) known = known || id == l;
    if (!known) return Fail(source, lineNo, "unknown language id \"" + id + "\"");
    if (translation.empty()) return Fail(source, lineNo, "empty translation");
    if (!blocks.back().Translations.emplace(id, translation).second)
      return Fail(source, lineNo, "second " + id + " translation of \"" + blocks.back().Original + "\"");
  }
  for (const TBlock& b : blocks)
    for (const char* l : kLanguages)
      if (!b.Translations.count(l))
        return Fail(source, b.Line, "\"" + b.Original + "\" has no " + std::string(l) + " translation");

  vg::TvgLang lang;
  for (const TBlock& b : blocks) lang.Original.Add(b.Original);
  vg::TvgSortedStrings& english = lang.Resources.AddLang("0409");
  for (const TBlock& b : blocks) english.SetValue(b.Original, b.Original);
  for (const char* l : kLanguages) {
    vg::TvgSortedStrings& table = lang.Resources.AddLang(l);
    for (const TBlock& b : blocks) table.SetValue(b.Original, b.Translations.at(l));
  }
  if (!lang.SaveToFile(output)) return Fail(output, 0, "cannot be written");
  std::printf("kxlocalgen: %zu texts in 3 languages -> %s\n", blocks.size(), output.c_str());
  return 0;
}
