// swfgen: writes a vector animation file from its readable description (the format is told at
// the top of DBTest.anim). Usage: swfgen SOURCE OUTPUT [--compressed]
//
// The file is written uncompressed: the movies are a few kilobytes. --compressed writes the
// compressed kind of file instead, its body in stored zlib blocks (the fuzzer's seed of that
// kind). Before it is written, the movie is read back with the player's own reader, so a build
// never ships one the programs would refuse.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/os/Files.h"
#include "platform/vg/vgSwf.h"

namespace {

// The parser, the writer and main all throw this, and main prints the message after the source
// file's name.
struct TError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// ----- geometry -------------------------------------------------------------------------------

struct TPt {
  double X = 0, Y = 0;
};

// A straight edge ignores Control. A curve is quadratic, with Control as its control point.
struct TSeg {
  bool Curve = false;
  TPt Control;
  TPt To;
};

struct TPath {
  TPt From;
  std::vector<TSeg> Segs;
  bool Closed = false;
};

// A path with the styles it is drawn with (indices into the shape's tables; 0 = none).
struct TStyledPath {
  TPath Path;
  uint32_t Fill = 0;
  uint32_t Line = 0;
};

struct TLineStyle {
  double Width = 0;
  uint32_t Color = 0;
  bool operator==(const TLineStyle&) const = default;
};

// Id is 0 until Write numbers every variant of every shape.
struct TShape {
  std::vector<uint32_t> Fills;     // colours, 0xAARRGGBB
  std::vector<TLineStyle> Lines;
  std::vector<TStyledPath> Paths;
  uint16_t Id = 0;
};

// The shoelace formula. For the screen square (0,0),(1,0),(1,1),(0,1) it gives +1, so with y
// pointing down a positive area means the outline runs clockwise on the screen.
double SignedArea(const std::vector<TPt>& P) {
  double a = 0;
  for (size_t i = 0; i < P.size(); ++i) {
    const TPt& p = P[i];
    const TPt& q = P[(i + 1) % P.size()];
    a += p.X * q.Y - q.X * p.Y;
  }
  return a / 2;
}

// A closed outline gets a last segment back to its first point. An open one stops at its last
// point.
TPath Polygon(std::vector<TPt> P, bool AClosed) {
  TPath path;
  // Closed outlines run clockwise on the screen (y down), so the area is on their right.
  if (AClosed && SignedArea(P) < 0) std::reverse(P.begin(), P.end());
  path.From = P.front();
  for (size_t i = 1; i < P.size(); ++i) path.Segs.push_back({false, {}, P[i]});
  if (AClosed) path.Segs.push_back({false, {}, P.front()});
  path.Closed = AClosed;
  return path;
}

// Eight quadratic arcs; clockwise on the screen, or the other way round for a hole.
TPath Circle(double CX, double CY, double R, bool ACounterClockwise) {
  constexpr double Pi = 3.14159265358979323846;
  // The eight arcs of 45° run at increasing angles, which is clockwise with y down, unless
  // ACounterClockwise flips the sign of the step.
  const double step = (ACounterClockwise ? -1 : 1) * Pi / 4;
  // Each control point lies where the tangents at the arc's two ends meet. That point is at
  // R/cos(22.5°) from the centre, in the middle of the arc's angle.
  const double cr = R / std::cos(Pi / 8);
  TPath path;
  path.From = {CX + R, CY};
  for (int k = 0; k < 8; ++k) {
    const double a1 = (k + 1) * step, am = (k + 0.5) * step;
    path.Segs.push_back({true, {CX + cr * std::cos(am), CY + cr * std::sin(am)}, {CX + R * std::cos(a1), CY + R * std::sin(a1)}});
  }
  path.Closed = true;
  return path;
}

TPath RoundRect(double X, double Y, double W, double H, double R) {
  // The radius is held between 0 and half the shorter side. A rectangle 10 by 4 with R 5 gets R 2.
  // With R 0 the outline is the plain four-corner polygon.
  R = std::clamp(R, 0.0, std::min(W, H) / 2);
  if (R <= 0) return Polygon({{X, Y}, {X + W, Y}, {X + W, Y + H}, {X, Y + H}}, true);
  TPath p;
  p.From = {X + R, Y};
  // The outline starts on the top edge heading right, so it runs clockwise on the screen. Each
  // corner is a quadratic curve with the corner itself as its control point.
  p.Segs = {{false, {}, {X + W - R, Y}},     {true, {X + W, Y}, {X + W, Y + R}},
            {false, {}, {X + W, Y + H - R}}, {true, {X + W, Y + H}, {X + W - R, Y + H}},
            {false, {}, {X + R, Y + H}},     {true, {X, Y + H}, {X, Y + H - R}},
            {false, {}, {X, Y + R}},         {true, {X, Y}, {X + R, Y}}};
  p.Closed = true;
  return p;
}

// The first AFraction of a line's length.
std::vector<TPt> Part(const std::vector<TPt>& P, double AFraction) {
  // Points (0,0),(10,0),(10,10) with AFraction 0.75: total 20, left 15. The first segment (10) is
  // taken whole, leaving 5. The second is cut at t=0.5, which gives (10,5).
  double total = 0;
  for (size_t i = 1; i < P.size(); ++i) total += std::hypot(P[i].X - P[i - 1].X, P[i].Y - P[i - 1].Y);
  double left = total * std::clamp(AFraction, 0.0, 1.0);
  std::vector<TPt> out{P.front()};
  for (size_t i = 1; i < P.size() && left > 1e-9; ++i) {
    const double len = std::hypot(P[i].X - P[i - 1].X, P[i].Y - P[i - 1].Y);
    if (len <= left) {
      out.push_back(P[i]);
      left -= len;
    } else {
      const double t = left / len;
      out.push_back({P[i - 1].X + (P[i].X - P[i - 1].X) * t, P[i - 1].Y + (P[i].Y - P[i - 1].Y) * t});
      left = 0;
    }
  }
  return out;
}

// ----- the description --------------------------------------------------------------------------

struct TShow {
  int From = 1, To = 1;
  int Depth = 1;
  std::string Shape;
  double X = 0, Y = 0;
  double Scale0 = 1, Scale1 = 1;
  double Alpha0 = 1, Alpha1 = 1;
  bool Ease = false;
};

struct TMovie {
  double Width = 0, Height = 0;
  double Rate = 12;
  int Frames = 1;
  bool HasBackground = false;
  uint32_t Background = 0;
  // By name: the variants (one for a plain shape).
  std::map<std::string, std::vector<TShape>> Shapes;
  // Shapes in the order they were defined, which is the order Write numbers and writes them in.
  std::vector<std::string> ShapeOrder;
  std::vector<TShow> Shows;
};

// Parse is meant to be called once per parser: FMovie, FLine and the current shape and styles are
// members and are not reset.
class TParser {
 public:
  TMovie Parse(std::istream& AIn) {
    std::string line;
    while (std::getline(AIn, line)) {
      ++FLine;
      // "fill #ff0000ff # red" loses " # red". A line whose first non-blank character is '#' is
      // dropped entirely. A colour word has no blank after its '#', so it is kept.
      if (auto hash = line.find('#'); hash != std::string::npos) {
        // A colour's '#' follows a blank; a comment's may too, so only "# " and a line's
        // start are comments.
        size_t c = line.find("# ");
        if (line.find_first_not_of(" \t") == hash) c = hash;
        if (c != std::string::npos) line.erase(c);
      }
      std::istringstream words(line);
      std::vector<std::string> w;
      for (std::string s; words >> s;) w.push_back(s);
      if (w.empty()) continue;
      Command(w);
    }
    // Checked only after the last line, so a shape still open at the end of the file is reported
    // at the last line's number.
    if (FShape) Fail("a shape without its end");
    if (FMovie.Width <= 0 || FMovie.Height <= 0) Fail("no stage size");
    return FMovie;
  }

