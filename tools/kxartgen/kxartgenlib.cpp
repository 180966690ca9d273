/*
 * Turns the text descriptions into pointer images and then into file bytes, with no outside
 * library. ParseShapes reads named outlines, flattening curves into point lists. ParsePointer
 * picks one of them by name, reads the colours and sizes around it and checks that the drawing
 * fits the 32-unit grid. Render samples the placed outline per pixel, supersampling only near
 * edges, and lays an offset, blurred copy of its own coverage beneath it as a shadow. EncodePng
 * and EncodeCur wrap the straight-alpha RGBA result; the PNG goes through a single-block,
 * fixed-code deflate and the CRC and Adler checksums written here.
 */
#include "kxartgenlib.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <sstream>

namespace kovra::art {

namespace {

// Pixels per unit come from dividing a size by it, so a 48-px image uses 1.5 pixels per unit; tips
// must lie below it and the stroked drawing inside it.
constexpr float kGrid = 32;  // units across the 32-px cursor

// Every parse error comes out as "FILE:LINE: why" in an EArtError; being noreturn, callers carry
// on after it as though the check had passed.
[[noreturn]] void Fail(const std::string& AFile, int ALine, const std::string& AWhy) {
  throw EArtError(AFile + ":" + std::to_string(ALine) + ": " + AWhy);
}

// A line's words; a line starting with "#" is a comment, and so is whatever follows a lone "#".
std::vector<std::string> Words(const std::string& ALine) {
  std::vector<std::string> words;
  std::istringstream in(ALine);
  for (std::string w; in >> w;) {
    // A "#" glued to a later word stays a word, so colours survive: "fill #112233 # dark" yields
    // "fill" and "#112233", while a line starting "#fill" yields nothing.
    if (w == "#" || (words.empty() && w[0] == '#')) break;
    words.push_back(w);
  }
  return words;
}

bool ToFloat(const std::string& AText, float& AValue) {
  if (AText.empty()) return false;
  char* end = nullptr;
  const float v = std::strtof(AText.c_str(), &end);
  // The whole text must be the number and it must be finite: "1.5" passes, "1.5x", "inf" and "nan"
  // fail, and AValue is left untouched on failure.
  if (end != AText.c_str() + AText.size() || !std::isfinite(v)) return false;
  AValue = v;
  return true;
}

}  // namespace

bool ParseColor(const std::string& AText, TColor& AColor) {
  // Only "#RRGGBB" or "#AARRGGBB" pass, hex digits in either case; AColor is written only on
  // success.
  if ((AText.size() != 7 && AText.size() != 9) || AText[0] != '#') return false;
  uint32_t v = 0;
  for (size_t i = 1; i < AText.size(); ++i) {
    const char c = AText[i];
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return false;
    v = v << 4 | static_cast<uint32_t>(d);
  }
  // The short form is opaque: "#FF8000" makes v 0xFFFF8000, so R 1, G 128/255, B 0 and A 1.
  if (AText.size() == 7) v |= 0xFF000000u;
  AColor = {((v >> 16) & 0xFF) / 255.0f, ((v >> 8) & 0xFF) / 255.0f, (v & 0xFF) / 255.0f, (v >> 24) / 255.0f};
  return true;
}

// ---- Outlines -------------------------------------------------------------------------------

TOutline ParsePath(const std::string& AText) {
  // Tokens need whitespace between them, so "M0,0" is one unknown command. M opens a contour, L
  // adds a point, Q and C flatten a curve from the contour's last point, and Z is only checked.
  // Example: "M 0 0 L 10 0 L 0 10 Z" is one three-point contour; the closing edge is added later
  // by TShapeSampler.
  std::istringstream in(AText);
  std::vector<std::string> tokens;
  for (std::string t; in >> t;) tokens.push_back(t);
  TOutline outline;
  size_t i = 0;
  // Reads the next token as a number and advances; running out or a non-number throws without a
  // file and line, which ParseShapes adds.
  auto number = [&]() {
    float v;
    if (i >= tokens.size() || !ToFloat(tokens[i], v))
      throw EArtError(i < tokens.size() ? "\"" + tokens[i] + "\" is not a number" : "a command lacks its numbers");
    ++i;
    return v;
  };
  // L, Q, C and Z extend the last contour, so any of them before the first M throws.
  auto current = [&]() -> std::vector<TPoint>& {
    if (outline.empty()) throw EArtError("a path must start with M");
    return outline.back();
  };
  while (i < tokens.size()) {
    const std::string cmd = tokens[i++];
    if (cmd == "M") {
      // Separate declarators run in order, so x is read before y.
      const float x = number(), y = number();
      outline.push_back({{x, y}});
    } else if (cmd == "L") {
      const float x = number(), y = number();
      current().push_back({x, y});
    } else if (cmd == "Q" || cmd == "C") {
      auto& contour = current();
      const TPoint p0 = contour.back();
      std::array<TPoint, 3> c{};
      const int n = cmd == "Q" ? 2 : 3;
      // Braced lists evaluate left to right, so each point takes X then Y; Q reads a control point
      // and an end point, C two control points and an end point.
      for (int k = 0; k < n; ++k) c[static_cast<size_t>(k)] = {number(), number()};
      // Short enough lines that no facet shows even at four times the grid.
      constexpr int kSteps = 24;
      // t runs from 1/24 up to 1 and never takes 0, so the start point already in the contour is
      // not repeated, and t = 1 lands exactly on the end point; each curve adds 24 points.
      for (int s = 1; s <= kSteps; ++s) {
        const float t = static_cast<float>(s) / kSteps, u = 1 - t;
        TPoint p;
        if (n == 2) {
          p = {u * u * p0.X + 2 * u * t * c[0].X + t * t * c[1].X, u * u * p0.Y + 2 * u * t * c[0].Y + t * t * c[1].Y};
        } else {
          p = {u * u * u * p0.X + 3 * u * u * t * c[0].X + 3 * u * t * t * c[1].X + t * t * t * c[2].X,
               u * u * u * p0.Y + 3 * u * u * t * c[0].Y + 3 * u * t * t * c[1].Y + t * t * t * c[2].Y};
        }
        contour.push_back(p);
      }
    } else if (cmd == "Z") {
      current();  // closing is implied; Z only has to follow a contour
    } else {
      throw EArtError("unknown path command \"" + cmd + "\"");
    }
  }
  // Checked after all commands, so "M x y L x y" on its own fails here, and an empty text fails at
  // the next check.
  for (const auto& contour : outline)
    if (contour.size() < 3) throw EArtError("a contour needs at least three points");
  if (outline.empty()) throw EArtError("an empty path");
  return outline;
}

// Lines between "shape NAME" and "end" are joined with spaces into one path, so a path may span
// lines and comments inside it are dropped. Names must be unique, a path error is reported at its
// shape's opening line, and any other line outside a block fails.
std::map<std::string, TOutline> ParseShapes(const std::string& AText, const std::string& AFileName) {
  std::map<std::string, TOutline> shapes;
  std::istringstream in(AText);
  std::string line, name, path;
  int lineNo = 0, start = 0;
  bool open = false;
  while (std::getline(in, line)) {
    ++lineNo;
    const auto words = Words(line);
    if (words.empty()) continue;
    if (words[0] == "shape") {
      if (open) Fail(AFileName, lineNo, "shape \"" + name + "\" lacks its \"end\"");
      if (words.size() != 2) Fail(AFileName, lineNo, "expected: shape NAME");
      name = words[1];
      if (shapes.count(name)) Fail(AFileName, lineNo, "shape \"" + name + "\" is defined twice");
      open = true;
      start = lineNo;
      path.clear();
    } else if (words[0] == "end") {
      if (!open) Fail(AFileName, lineNo, "\"end\" without a shape");
      try {
        shapes[name] = ParsePath(path);
      } catch (const EArtError& e) {
        Fail(AFileName, start, "shape \"" + name + "\": " + e.what());
      }
      open = false;
    } else if (open) {
      for (const auto& w : words) path += w + " ";
    } else {
      Fail(AFileName, lineNo, "expected: shape NAME");
    }
  }
  if (open) Fail(AFileName, start, "shape \"" + name + "\" lacks its \"end\"");
  return shapes;
}

// ---- Pointer descriptions -------------------------------------------------------------------

namespace {

struct TBox {
  // Starts inverted so the first Add sets all four sides; a box given no points stays inverted,
  // with Left above Right.
  float Left = 1e9f, Top = 1e9f, Right = -1e9f, Bottom = -1e9f;
  void Add(float X, float Y) {
    Left = std::min(Left, X), Top = std::min(Top, Y), Right = std::max(Right, X), Bottom = std::max(Bottom, Y);
  }
};

// The outline placed: scaled, mirrored and moved so that its (0, 0) is at AOrigin, in pixels of
// APixelsPerUnit.
TOutline Place(const TPointer& P, float APixelsPerUnit, TPoint AOrigin) {
  // Each point is mirrored about X = 0 first, then scaled by Scale times APixelsPerUnit, then
  // moved. Example: (2, 3) with Scale 1.5, 1.5 pixels per unit, mirrored, at origin (10, 4): k is
  // 2.25, giving (5.5, 10.75).
  TOutline out = P.Outline;
  const float k = P.Scale * APixelsPerUnit;
  for (auto& contour : out)
    for (auto& p : contour) p = {AOrigin.X + (P.Mirror ? -p.X : p.X) * k, AOrigin.Y + p.Y * k};
  return out;
}

TBox Bounds(const TOutline& AOutline) {
  TBox b;
  for (const auto& contour : AOutline)
    for (const auto& p : contour) b.Add(p.X, p.Y);
  return b;
}

}  // namespace

// Settings may come in any order and repeat, the last one winning; only "shape" is required, and
// unset fields keep the TPointer defaults. Each number is checked against its own range, then the
// placed drawing against the grid.
TPointer ParsePointer(const std::string& AText, const std::string& AFileName,
                      const std::map<std::string, TOutline>& AShapes) {
  TPointer p;
  std::istringstream in(AText);
  std::string line;
  int lineNo = 0;
  bool shape = false;
  auto color = [&](const std::string& AWord, TColor& AColor) {
    if (!ParseColor(AWord, AColor)) Fail(AFileName, lineNo, "\"" + AWord + "\" is not a colour (#RRGGBB or #AARRGGBB)");
  };
  auto number = [&](const std::string& AWord, float ALow, float AHigh) {
    float v;
    if (!ToFloat(AWord, v)) Fail(AFileName, lineNo, "\"" + AWord + "\" is not a number");
    if (v < ALow || v > AHigh) {
      std::ostringstream why;
      why << AWord << " is outside " << ALow << ".." << AHigh;
      Fail(AFileName, lineNo, why.str());
    }
    return v;
  };
  while (std::getline(in, line)) {
    ++lineNo;
    const auto w = Words(line);
    if (w.empty()) continue;
    const std::string& key = w[0];
    // Counts the arguments after the key: want(1, 2, ...) takes "fill #FFFFFF" or "fill #FFFFFF
    // #000000" but not three colours.
    auto want = [&](size_t ALow, size_t AHigh, const char* AUsage) {
      if (w.size() < ALow + 1 || w.size() > AHigh + 1) Fail(AFileName, lineNo, std::string("expected: ") + AUsage);
    };
    if (key == "shape") {
      want(1, 1, "shape NAME");
      const auto found = AShapes.find(w[1]);
      if (found == AShapes.end()) Fail(AFileName, lineNo, "no shape \"" + w[1] + "\"");
      p.Shape = w[1];
      p.Outline = found->second;
      shape = true;
    } else if (key == "scale") {
      want(1, 1, "scale FACTOR");
      p.Scale = number(w[1], 0.25f, 4);
    } else if (key == "tip") {
      want(2, 2, "tip X Y");
      // The tip stays just under the grid, so at any size its pixel lies inside the image.
      p.Tip = {number(w[1], 0, kGrid - 0.01f), number(w[2], 0, kGrid - 0.01f)};
    } else if (key == "mirror") {
      want(1, 1, "mirror yes|no");
      if (w[1] != "yes" && w[1] != "no") Fail(AFileName, lineNo, "expected: mirror yes|no");
      p.Mirror = w[1] == "yes";
    } else if (key == "fill") {
      want(1, 2, "fill COLOUR [BOTTOM-COLOUR]");
      color(w[1], p.FillTop);
      p.FillBottom = p.FillTop;
      if (w.size() == 3) color(w[2], p.FillBottom);
    } else if (key == "stroke") {
      want(2, 2, "stroke COLOUR WIDTH");
      color(w[1], p.Stroke);
      p.StrokeWidth = number(w[2], 0, 4);
    } else if (key == "inner") {
      want(2, 2, "inner COLOUR WIDTH");
      color(w[1], p.Inner);
      p.InnerWidth = number(w[2], 0, 4);
    } else if (key == "shadow") {
      want(4, 4, "shadow DX DY BLUR COLOUR");
      p.ShadowOffset = {number(w[1], -4, 4), number(w[2], -4, 4)};
      p.ShadowBlur = number(w[3], 0, 4);
      color(w[4], p.Shadow);
    } else {
      Fail(AFileName, lineNo, "unknown setting \"" + key + "\"");
    }
  }
  // lineNo is now the last line read, so this failure and the fit failure both point at the file's
  // end.
  if (!shape) Fail(AFileName, lineNo, "no \"shape\" line");
  // The drawing has to fit the cursor: a clipped pointer is a design slip, not a choice.
  TBox b = Bounds(Place(p, 1, p.Tip));
  const float edge = p.StrokeWidth / 2;
  if (b.Left - edge < 0 || b.Top - edge < 0 || b.Right + edge > kGrid || b.Bottom + edge > kGrid) {
    std::ostringstream why;
    why << "the pointer does not fit the " << kGrid << "-unit grid (it spans " << b.Left - edge << ".."
        << b.Right + edge << " x " << b.Top - edge << ".." << b.Bottom + edge << ")";
    Fail(AFileName, lineNo, why.str());
  }
  return p;
}

TPoint HotspotFor(const TPointer& APointer, int ASize) {
  // The tip in units is scaled by size/32, floored to a pixel and kept inside the image. Example:
  // tip (3.4, 2) at size 48 gives 5.1 and 3, so pixel (5, 3); at size 32 it gives (3, 2).
  const float k = ASize / kGrid;
  auto pixel = [&](float AUnits) {
    return static_cast<float>(std::clamp(static_cast<int>(std::floor(AUnits * k)), 0, ASize - 1));
  };
  return {pixel(APointer.Tip.X), pixel(APointer.Tip.Y)};
}

// ---- Drawing --------------------------------------------------------------------------------

namespace {

struct TPremul {
  float R = 0, G = 0, B = 0, A = 0;
};

TPremul Premul(const TColor& C) { return {C.R * C.A, C.G * C.A, C.B * C.A, C.A}; }

// Premultiplied "over": the bottom shows through by what the top leaves uncovered, so a fully
// transparent top returns the bottom unchanged.
TPremul Over(const TPremul& ATop, const TPremul& ABottom) {
  const float k = 1 - ATop.A;
  return {ATop.R + ABottom.R * k, ATop.G + ABottom.G * k, ATop.B + ABottom.B * k, ATop.A + ABottom.A * k};
}

struct TSegment {
  TPoint A, B;
};

class TShapeSampler {
 public:
  // Each contour is closed by an edge from its last point back to its first; zero-length edges are
  // dropped, which keeps Distance from dividing by zero.
  explicit TShapeSampler(const TOutline& AOutline) {
    for (const auto& contour : AOutline)
      for (size_t i = 0; i < contour.size(); ++i) {
        const TPoint a = contour[i], b = contour[(i + 1) % contour.size()];
        if (a.X != b.X || a.Y != b.Y) FSegments.push_back({a, b});
      }
  }
  // Non-zero winding.
  bool Inside(float X, float Y) const {
    // An upward edge passing the point's height with the point on its left adds one, and a
    // downward one with the point on its right takes one away, so overlapping contours that run
    // the same way stay filled.
    int winding = 0;
    for (const auto& s : FSegments) {
      if (s.A.Y <= Y) {
        if (s.B.Y > Y && Cross(s, X, Y) > 0) ++winding;
      } else if (s.B.Y <= Y && Cross(s, X, Y) < 0) {
        --winding;
      }
    }
    return winding != 0;
  }
  float Distance(float X, float Y) const {
    float best = 1e30f;
    for (const auto& s : FSegments) {
      const float dx = s.B.X - s.A.X, dy = s.B.Y - s.A.Y;
      // Projects the point onto each edge, clamped to its ends, keeps the smallest squared
      // distance and takes one square root at the end.
      const float t = std::clamp(((X - s.A.X) * dx + (Y - s.A.Y) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
      const float ex = X - (s.A.X + t * dx), ey = Y - (s.A.Y + t * dy);
      best = std::min(best, ex * ex + ey * ey);
    }
    return std::sqrt(best);
  }

 private:
  static float Cross(const TSegment& S, float X, float Y) {
    return (S.B.X - S.A.X) * (Y - S.A.Y) - (X - S.A.X) * (S.B.Y - S.A.Y);
  }
  std::vector<TSegment> FSegments;
};

// Blurs rows, then columns, with a normalised kernel of radius ceil(3 sigma), so sigma 1 gives 7
// taps; samples beyond the image are left out rather than repeated, so coverage fades near the
// borders. A sigma below 0.05 leaves the mask unchanged.
void GaussianBlur(std::vector<float>& AMask, int AW, int AH, float ASigma) {
  if (ASigma < 0.05f) return;
  const int r = static_cast<int>(std::ceil(ASigma * 3));
  std::vector<float> kernel(static_cast<size_t>(2 * r + 1));
  float sum = 0;
  for (int i = -r; i <= r; ++i) sum += kernel[static_cast<size_t>(i + r)] = std::exp(-0.5f * i * i / (ASigma * ASigma));
  for (auto& k : kernel) k /= sum;
  std::vector<float> tmp(AMask.size());
  for (int y = 0; y < AH; ++y)
    for (int x = 0; x < AW; ++x) {
      float v = 0;
      for (int i = -r; i <= r; ++i) {
        const int xx = x + i;
        if (xx >= 0 && xx < AW) v += kernel[static_cast<size_t>(i + r)] * AMask[static_cast<size_t>(y * AW + xx)];
      }
      tmp[static_cast<size_t>(y * AW + x)] = v;
    }
  for (int y = 0; y < AH; ++y)
    for (int x = 0; x < AW; ++x) {
      float v = 0;
      for (int i = -r; i <= r; ++i) {
        const int yy = y + i;
        if (yy >= 0 && yy < AH) v += kernel[static_cast<size_t>(i + r)] * tmp[static_cast<size_t>(yy * AW + x)];
      }
      AMask[static_cast<size_t>(y * AW + x)] = v;
    }
}

// A point within half the stroke width of any edge, inside or out, takes the stroke; otherwise
// outside is clear, and inside takes the vertical fill gradient, with the inner colour laid over
// it within InnerWidth of the stroke.
TImage Render(const TPointer& P, int ASize, float APixelsPerUnit, TPoint AOrigin) {
  const TOutline outline = Place(P, APixelsPerUnit, AOrigin);
  const TShapeSampler shape(outline);
  const TBox box = Bounds(outline);
  const float half = P.StrokeWidth * APixelsPerUnit / 2;
  const float inner = half + P.InnerWidth * APixelsPerUnit;
  const TPremul stroke = Premul(P.Stroke), innerColor = Premul(P.Inner);
  const bool hasInner = P.Inner.A > 0 && P.InnerWidth > 0;
  auto fillAt = [&](float Y) {
    // t runs from 0 at the outline's top to 1 at its bottom; the one-pixel floor avoids dividing
    // by zero on a flat outline, and colours are mixed before premultiplying.
    const float t = std::clamp((Y - box.Top) / std::max(box.Bottom - box.Top, 1.0f), 0.0f, 1.0f);
    const TColor& a = P.FillTop;
    const TColor& b = P.FillBottom;
    return Premul({a.R + (b.R - a.R) * t, a.G + (b.G - a.G) * t, a.B + (b.B - a.B) * t, a.A + (b.A - a.A) * t});
  };
  auto sample = [&](float X, float Y) -> TPremul {
    const float d = shape.Distance(X, Y);
    if (d <= half) return stroke;
    if (!shape.Inside(X, Y)) return {};
    const TPremul fill = fillAt(Y);
    return hasInner && d <= inner ? Over(innerColor, fill) : fill;
  };

  const int n = ASize;
  std::vector<TPremul> layer(static_cast<size_t>(n * n));
  constexpr int kSub = 8;  // 64 samples on an edge pixel
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const float cx = x + 0.5f, cy = y + 0.5f;
      // Pixels whose centre lies more than a pixel beyond the stroked box stay transparent without
      // sampling.
      if (cx < box.Left - half - 1 || cx > box.Right + half + 1 || cy < box.Top - half - 1 || cy > box.Bottom + half + 1)
        continue;
      // A pixel that no edge of the stroke or of the inner line crosses is all one thing (the
      // gradient aside): its centre stands for it.
      const float d = shape.Distance(cx, cy);
      const float reach = 0.75f;  // beyond half the pixel's diagonal
      // With a 1-px half stroke, a centre 3 px inside the outline takes one sample, while one 1.2
      // px inside, near the stroke's inner edge, takes all 64.
      if (d > reach && std::fabs(d - half) > reach && (!hasInner || std::fabs(d - inner) > reach)) {
        layer[static_cast<size_t>(y * n + x)] = sample(cx, cy);
        continue;
      }
      TPremul acc;
      for (int sy = 0; sy < kSub; ++sy)
        for (int sx = 0; sx < kSub; ++sx) {
          const TPremul s = sample(x + (sx + 0.5f) / kSub, y + (sy + 0.5f) / kSub);
          acc.R += s.R, acc.G += s.G, acc.B += s.B, acc.A += s.A;
        }
      constexpr float k = 1.0f / (kSub * kSub);
      layer[static_cast<size_t>(y * n + x)] = {acc.R * k, acc.G * k, acc.B * k, acc.A * k};
    }

  // out holds the shadow, or stays clear when the shadow colour has no alpha; the pointer is laid
  // over it below.
  std::vector<TPremul> out(layer.size());
  if (P.Shadow.A > 0) {
    // The shadow is the pointer's own coverage moved and softened; a fractional move is spread
    // over the neighbouring pixels.
    std::vector<float> mask(layer.size());
    const float ox = P.ShadowOffset.X * APixelsPerUnit, oy = P.ShadowOffset.Y * APixelsPerUnit;
    // Example: an offset of 1.5 px to the right gives ix 1 and fx 0.5, so each mask pixel takes
    // half the coverage from one pixel and half from two pixels to its left.
    const int ix = static_cast<int>(std::floor(ox)), iy = static_cast<int>(std::floor(oy));
    const float fx = ox - ix, fy = oy - iy;
    auto at = [&](int X, int Y) {
      return X < 0 || Y < 0 || X >= n || Y >= n ? 0.0f : layer[static_cast<size_t>(Y * n + X)].A;
    };
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) {
        const int sx = x - ix, sy = y - iy;
        mask[static_cast<size_t>(y * n + x)] = at(sx, sy) * (1 - fx) * (1 - fy) + at(sx - 1, sy) * fx * (1 - fy) +
                                               at(sx, sy - 1) * (1 - fx) * fy + at(sx - 1, sy - 1) * fx * fy;
      }
    GaussianBlur(mask, n, n, P.ShadowBlur * APixelsPerUnit);
    const TPremul shadow = Premul(P.Shadow);
    for (size_t i = 0; i < out.size(); ++i) {
      const float m = std::clamp(mask[i], 0.0f, 1.0f);
      out[i] = {shadow.R * m, shadow.G * m, shadow.B * m, shadow.A * m};
    }
  }
  TImage image(n, n);
  for (size_t i = 0; i < out.size(); ++i) {
    // Stored as straight alpha, the colour divided by coverage; a pixel whose alpha rounds to zero
    // is written all zero, so no colour hides behind it.
    const TPremul c = Over(layer[i], out[i]);
    auto level = [](float V) { return static_cast<uint8_t>(std::lround(std::clamp(V, 0.0f, 1.0f) * 255)); };
    const uint8_t a = level(c.A);
    uint8_t* px = &image.RGBA[i * 4];
    if (a == 0) {
      px[0] = px[1] = px[2] = px[3] = 0;
    } else {
      px[0] = level(c.R / c.A), px[1] = level(c.G / c.A), px[2] = level(c.B / c.A), px[3] = a;
    }
  }
  return image;
}

}  // namespace

TImage RenderCursor(const TPointer& APointer, int ASize) {
  // k matches HotspotFor's scale, so the tip lands at the very position HotspotFor floors, inside
  // the hotspot pixel.
  const float k = ASize / kGrid;
  // The tip sits on the hotspot pixel's corner (plus what the description put inside it), so
  // the pixel under the tip is the hotspot at every size.
  return Render(APointer, ASize, k, {APointer.Tip.X * k, APointer.Tip.Y * k});
}

TImage RenderPicture(const TPointer& APointer, int ASize, float APixelsPerUnit) {
  // The bounds come from the outline alone, at the picture's scale, with the stroke and shadow
  // left out.
  const TBox b = Bounds(Place(APointer, APixelsPerUnit, {0, 0}));
  // Centred on the body, leaning towards where the shadow falls.
  const float sx = APointer.Shadow.A > 0 ? APointer.ShadowOffset.X * APixelsPerUnit / 2 : 0;
  const float sy = APointer.Shadow.A > 0 ? APointer.ShadowOffset.Y * APixelsPerUnit / 2 : 0;
  // Example: a 48-px picture with the bounds spanning 0..20 across gives origin X 24 - 10 = 14; a
  // shadow 2 units to the right at 1.5 px per unit moves it to 12.5, half the shadow's shift.
  const TPoint origin{ASize / 2.0f - (b.Left + b.Right) / 2 - sx, ASize / 2.0f - (b.Top + b.Bottom) / 2 - sy};
  return Render(APointer, ASize, APixelsPerUnit, origin);
}

// ---- Checksums and compression --------------------------------------------------------------

uint32_t Crc32(const uint8_t* AData, size_t ASize, uint32_t ACrc) {
  // The table is built once, on the first call, with one entry per byte value from the polynomial
  // shown, taking bits least significant first.
  static const auto table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  // Inverting on entry and on exit lets a result be passed back as ACrc to continue over more
  // bytes; Chunk makes a single call over the type and the data.
  uint32_t c = ~ACrc;
  for (size_t i = 0; i < ASize; ++i) c = table[(c ^ AData[i]) & 0xFF] ^ (c >> 8);
  return ~c;
}

uint32_t Adler32(const uint8_t* AData, size_t ASize, uint32_t AAdler) {
  // The low half sums the bytes and the high half sums those sums, both mod 65521; AAdler carries
  // both halves between calls.
  uint32_t a = AAdler & 0xFFFF, b = AAdler >> 16;
  for (size_t i = 0; i < ASize; ++i) {
    a = (a + AData[i]) % 65521;
    b = (b + a) % 65521;
  }
  return b << 16 | a;
}

namespace {

// Packs bits into bytes from the lowest bit up, appending each full byte to FOut, which it holds
// by reference and must not outlive.
class TBitWriter {
 public:
  explicit TBitWriter(std::vector<uint8_t>& AOut) : FOut(AOut) {}
  // Plain values go least significant bit first.
  void Bits(uint32_t AValue, int ACount) {
    for (int i = 0; i < ACount; ++i) Bit((AValue >> i) & 1);
  }
  // Huffman codes go most significant bit first.
  void Code(uint32_t ACode, int ALength) {
    for (int i = ALength - 1; i >= 0; --i) Bit((ACode >> i) & 1);
  }
  void Flush() {
    // A partial byte goes out padded with zeros, and nothing goes out on a byte boundary;
    // ZlibCompress calls this before appending the checksum straight to the vector.
    if (FCount) FOut.push_back(static_cast<uint8_t>(FByte));
    FByte = FCount = 0;
  }

