// Builds the language file kx.local from the readable translation table (translations.txt),
// and brings a kx.local saved by the translator's tool back into that table.
//
//   kxlocalgen SOURCE OUTPUT             translations.txt -> kx.local
//   kxlocalgen --reverse KXLOCAL SOURCE  kx.local -> translations.txt (rewritten in place)
//
// The source holds one block per original English text:
//   [Original text]
//   0804=Simplified Chinese translation
//   0404=Traditional Chinese translation
// Lines starting with "#" and blank lines are comments; the text between the first "[" and the
// last "]" is the original, blanks included. The file gets English ("0409", every text as
// itself unless a "0409=" line says otherwise), then "0804" and "0404", in that order (the
// programs store the language as an index), then any other language the source names.
//
// Going back keeps the source's sections, comments and block order; texts new to it are
// appended under a heading, texts the file no longer has are dropped. Generating kx.local
// from the result gives the file that was brought back, byte for byte.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "kxtranslateSource.h"
#include "platform/os/Files.h"

namespace {

using namespace kovra::translation;

bool ReadAll(const std::string& APath, std::string& AText) {
  std::ifstream in(APath, std::ios::binary);
  if (!in) return false;
  std::stringstream all;
  all << in.rdbuf();
  AText = all.str();
  return true;
}

int Fail(const std::string& AWhy) {
  std::fprintf(stderr, "kxlocalgen: %s\n", AWhy.c_str());
  return 1;
}

int Generate(const std::string& ASource, const std::string& AOutput) {
  std::string text, error;
  if (!ReadAll(ASource, text)) return Fail(ASource + ": cannot be read");
  TSource source;
  if (!ParseSource(text, ASource, source, error) || !CheckComplete(source, ASource, error)) return Fail(error);
  vg::TvgLang lang;
  BuildLanguage(source, lang);
  if (!lang.SaveToFile(AOutput)) return Fail(AOutput + ": cannot be written");
  std::printf("kxlocalgen: %zu texts in %zu languages -> %s\n", source.Blocks.size(), lang.Resources.Count(),
              AOutput.c_str());
  return 0;
}

int Reverse(const std::string& AKxLocal, const std::string& ASource) {
  std::string error;
  vg::TvgLang lang;
  if (!os::FileExists(AKxLocal)) return Fail(AKxLocal + ": no such file");
  if (!lang.LoadFromFile(AKxLocal)) return Fail(AKxLocal + ": not a whole language file (see the debug output)");
  TSource current;
  bool haveTemplate = false;
  std::string text;
  if (ReadAll(ASource, text)) {
    if (!ParseSource(text, ASource, current, error)) return Fail(error);
    haveTemplate = true;
  }
  TSource result;
  if (!SourceFromLanguage(lang, haveTemplate ? &current : nullptr, result, error)) return Fail(AKxLocal + ": " + error);
  std::ofstream out(ASource, std::ios::binary | std::ios::trunc);
  if (!out) return Fail(ASource + ": cannot be written");
  out << WriteSource(result);
  out.close();
  if (!out) return Fail(ASource + ": cannot be written");
  std::printf("kxlocalgen: %zu texts in %zu languages -> %s\n", result.Blocks.size(), lang.Resources.Count(),
              ASource.c_str());
  const auto missing = Untranslated(result);
  for (const std::string& m : missing) std::fprintf(stderr, "kxlocalgen: untranslated: %s\n", m.c_str());
  if (!missing.empty())
    std::fprintf(stderr, "kxlocalgen: %zu translations are missing; the build needs them before it makes kx.local\n",
                 missing.size());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--reverse") return Reverse(argv[2], argv[3]);
  if (argc == 3 && argv[1][0] != '-') return Generate(argv[1], argv[2]);
  std::fprintf(stderr,
               "usage: kxlocalgen SOURCE OUTPUT\n"
               "       kxlocalgen --reverse KXLOCAL SOURCE\n");
  return 2;
}