 private:
  [[noreturn]] void Fail(const std::string& AWhat) const {
    throw TError("line " + std::to_string(FLine) + ": " + AWhat);
  }

  // stod throws invalid_argument or out_of_range, both logic_errors, and those are caught here.
  // Fail's TError is a runtime_error and passes through. "12px" fails because not all of it was
  // used, and "inf" fails the finite test.
  double Num(const std::string& S) const {
    try {
      size_t used = 0;
      const double v = std::stod(S, &used);
      if (used != S.size() || !std::isfinite(v)) Fail("not a number: " + S);
      return v;
    } catch (const std::logic_error&) {
      Fail("not a number: " + S);
    }
  }

  // "#rrggbb" gets full opacity. "#aarrggbb" keeps its own alpha, as the 0xAARRGGBB layout that
  // Rgba reads.
  uint32_t Color(const std::string& S, bool AWithAlpha) const {
    const size_t digits = AWithAlpha ? 8 : 6;
    if (S.size() != digits + 1 || S[0] != '#' || S.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos)
      Fail("not a colour: " + S);
    const uint32_t v = static_cast<uint32_t>(std::stoul(S.substr(1), nullptr, 16));
    return AWithAlpha ? v : (0xFF000000u | v);
  }

  TPt Point(const std::string& S) const {
    const size_t comma = S.find(',');
    if (comma == std::string::npos) Fail("not a point X,Y: " + S);
    return {Num(S.substr(0, comma)), Num(S.substr(comma + 1))};
  }