 private:
  void Bit(uint32_t B) {
    FByte |= B << FCount;
    if (++FCount == 8) Flush();
  }
  std::vector<uint8_t>& FOut;
  uint32_t FByte = 0;
  int FCount = 0;
};

// The fixed literal/length code.
void Symbol(TBitWriter& W, int ASymbol) {
  // Four ranges each get consecutive codes of one length, 8, 9, 7 and 8 bits, written most
  // significant bit first.
  if (ASymbol < 144) W.Code(0x30 + ASymbol, 8);
  else if (ASymbol < 256) W.Code(0x190 + ASymbol - 144, 9);
  else if (ASymbol < 280) W.Code(ASymbol - 256, 7);
  else W.Code(0xC0 + ASymbol - 280, 8);
}

constexpr std::array<int, 29> kLengthBase{3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                          31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<int, 29> kLengthExtra{0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<int, 30> kDistBase{1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                                        193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<int, 30> kDistExtra{0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

void Match(TBitWriter& W, int ALength, int ADistance) {
  // Takes the last base not above the value, so lengths must lie in 3..258. Example: length 20
  // falls under base 19, giving symbol 269 with 2 extra bits holding 1; distance 100 falls under
  // base 97, giving the 5-bit code 13 with 5 extra bits holding 3.
  size_t l = kLengthBase.size() - 1;
  while (kLengthBase[l] > ALength) --l;
  Symbol(W, 257 + static_cast<int>(l));
  W.Bits(static_cast<uint32_t>(ALength - kLengthBase[l]), kLengthExtra[l]);
  size_t d = kDistBase.size() - 1;
  while (kDistBase[d] > ADistance) --d;
  W.Code(static_cast<uint32_t>(d), 5);
  W.Bits(static_cast<uint32_t>(ADistance - kDistBase[d]), kDistExtra[d]);
}

}  // namespace

// A single final block with fixed codes, filled greedily: at each position the longest earlier
// match of at least 3 bytes within the 32768-byte window is written, or else the byte as a
// literal. Empty input yields only the end-of-block symbol and the checksum.
std::vector<uint8_t> ZlibCompress(const std::vector<uint8_t>& AData) {
  std::vector<uint8_t> out{0x78, 0x01};  // deflate, 32 KB window, no dictionary
  TBitWriter w(out);
  w.Bits(1, 1);  // the last block
  w.Bits(1, 2);  // fixed codes
  constexpr int kWindow = 32768, kMaxLength = 258, kMaxChain = 64, kHashSize = 1 << 15;
  // head holds the latest position for each hash of three bytes, and prev links each position to
  // the previous one with the same hash, so chains run newest first.
  std::vector<int> head(kHashSize, -1), prev(AData.size(), -1);
  const int size = static_cast<int>(AData.size());
  auto hash = [&](int I) {
    return ((AData[static_cast<size_t>(I)] << 10) ^ (AData[static_cast<size_t>(I) + 1] << 5) ^ AData[static_cast<size_t>(I) + 2]) &
           (kHashSize - 1);
  };
  auto insert = [&](int I) {
    // The hash reads I + 2, so the last two positions are never inserted.
    if (I + 2 >= size) return;
    const int h = hash(I);
    prev[static_cast<size_t>(I)] = head[static_cast<size_t>(h)];
    head[static_cast<size_t>(h)] = I;
  };
  int i = 0;
  while (i < size) {
    int bestLength = 0, bestDistance = 0;
    if (i + 2 < size) {
      int chain = kMaxChain;
      // At most 64 candidates are tried; a match may run on into the bytes being coded, which lets
      // a short repeat cover a long run.
      for (int j = head[static_cast<size_t>(hash(i))]; j >= 0 && i - j <= kWindow && chain-- > 0; j = prev[static_cast<size_t>(j)]) {
        int l = 0;
        // Keeps the compare inside the data and within the longest length the format can code.
        const int limit = std::min(kMaxLength, size - i);
        while (l < limit && AData[static_cast<size_t>(j + l)] == AData[static_cast<size_t>(i + l)]) ++l;
        if (l > bestLength) bestLength = l, bestDistance = i - j;
        if (l == limit) break;
      }
    }
    if (bestLength >= 3) {
      Match(w, bestLength, bestDistance);
      // Each position inside the match is hashed too, so later matches can start within it.
      for (int k = 0; k < bestLength; ++k) insert(i + k);
      i += bestLength;
    } else {
      Symbol(w, AData[static_cast<size_t>(i)]);
      insert(i);
      ++i;
    }
  }
  // Symbol 256 ends the block.
  Symbol(w, 256);
  w.Flush();
  const uint32_t adler = Adler32(AData.data(), AData.size());
  // The Adler checksum of the uncompressed bytes follows, most significant byte first.
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(adler >> s));
  return out;
}

// ---- Files ----------------------------------------------------------------------------------

namespace {

void Put32BE(std::vector<uint8_t>& AOut, uint32_t V) {
  for (int s = 24; s >= 0; s -= 8) AOut.push_back(static_cast<uint8_t>(V >> s));
}
void Put16LE(std::vector<uint8_t>& AOut, uint32_t V) {
  AOut.push_back(static_cast<uint8_t>(V)), AOut.push_back(static_cast<uint8_t>(V >> 8));
}
void Put32LE(std::vector<uint8_t>& AOut, uint32_t V) { Put16LE(AOut, V & 0xFFFF), Put16LE(AOut, V >> 16); }

void Chunk(std::vector<uint8_t>& AOut, const char* AType, const std::vector<uint8_t>& AData) {
  Put32BE(AOut, static_cast<uint32_t>(AData.size()));
  // The length counts only the data, while the CRC covers the four type bytes and the data, which
  // is why start is taken before the type goes in.
  const size_t start = AOut.size();
  AOut.insert(AOut.end(), AType, AType + 4);
  AOut.insert(AOut.end(), AData.begin(), AData.end());
  Put32BE(AOut, Crc32(AOut.data() + start, AOut.size() - start));
}

int Paeth(int A, int B, int C) {
  // Predicts A + B - C and returns the neighbour nearest to it, with ties going to A, then to B.
  const int p = A + B - C, pa = std::abs(p - A), pb = std::abs(p - B), pc = std::abs(p - C);
  return pa <= pb && pa <= pc ? A : pb <= pc ? B : C;
}

}  // namespace

std::vector<uint8_t> EncodePng(const TImage& AImage) {
  if (AImage.Width <= 0 || AImage.Height <= 0 || AImage.RGBA.size() != static_cast<size_t>(AImage.Width) * AImage.Height * 4)
    throw EArtError("an image without pixels");
  std::vector<uint8_t> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  Put32BE(header, static_cast<uint32_t>(AImage.Width));
  Put32BE(header, static_cast<uint32_t>(AImage.Height));
  header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, adaptive filters, no interlace
  Chunk(out, "IHDR", header);

  // Each row gets the filter that leaves the smallest differences, the usual guess at what
  // compresses best.
  const size_t stride = static_cast<size_t>(AImage.Width) * 4;
  std::vector<uint8_t> raw;
  std::vector<uint8_t> zero(stride, 0), best, trial(stride);
  for (int y = 0; y < AImage.Height; ++y) {
    const uint8_t* row = &AImage.RGBA[static_cast<size_t>(y) * stride];
    const uint8_t* up = y ? row - stride : zero.data();
    // The cost sums each filtered byte read as signed, so 255 counts as 1; on a tie the lower
    // filter type is kept.
    long bestCost = -1;
    uint8_t bestType = 0;
    for (uint8_t type = 0; type < 5; ++type) {
      long cost = 0;
      for (size_t i = 0; i < stride; ++i) {
        // a is the byte to the left, b the one above and c the one above-left, each zero beyond
        // the left edge or above the first row.
        const int a = i >= 4 ? row[i - 4] : 0, b = up[i], c = i >= 4 ? up[i - 4] : 0;
        // The average floors, so a 3 and b 4 predict 3.
        const int predicted = type == 0 ? 0 : type == 1 ? a : type == 2 ? b : type == 3 ? (a + b) / 2 : Paeth(a, b, c);
        // Differences wrap modulo 256 through the byte cast, as the decoder's sum does.
        trial[i] = static_cast<uint8_t>(row[i] - predicted);
        cost += std::abs(static_cast<int8_t>(trial[i]));
      }
      if (bestCost < 0 || cost < bestCost) bestCost = cost, bestType = type, best = trial;
    }
    raw.push_back(bestType);
    raw.insert(raw.end(), best.begin(), best.end());
  }
  Chunk(out, "IDAT", ZlibCompress(raw));
  Chunk(out, "IEND", {});
  return out;
}

std::vector<uint8_t> EncodeCur(const std::vector<TCursorImage>& AImages) {
  if (AImages.empty()) throw EArtError("a cursor without images");
  std::vector<uint8_t> out;
  // A 6-byte header, then one 16-byte entry per image, then each image's body in the same order.
  Put16LE(out, 0);
  Put16LE(out, 2);  // a cursor, not an icon
  Put16LE(out, static_cast<uint32_t>(AImages.size()));
  std::vector<std::vector<uint8_t>> bodies;
  for (const auto& c : AImages) {
    const TImage& im = c.Image;
    if (im.Width <= 0 || im.Width > 256 || im.Height <= 0 || im.Height > 256)
      throw EArtError("a cursor image is 1..256 pixels a side");
    std::vector<uint8_t> body;
    // Mask rows are padded to whole 32-bit words: 48 pixels take 8 bytes, and 32 take 4.
    const uint32_t maskStride = ((static_cast<uint32_t>(im.Width) + 31) / 32) * 4;
    const uint32_t colourBytes = static_cast<uint32_t>(im.Width * im.Height * 4);
    const uint32_t maskBytes = maskStride * static_cast<uint32_t>(im.Height);
    Put32LE(body, 40);
    Put32LE(body, static_cast<uint32_t>(im.Width));
    Put32LE(body, static_cast<uint32_t>(im.Height * 2));  // the colour plane and the mask stacked
    Put16LE(body, 1);
    Put16LE(body, 32);
    Put32LE(body, 0);  // uncompressed
    Put32LE(body, colourBytes + maskBytes);
    for (int i = 0; i < 4; ++i) Put32LE(body, 0);
    // Bottom-up rows, blue-green-red-alpha, alpha not premultiplied.
    for (int y = im.Height - 1; y >= 0; --y)
      for (int x = 0; x < im.Width; ++x) {
        const uint8_t* p = &im.RGBA[(static_cast<size_t>(y) * im.Width + x) * 4];
        body.insert(body.end(), {p[2], p[1], p[0], p[3]});
      }
    // The mask: set where the pointer is fully transparent, for whatever ignores the alpha.
    for (int y = im.Height - 1; y >= 0; --y) {
      std::vector<uint8_t> row(maskStride, 0);
      for (int x = 0; x < im.Width; ++x)
        if (im.RGBA[(static_cast<size_t>(y) * im.Width + x) * 4 + 3] == 0) row[static_cast<size_t>(x / 8)] |= 0x80 >> (x % 8);
      body.insert(body.end(), row.begin(), row.end());
    }
    bodies.push_back(std::move(body));
  }
  // Example: two images put the first body at 38; a 32 x 32 body is 40 + 4096 + 128 = 4264 bytes,
  // so the second starts at 4302.
  uint32_t offset = static_cast<uint32_t>(6 + 16 * AImages.size());
  for (size_t i = 0; i < AImages.size(); ++i) {
    const auto& c = AImages[i];
    // A side of 256 does not fit in a byte and is written as 0.
    out.push_back(static_cast<uint8_t>(c.Image.Width == 256 ? 0 : c.Image.Width));
    out.push_back(static_cast<uint8_t>(c.Image.Height == 256 ? 0 : c.Image.Height));
    out.push_back(0);  // no palette
    out.push_back(0);
    // In a cursor, the two 16-bit fields after the palette bytes carry the hotspot.
    Put16LE(out, static_cast<uint32_t>(c.HotspotX));
    Put16LE(out, static_cast<uint32_t>(c.HotspotY));
    Put32LE(out, static_cast<uint32_t>(bodies[i].size()));
    Put32LE(out, offset);
    offset += static_cast<uint32_t>(bodies[i].size());
  }
  for (const auto& b : bodies) out.insert(out.end(), b.begin(), b.end());
  return out;
}

}  // namespace kovra::art
