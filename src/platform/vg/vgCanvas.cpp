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

void TvgTestCanvas::PushClip(const TvgRect& ARect) {
  FClips.push_back(FClips.empty() ? ARect : FClips.back().Intersect(ARect));
}

void TvgTestCanvas::PopClip() {
  if (!FClips.empty()) FClips.pop_back();
}

bool TvgTestCanvas::Clipped(const TvgRect& ARect) const { return !FClips.empty() && !FClips.back().Intersects(ARect); }

void TvgTestCanvas::ClearRect(const TvgRect& ARect) { Ops.push_back({"clear", ARect, {}, 0, 1}); }

void TvgTestCanvas::FillRect(const TvgRect& ARect, float, float, const TvgBrush& ABrush, float AOpacity) {
  if (Clipped(ARect) || !ABrush.Visible()) return;
  Ops.push_back({"fill", ARect, {}, ABrush.Color, AOpacity});
}

void TvgTestCanvas::DrawRect(const TvgRect& ARect, float, float, const TvgBrush& AStroke, float AThickness,
                             float AOpacity) {
  if (Clipped(ARect) || !AStroke.Visible() || AThickness <= 0) return;
  Ops.push_back({"stroke", ARect, {}, AStroke.Color, AOpacity});
}

void TvgTestCanvas::FillPolygon(const std::vector<TvgPoint>& APoints, const TvgBrush& ABrush, float AOpacity) {
  if (APoints.empty()) return;
  TvgRect r{APoints[0].X, APoints[0].Y, APoints[0].X, APoints[0].Y};
  for (auto p : APoints) r = {std::min(r.Left, p.X), std::min(r.Top, p.Y), std::max(r.Right, p.X), std::max(r.Bottom, p.Y)};
  if (Clipped(r) || !ABrush.Visible()) return;
  Ops.push_back({"polygon", r, {}, ABrush.Color, AOpacity});
}

void TvgTestCanvas::DrawBitmap(const TvgBitmap& ABitmap, const TvgRect&, const TvgRect& ADest, float AOpacity) {
  if (Clipped(ADest) || ABitmap.IsEmpty()) return;
  Ops.push_back({"bitmap", ADest, {}, 0, AOpacity});
}

TvgSize TvgTestCanvas::MeasureText(const std::string& AText, const TvgFont& AFont, float AMaxWidth, bool AWordWrap) {
  float em = AFont.Size * (AFont.Style == vgFontBold || AFont.Style == vgFontBoldItalic ? 0.65f : 0.6f);
  auto widthOf = [em](const std::string& S) { return em * static_cast<float>(CodePoints(S)); };
  auto lines = WrapText(AText, AMaxWidth, AWordWrap, widthOf);
  float w = 0;
  for (auto& l : lines) w = std::max(w, widthOf(l));
  return {w, AFont.Size * 1.25f * static_cast<float>(lines.size())};
}

void TvgTestCanvas::FillText(const TvgRect& ARect, const std::string& AText, const TvgFont&, const TvgBrush& ABrush,
                             TvgTextAlign, TvgTextAlign, bool, float AOpacity) {
  if (Clipped(ARect) || AText.empty()) return;
  Ops.push_back({"text", ARect, AText, ABrush.Color, AOpacity});
}

std::vector<std::string> TvgTestCanvas::Texts() const {
  std::vector<std::string> r;
  for (auto& op : Ops)
    if (op.Kind == "text") r.push_back(op.Text);
  return r;
}

size_t TvgTestCanvas::CountIn(const TvgRect& R) const {
  return static_cast<size_t>(std::count_if(Ops.begin(), Ops.end(), [&](const TOp& op) {
    return op.Kind != "clear" && (op.Rect.Intersects(R) || (op.Rect.IsEmpty() && R.Contains({op.Rect.Left, op.Rect.Top})));
  }));
}

}  // namespace vg