  // "0.5..1" gives 0.5 and 1. "0.8" gives 0.8 for both.
  void Range(const std::string& S, double& A0, double& A1) const {
    const size_t dots = S.find("..");
    A0 = Num(S.substr(0, dots));
    A1 = dots == std::string::npos ? A0 : Num(S.substr(dots + 2));
  }

  void Need(const std::vector<std::string>& W, size_t AMin, size_t AMax) const {
    if (W.size() < AMin || W.size() > AMax) Fail("wrong number of words for \"" + W[0] + "\"");
  }

  void Command(const std::vector<std::string>& W) {
    const std::string& c = W[0];
    // Between "shape" and "end", every line is a shape command, so stage, show and the rest are
    // refused there.
    if (FShape) {
      ShapeCommand(W);
      return;
    }
    if (c == "stage") {
      Need(W, 3, 3);
      FMovie.Width = Num(W[1]);
      FMovie.Height = Num(W[2]);
      if (FMovie.Width <= 0 || FMovie.Height <= 0 || FMovie.Width > 4000 || FMovie.Height > 4000) Fail("stage size");
    } else if (c == "rate") {
      Need(W, 2, 2);
      FMovie.Rate = Num(W[1]);
      if (FMovie.Rate <= 0 || FMovie.Rate > 255) Fail("rate out of range");
    } else if (c == "frames") {
      Need(W, 2, 2);
      FMovie.Frames = static_cast<int>(Num(W[1]));
      if (FMovie.Frames < 1 || FMovie.Frames > 65535) Fail("frame count out of range");
    } else if (c == "background") {
      Need(W, 2, 2);
      FMovie.Background = Color(W[1], false);
      FMovie.HasBackground = true;
    } else if (c == "shape") {
      Need(W, 2, 3);
      if (FMovie.Shapes.count(W[1])) Fail("shape defined twice: " + W[1]);
      const int count = W.size() > 2 ? static_cast<int>(Num(W[2])) : 1;
      if (count < 1 || count > 1000) Fail("variant count out of range");
      FShapeName = W[1];
      // All variants start empty, and each drawing command adds to every one of them. Fill and
      // line start at none for every shape.
      FShape = &FMovie.Shapes[W[1]];
      FShape->resize(static_cast<size_t>(count));
      FMovie.ShapeOrder.push_back(W[1]);
      FCurrentFill = std::nullopt;
      FCurrentLine = std::nullopt;
    } else if (c == "show") {
      Show(W);
    } else {
      Fail("unknown command \"" + c + "\"");
    }
  }

  // The style index of the current fill and line in one variant's tables.
  uint32_t FillIndex(TShape& S) const {
    if (!FCurrentFill) return 0;
    auto it = std::find(S.Fills.begin(), S.Fills.end(), *FCurrentFill);
    if (it == S.Fills.end()) {
      S.Fills.push_back(*FCurrentFill);
      return static_cast<uint32_t>(S.Fills.size());
    }
    return static_cast<uint32_t>(it - S.Fills.begin() + 1);
  }
  uint32_t LineIndex(TShape& S) const {
    if (!FCurrentLine) return 0;
    auto it = std::find(S.Lines.begin(), S.Lines.end(), *FCurrentLine);
    if (it == S.Lines.end()) {
      S.Lines.push_back(*FCurrentLine);
      return static_cast<uint32_t>(S.Lines.size());
    }
    return static_cast<uint32_t>(it - S.Lines.begin() + 1);
  }

  void AddToAll(const TPath& APath, bool AFilled) {
    for (TShape& s : *FShape) {
      // A ring's inner circle is filled with the same style, but it runs the other way, so its
      // area lies outside and the ring's middle stays empty.
      const uint32_t fill = AFilled ? FillIndex(s) : 0;
      s.Paths.push_back({APath, fill, LineIndex(s)});
    }
  }

