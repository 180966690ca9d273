#include "platform/vg/vgCanvas.h"

#include <algorithm>
#include <cmath>

namespace vg {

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
      std::string line;
      size_t pos = 0;
      while (pos <= para.size()) {
        size_t blank = para.find(' ', pos);
        std::string word = para.substr(pos, blank == std::string::npos ? std::string::npos : blank - pos);
        std::string candidate = line.empty() ? word : line + " " + word;
        if (!line.empty() && AWidthOf(candidate) > AMaxWidth) {
          lines.push_back(line);
          line = word;
        } else {
          line = candidate;
        }
        if (blank == std::string::npos) break;
        pos = blank + 1;
      }
      lines.push_back(line);
    }
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return lines;
}

namespace {
size_t CodePoints(const std::string& S) {
  size_t n = 0;
  for (unsigned char c : S)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}
}  // namespace

TvgSize TvgNullCanvas::MeasureText(const std::string& AText, const TvgFont& AFont, float AMaxWidth, bool AWordWrap) {
  float em = AFont.Size * (AFont.Style == vgFontBold || AFont.Style == vgFontBoldItalic ? 0.65f : 0.6f);
  auto widthOf = [em](const std::string& S) { return em * static_cast<float>(CodePoints(S)); };
  auto lines = WrapText(AText, AMaxWidth, AWordWrap, widthOf);
  float w = 0;
  for (auto& l : lines) w = std::max(w, widthOf(l));
  return {w, AFont.Size * 1.25f * static_cast<float>(lines.size())};
}

}  // namespace vg
