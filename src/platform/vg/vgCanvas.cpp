#include "platform/vg/vgCanvas.h"

#include <algorithm>
#include <cmath>

#include "platform/os/Text.h"

namespace vg {

namespace {
// Ideographs, kana, hangul and full-width forms: a line may break before and after each of
// them, as in the system's own layout of East Asian text.
bool BreaksAround(char32_t C) {
  return (C >= 0x2E80 && C <= 0x9FFF) || (C >= 0xAC00 && C <= 0xD7AF) || (C >= 0xF900 && C <= 0xFAFF) ||
         (C >= 0xFE30 && C <= 0xFE4F) || (C >= 0xFF00 && C <= 0xFFEF);
}

// The code point that starts at APos and the length of its encoding (a stray byte is one).
char32_t DecodeAt(const std::string& S, size_t APos, size_t& ALength) {
  const auto c = static_cast<unsigned char>(S[APos]);
  ALength = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
  if (APos + ALength > S.size()) ALength = 1;
  if (ALength == 1) return c;
  char32_t cp = c & (0x7F >> ALength);
  for (size_t i = 1; i < ALength; ++i) cp = cp << 6 | (static_cast<unsigned char>(S[APos + i]) & 0x3F);
  return cp;
}

// A piece a line may not be broken inside, and the blanks before it.
struct TPiece {
  std::string Blanks;
  std::string Text;
};

std::vector<TPiece> Pieces(const std::string& APara) {
  std::vector<TPiece> pieces;
  std::string blanks;
  bool inWord = false;
  for (size_t pos = 0; pos < APara.size();) {
    size_t length = 1;
    const char32_t c = DecodeAt(APara, pos, length);
    const std::string unit = APara.substr(pos, length);
    pos += length;
    if (c == ' ') {
      blanks += unit;
      inWord = false;
    } else if (BreaksAround(c)) {
      pieces.push_back({std::move(blanks), unit});
      blanks.clear();
      inWord = false;
    } else if (inWord) {
      pieces.back().Text += unit;
    } else {
      pieces.push_back({std::move(blanks), unit});
      blanks.clear();
      inWord = true;
    }
  }
  if (!blanks.empty()) pieces.push_back({std::move(blanks), {}});
  return pieces;
}
}  // namespace

std::vector<std::string> WrapText(const std::string& AText, float AMaxWidth, bool AWordWrap,
                                  const std::function<float(const std::string&)>& AWidthOf) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (true) {
    size_t nl = AText.find('\n', start);
    std::string para = AText.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    if (!para.empty() && para.back() == '\r') para.pop_back();
    if (!AWordWrap || AMaxWidth <= 0) {
      lines.push_back(para);
    } else {
      // Words go whole onto a line while they fit; a line broken before a piece drops the
      // blanks there.
      std::string line;
      for (TPiece& piece : Pieces(para)) {
        std::string candidate = line + piece.Blanks + piece.Text;
        if (!line.empty() && !piece.Text.empty() && AWidthOf(candidate) > AMaxWidth) {
          lines.push_back(line);
          line = piece.Text;
        } else {
          line = std::move(candidate);
        }
      }
      lines.push_back(line);
    }
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return lines;
}

TvgSize TvgNullCanvas::MeasureText(const std::string& AText, const TvgFont& AFont, float AMaxWidth, bool AWordWrap) {
  float em = AFont.Size * (AFont.Style == vgFontBold || AFont.Style == vgFontBoldItalic ? 0.65f : 0.6f);
  auto widthOf = [em](const std::string& S) { return em * static_cast<float>(os::CodePointCount(S)); };
  auto lines = WrapText(AText, AMaxWidth, AWordWrap, widthOf);
  float w = 0;
  for (auto& l : lines) w = std::max(w, widthOf(l));
  return {w, AFont.Size * 1.25f * static_cast<float>(lines.size())};
}

}  // namespace vg