  void ShapeCommand(const std::vector<std::string>& W) {
    const std::string& c = W[0];
    if (c == "end") {
      Need(W, 1, 1);
      FShape = nullptr;
    } else if (c == "fill") {
      Need(W, 2, 2);
      if (W[1] == "none")
        FCurrentFill = std::nullopt;
      else
        FCurrentFill = Color(W[1], true);
    } else if (c == "line") {
      if (W.size() == 2 && W[1] == "none") {
        FCurrentLine = std::nullopt;
        return;
      }
      Need(W, 3, 3);
      const double width = Num(W[1]);
      if (width <= 0 || width > 100) Fail("line width out of range");
      FCurrentLine = TLineStyle{width, Color(W[2], true)};
    } else if (c == "rect") {
      Need(W, 5, 6);
      AddToAll(RoundRect(Num(W[1]), Num(W[2]), Num(W[3]), Num(W[4]), W.size() > 5 ? Num(W[5]) : 0), true);
    } else if (c == "circle") {
      Need(W, 4, 4);
      AddToAll(Circle(Num(W[1]), Num(W[2]), Num(W[3]), false), true);
    } else if (c == "ring") {
      Need(W, 5, 5);
      const double outer = Num(W[3]), inner = Num(W[4]);
      if (!(inner > 0 && inner < outer)) Fail("a ring's inner radius must lie inside its outer one");
      AddToAll(Circle(Num(W[1]), Num(W[2]), outer, false), true);
      AddToAll(Circle(Num(W[1]), Num(W[2]), inner, true), true);
    } else if (c == "poly" || c == "polyline") {
      std::vector<TPt> pts;
      bool grow = false;
      for (size_t i = 1; i < W.size(); ++i) {
        // "grow" counts only as the last word of a polyline. Anywhere else it fails as a point.
        if (W[i] == "grow" && c == "polyline" && i + 1 == W.size())
          grow = true;
        else
          pts.push_back(Point(W[i]));
      }
      if (pts.size() < (c == "poly" ? 3u : 2u)) Fail("too few points");
      if (c == "poly") {
        AddToAll(Polygon(pts, true), true);
        return;
      }
      const size_t n = FShape->size();
      for (size_t k = 0; k < n; ++k) {
        TShape& s = (*FShape)[k];
        // With "grow", variant k of n draws (k+1)/n of the line: four variants draw 25%, 50%, 75%
        // and 100% of its length.
        const auto part = grow ? Part(pts, static_cast<double>(k + 1) / static_cast<double>(n)) : pts;
        if (part.size() < 2) continue;
        s.Paths.push_back({Polygon(part, false), 0, LineIndex(s)});
      }
    } else {
      Fail("unknown shape command \"" + c + "\"");
    }
  }

  void Show(const std::vector<std::string>& W) {
    if (W.size() < 4) Fail("show FROM-TO DEPTH SHAPE ...");
    TShow s;
    const size_t dash = W[1].find('-');
    s.From = static_cast<int>(Num(W[1].substr(0, dash)));
    s.To = dash == std::string::npos ? s.From : static_cast<int>(Num(W[1].substr(dash + 1)));
    // The frame range is checked against the frames declared so far, so "frames" must come before
    // the shows.
    if (s.From < 1 || s.To < s.From || s.To > FMovie.Frames) Fail("frames out of the movie's range");
    s.Depth = static_cast<int>(Num(W[2]));
    if (s.Depth < 1 || s.Depth > 16000) Fail("depth out of range");
    s.Shape = W[3];
    if (!FMovie.Shapes.count(s.Shape)) Fail("unknown shape " + s.Shape);
    for (size_t i = 4; i < W.size(); ++i) {
      if (W[i] == "at" && i + 2 < W.size()) {
        s.X = Num(W[i + 1]);
        s.Y = Num(W[i + 2]);
        i += 2;
      } else if (W[i] == "scale" && i + 1 < W.size()) {
        Range(W[++i], s.Scale0, s.Scale1);
      } else if (W[i] == "alpha" && i + 1 < W.size()) {
        Range(W[++i], s.Alpha0, s.Alpha1);
      } else if (W[i] == "ease") {
        s.Ease = true;
      } else {
        Fail("unknown word in show: " + W[i]);
      }
    }
    // Two shows at one depth may share no frame. 1-5 and 5-9 at depth 2 clash at frame 5.
    for (const TShow& o : FMovie.Shows)
      if (o.Depth == s.Depth && o.From <= s.To && s.From <= o.To) Fail("two shapes at one depth in one frame");
    FMovie.Shows.push_back(s);
  }

