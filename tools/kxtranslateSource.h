#pragma once
// The readable translation source (data/translations.txt) and its way to and from the language
// file. One block per original English text:
//   [Original text]
//   0804=Simplified Chinese
//   0404=Traditional Chinese
// Lines starting with "#" and blank lines are comments; the text between the first "[" and the
// last "]" is the original, blanks included. "0409=" may give an English text other than the
// original; other language ids add languages after the three. Comments are kept with the block
// that follows them, so writing a source back keeps its sections and notes.
#include <string>
#include <utility>
#include <vector>

#include "platform/vg/vgLang.h"

namespace kovra::translation {

// The languages every program build carries, in the order the programs index them.
inline constexpr const char* EnglishId = "0409";
inline constexpr const char* RequiredIds[] = {"0804", "0404"};

struct TSourceBlock {
  std::vector<std::string> Comments;  // comment and blank lines before the block, as written
  std::string Original;
  int Line = 0;  // of the "[" line; 0 for a block that came from a language file
  std::vector<std::pair<std::string, std::string>> Translations;  // language id, text; in order

  const std::string* Find(const std::string& ALangId) const;
  void Set(const std::string& ALangId, const std::string& AText);
};

struct TSource {
  std::vector<TSourceBlock> Blocks;
  std::vector<std::string> Trailing;  // comment lines after the last block
  int IndexOf(const std::string& AOriginal) const;
};

// Reads a source; false with a message naming the line when it is malformed (a second block
// of one text, an "=" in an original, an empty translation, a language id that is not four hex
// digits).
bool ParseSource(const std::string& AText, const std::string& ASourceName, TSource& ASource, std::string& AError);
// Every block has the required translations; false names the first that lacks one.
bool CheckComplete(const TSource& ASource, const std::string& ASourceName, std::string& AError);
// The language file's content: every original, English ("0409", the original unless the block
// says otherwise), the required languages, then any other language in the order first met.
void BuildLanguage(const TSource& ASource, vg::TvgLang& ALang);
std::string WriteSource(const TSource& ASource);

// The source of a language file: its originals with every language's translation. Blocks the
// template (the current source) has keep their place and comments; originals new to it follow
// at the end, sorted, under a heading; blocks whose original the file no longer has are
// dropped. An English translation equal to the original is not written. False when the file's
// first languages are not English and the required ones in their order (the programs store the
// language as an index, so a source cannot say otherwise), unless AAnyOrder (a listing of
// texts, not a source to build from).
bool SourceFromLanguage(const vg::TvgLang& ALang, const TSource* ATemplate, TSource& AResult, std::string& AError,
                        bool AAnyOrder = false);

// Originals that lack one of the required translations, "text (0804)" each.
std::vector<std::string> Untranslated(const TSource& ASource);

}  // namespace kovra::translation