  TMovie FMovie;
  int FLine = 0;
  std::string FShapeName;
  std::vector<TShape>* FShape = nullptr;
  std::optional<uint32_t> FCurrentFill;
  std::optional<TLineStyle> FCurrentLine;
};

// ----- writing ---------------------------------------------------------------------------------

class TBits {
 public:
  std::vector<uint8_t> Bytes;
  // Writes N bits, most significant first, from the high bit of each byte down. UB(5,3) on a fresh
  // stream adds the byte 0xA0.
  void UB(uint32_t AValue, int N) {
    for (int i = N - 1; i >= 0; --i) {
      if (FBit == 0) Bytes.push_back(0);
      if ((AValue >> i) & 1u) Bytes.back() |= static_cast<uint8_t>(0x80u >> FBit);
      FBit = (FBit + 1) & 7;
    }
  }
  // Keeps the low N bits of the two's complement, so -1 in 4 bits is written as 1111.
  void SB(int32_t AValue, int N) { UB(static_cast<uint32_t>(AValue) & (N == 32 ? ~0u : ((1u << N) - 1)), N); }
  // Only resets the position, so the next bit starts a new byte. The bits left in the current byte
  // stay zero.
  void Align() { FBit = 0; }
  // U8, U16 and U32 always start on a byte boundary, and multi-byte values are written low byte
  // first.
  void U8(uint32_t V) {
    Align();
    Bytes.push_back(static_cast<uint8_t>(V));
  }
  void U16(uint32_t V) {
    U8(V & 0xFF);
    U8((V >> 8) & 0xFF);
  }
  void U32(uint32_t V) {
    U16(V & 0xFFFF);
    U16(V >> 16);
  }
  void Append(const std::vector<uint8_t>& B) {
    Align();
    Bytes.insert(Bytes.end(), B.begin(), B.end());
  }

 private:
  int FBit = 0;
};

// Bits a signed field needs for every value given.
int SignedBits(std::initializer_list<int32_t> AValues) {
  // 5 gives 3 magnitude bits plus a sign, so 4. For -5 the complement is 4, also 4 bits, and 4
  // bits hold -8..7. 0 alone still needs 1 bit.
  int n = 1;
  for (int32_t v : AValues) {
    const uint32_t m = v < 0 ? ~static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
    int b = 0;
    while (b < 32 && (m >> b) != 0) ++b;
    n = std::max(n, b + 1);
  }
  return n;
}

// The bits of the value's magnitude, with no sign. 3 needs 2 bits, and 0 needs none.
int UnsignedBits(uint32_t AValue) {
  int b = 0;
  while (b < 32 && (AValue >> b) != 0) ++b;
  return b;
}

// 20 units per pixel, rounded: 1.5 px gives 30 and 0.03 px gives 1.
int32_t Twips(double APixels) { return static_cast<int32_t>(std::lround(APixels * 20)); }

// Writes the bit width in 5 bits, then all four values at that one width, in the order X0, X1, Y0,
// Y1.
void Rect(TBits& B, int32_t X0, int32_t X1, int32_t Y0, int32_t Y1) {
  B.Align();
  const int n = SignedBits({X0, X1, Y0, Y1});
  B.UB(static_cast<uint32_t>(n), 5);
  B.SB(X0, n);
  B.SB(X1, n);
  B.SB(Y0, n);
  B.SB(Y1, n);
  B.Align();
}

// A body under 63 bytes gets a short header: the code shifted up 6 bits, plus the length. An empty
// body with code 1 gives 0x0040. A longer body sets the low 6 bits all to 1 and adds a 32-bit
// length.
void Tag(TBits& AOut, uint16_t ACode, const std::vector<uint8_t>& ABody) {
  if (ABody.size() < 0x3F) {
    AOut.U16(static_cast<uint32_t>(ACode << 6) | static_cast<uint32_t>(ABody.size()));
  } else {
    AOut.U16(static_cast<uint32_t>(ACode << 6) | 0x3Fu);
    AOut.U32(static_cast<uint32_t>(ABody.size()));
  }
  AOut.Append(ABody);
}

void Rgba(TBits& B, uint32_t C) {
  B.U8((C >> 16) & 0xFF);
  B.U8((C >> 8) & 0xFF);
  B.U8(C & 0xFF);
  B.U8(C >> 24);
}

void Edge(TBits& B, int32_t& AX, int32_t& AY, const TSeg& S) {
  const int32_t x = Twips(S.To.X), y = Twips(S.To.Y);
  if (!S.Curve) {
    const int32_t dx = x - AX, dy = y - AY;
    // The 4-bit field holds n-2, so the widths run from 2 to 17. Deltas beyond -65536..65535
    // twips, about 3276 px, are refused.
    const int n = std::max(2, SignedBits({dx, dy}));
    if (n > 17) throw TError("an edge too long");
    B.UB(1, 1);  // edge
    B.UB(1, 1);  // straight
    B.UB(static_cast<uint32_t>(n - 2), 4);
    B.UB(1, 1);  // both deltas
    B.SB(dx, n);
    B.SB(dy, n);
  } else {
    const int32_t cx = Twips(S.Control.X), cy = Twips(S.Control.Y);
    const int32_t cdx = cx - AX, cdy = cy - AY, adx = x - cx, ady = y - cy;
    const int n = std::max(2, SignedBits({cdx, cdy, adx, ady}));
    if (n > 17) throw TError("a curve too long");
    B.UB(1, 1);
    B.UB(0, 1);
    B.UB(static_cast<uint32_t>(n - 2), 4);
    B.SB(cdx, n);
    B.SB(cdy, n);
    B.SB(adx, n);
    B.SB(ady, n);
  }
  // Each delta is taken from the previous end point, so the edges of a path must be written in
  // order from its start.
  AX = x;
  AY = y;
}

std::vector<uint8_t> DefineShape3(const TShape& S) {
  TBits b;
  b.U16(S.Id);
  // Bounds: every point and control point, widened by the widest line.
  double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9, pad = 0;
  auto grow = [&](TPt p) {
    x0 = std::min(x0, p.X), y0 = std::min(y0, p.Y), x1 = std::max(x1, p.X), y1 = std::max(y1, p.Y);
  };
  for (const auto& sp : S.Paths) {
    grow(sp.Path.From);
    for (const auto& s : sp.Path.Segs) {
      grow(s.To);
      if (s.Curve) grow(s.Control);
    }
    if (sp.Line) pad = std::max(pad, S.Lines[sp.Line - 1].Width / 2);
  }
  if (S.Paths.empty()) x0 = y0 = x1 = y1 = 0;
  Rect(b, Twips(x0 - pad), Twips(x1 + pad), Twips(y0 - pad), Twips(y1 + pad));
  // Each style count is written as one byte and is kept to 254 at most.
  if (S.Fills.size() > 254 || S.Lines.size() > 254) throw TError("too many styles in a shape");
  b.U8(static_cast<uint32_t>(S.Fills.size()));
  for (uint32_t c : S.Fills) {
    b.U8(0x00);  // solid
    Rgba(b, c);
  }
  b.U8(static_cast<uint32_t>(S.Lines.size()));
  for (const auto& l : S.Lines) {
    b.U16(static_cast<uint32_t>(Twips(l.Width)));
    Rgba(b, l.Color);
  }
  // The style fields are just wide enough for the highest index: 3 fills give 2-bit fill fields.
  const int fillBits = UnsignedBits(static_cast<uint32_t>(S.Fills.size()));
  const int lineBits = UnsignedBits(static_cast<uint32_t>(S.Lines.size()));
  b.UB(static_cast<uint32_t>(fillBits), 4);
  b.UB(static_cast<uint32_t>(lineBits), 4);
  for (const auto& sp : S.Paths) {
    // Move to the path's start and set its styles: the area (if any) on the right of the
    // edges, none on their left.
    const int32_t mx = Twips(sp.Path.From.X), my = Twips(sp.Path.From.Y);
    b.UB(0, 1);
    b.UB(0b01111, 5);
    const int n = SignedBits({mx, my});
    b.UB(static_cast<uint32_t>(n), 5);
    b.SB(mx, n);
    b.SB(my, n);
    // The first fill field is always 0, so nothing is filled on the left of the edges. The path's
    // fill goes into the second, on the right, which is why closed outlines are made clockwise.
    b.UB(0, fillBits);
    b.UB(sp.Fill, fillBits);
    b.UB(sp.Line, lineBits);
    int32_t x = mx, y = my;
    for (const auto& s : sp.Path.Segs) Edge(b, x, y, s);
  }
  b.UB(0, 6);  // end of the shape
  b.Align();
  return b.Bytes;
}

struct TObject {
  uint16_t Character = 0;
  int32_t ScaleFixed = 65536;  // 16.16
  int32_t TX = 0, TY = 0;      // twips
  int32_t AlphaMul = 256;      // 8.8
};

// The flags byte says which of character, matrix and colour transform follow, and whether the
// object already at the depth is changed. Only the parts that differ from AOld are written.
std::vector<uint8_t> PlaceObject2(int ADepth, const TObject* AOld, const TObject& ANew) {
  const bool character = !AOld || AOld->Character != ANew.Character;
  const bool matrix = !AOld || AOld->ScaleFixed != ANew.ScaleFixed || AOld->TX != ANew.TX || AOld->TY != ANew.TY;
  // With no earlier object, a colour transform is written only when alpha is not the full 256.
  const bool color = AOld ? AOld->AlphaMul != ANew.AlphaMul : ANew.AlphaMul != 256;
  TBits b;
  b.U8((color ? 0x08u : 0u) | (matrix ? 0x04u : 0u) | (character ? 0x02u : 0u) | (AOld ? 0x01u : 0u));
  b.U16(static_cast<uint32_t>(ADepth));
  if (character) b.U16(ANew.Character);
  if (matrix) {
    b.Align();
    // Scale 1.0 (65536) writes no scale. Any other scale is written twice, for x and then y, so
    // shapes always scale evenly.
    if (ANew.ScaleFixed != 65536) {
      b.UB(1, 1);
      const int n = SignedBits({ANew.ScaleFixed});
      b.UB(static_cast<uint32_t>(n), 5);
      b.SB(ANew.ScaleFixed, n);
      b.SB(ANew.ScaleFixed, n);
    } else {
      b.UB(0, 1);
    }
    b.UB(0, 1);  // no rotation
    const int n = ANew.TX == 0 && ANew.TY == 0 ? 0 : SignedBits({ANew.TX, ANew.TY});
    b.UB(static_cast<uint32_t>(n), 5);
    b.SB(ANew.TX, n);
    b.SB(ANew.TY, n);
    b.Align();
  }
  if (color) {
    b.Align();
    b.UB(0, 1);  // no add terms
    b.UB(1, 1);  // multiply terms
    // The red, green and blue multipliers stay at 256 (1.0 in 8.8). Only alpha changes: 0.5 gives
    // 128.
    const int n = SignedBits({256, ANew.AlphaMul});
    b.UB(static_cast<uint32_t>(n), 4);
    b.SB(256, n);
    b.SB(256, n);
    b.SB(256, n);
    b.SB(ANew.AlphaMul, n);
    b.Align();
  }
  return b.Bytes;
}

// M is taken by non-const reference because the shapes' Ids are set here. DefineShape3 needs them
// before any placement refers to them.
std::vector<uint8_t> Write(TMovie& M) {
  TBits body;
  Rect(body, 0, Twips(M.Width), 0, Twips(M.Height));
  // The rate is written as 8.8 fixed point: 12 gives 3072.
  body.U16(static_cast<uint32_t>(std::lround(M.Rate * 256)));
  body.U16(static_cast<uint32_t>(M.Frames));
  if (M.HasBackground) {
    TBits bg;
    bg.U8((M.Background >> 16) & 0xFF);
    bg.U8((M.Background >> 8) & 0xFF);
    bg.U8(M.Background & 0xFF);
    Tag(body, 9, bg.Bytes);
  }
  // Ids are given from 1, in definition order, each shape's variants in a row: shape A with 3
  // variants gets 1 to 3, and B then gets 4.
  uint16_t nextId = 1;
  for (const auto& name : M.ShapeOrder)
    for (TShape& s : M.Shapes[name]) {
      s.Id = nextId++;
      Tag(body, 32, DefineShape3(s));
    }
  std::map<int, TObject> shown;
  for (int f = 1; f <= M.Frames; ++f) {
    std::map<int, TObject> now;
    for (const TShow& s : M.Shows) {
      if (f < s.From || f > s.To) continue;
      // t runs from 0 at From to 1 at To, and a single-frame show stays at 0. With ease, t=0.5
      // becomes 0.75, so the change slows near the end.
      double t = s.To > s.From ? static_cast<double>(f - s.From) / (s.To - s.From) : 0.0;
      if (s.Ease) t = 1 - (1 - t) * (1 - t);
      const auto& variants = M.Shapes[s.Shape];
      // Frame f shows variant f-From, and the last variant holds once they run out. Three variants
      // shown in frames 5 to 10 give 0, 1, 2, 2, 2, 2.
      const size_t k = std::min(variants.size(), static_cast<size_t>(f - s.From + 1)) - 1;
      TObject o;
      o.Character = variants[k].Id;
      o.ScaleFixed = static_cast<int32_t>(std::lround((s.Scale0 + (s.Scale1 - s.Scale0) * t) * 65536));
      o.TX = Twips(s.X);
      o.TY = Twips(s.Y);
      o.AlphaMul = static_cast<int32_t>(std::lround(std::clamp(s.Alpha0 + (s.Alpha1 - s.Alpha0) * t, 0.0, 1.0) * 256));
      now[s.Depth] = o;
    }
    // `shown` holds the previous frame's objects. A depth no longer used gets a tag with only its
    // depth, written before the placements of this frame.
    for (const auto& [depth, o] : shown)
      if (!now.count(depth)) {
        TBits r;
        r.U16(static_cast<uint32_t>(depth));
        Tag(body, 28, r.Bytes);
      }
    for (const auto& [depth, o] : now) {
      auto old = shown.find(depth);
      const TObject* before = old == shown.end() ? nullptr : &old->second;
      // An object with nothing changed writes no tag, so a still shape costs nothing after its
      // first frame.
      if (before && before->Character == o.Character && before->ScaleFixed == o.ScaleFixed && before->TX == o.TX &&
          before->TY == o.TY && before->AlphaMul == o.AlphaMul)
        continue;
      Tag(body, 26, PlaceObject2(depth, before, o));
    }
    shown = now;
    // Each frame ends with an empty tag, and the tag list ends with a second empty tag after the
    // last frame.
    Tag(body, 1, {});
  }
  Tag(body, 0, {});
  TBits file;
  file.U8('F');
  file.U8('W');
  file.U8('S');
  file.U8(8);
  // The header is three signature letters and a version byte, then the length of the whole file,
  // counting these 8 bytes.
  file.U32(static_cast<uint32_t>(body.Bytes.size() + 8));
  file.Append(body.Bytes);
  return file.Bytes;
}

// The body (after the 8 bytes of the header) as a zlib stream of stored blocks.
std::vector<uint8_t> Compress(const std::vector<uint8_t>& AFile) {
  // The first 8 bytes are copied, so the length field still counts the uncompressed file. Only the
  // first letter changes, to mark the compressed kind.
  std::vector<uint8_t> out(AFile.begin(), AFile.begin() + 8);
  out[0] = 'C';
  out.push_back(0x78);
  out.push_back(0x01);
  size_t pos = 8;
  do {
    // A stored block holds at most 65535 bytes. The do-while writes at least one block, and only
    // the last block has its first byte set to 1.
    const size_t n = std::min<size_t>(AFile.size() - pos, 65535);
    out.push_back(pos + n == AFile.size() ? 1 : 0);
    out.push_back(static_cast<uint8_t>(n));
    out.push_back(static_cast<uint8_t>(n >> 8));
    // Each block length is followed by its complement, both written low byte first.
    out.push_back(static_cast<uint8_t>(~n));
    out.push_back(static_cast<uint8_t>(~n >> 8));
    out.insert(out.end(), AFile.begin() + static_cast<std::ptrdiff_t>(pos),
               AFile.begin() + static_cast<std::ptrdiff_t>(pos + n));
    pos += n;
  } while (pos < AFile.size());
  // The checksum zlib ends its stream with, taken over the uncompressed body and written high byte
  // first, b and then a.
  uint32_t a = 1, b = 0;
  for (size_t i = 8; i < AFile.size(); ++i) {
    a = (a + AFile[i]) % 65521;
    b = (b + a) % 65521;
  }
  for (uint32_t v : {b >> 8, b, a >> 8, a}) out.push_back(static_cast<uint8_t>(v));
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  // "--compressed" counts only as the third argument. Any other third word prints the usage and
  // exits with code 2.
  const bool compressed = argc == 4 && std::string(argv[3]) == "--compressed";
  if (argc != 3 && !compressed) {
    std::cerr << "usage: swfgen SOURCE OUTPUT [--compressed]\n";
    return 2;
  }
  try {
    std::ifstream in(argv[1]);
    if (!in) throw TError(std::string("cannot read ") + argv[1]);
    TMovie movie = TParser().Parse(in);
    std::vector<uint8_t> bytes = Write(movie);
    if (compressed) bytes = Compress(bytes);
    std::string why;
    // The bytes are read back before the file is written, so a movie the reader refuses, or one
    // with a different frame count, never reaches OUTPUT and the program exits with code 1.
    auto check = vg::ReadSwf(bytes.data(), bytes.size(), &why);
    if (!check) throw TError("the movie written does not read back: " + why);
    if (check->Frames.size() != static_cast<size_t>(movie.Frames)) throw TError("the movie read back has other frames");
    if (!os::WriteWholeFile(argv[2], bytes.data(), bytes.size())) throw TError(std::string("cannot write ") + argv[2]);
  } catch (const TError& e) {
    std::cerr << argv[1] << ": " << e.what() << "\n";
    return 1;
  }
  return 0;
}
