/*
 * Reads animation files, optionally zlib-compressed, into a movie of shapes and per-frame
 * placement changes, and plays them. ReadSwf checks the header, inflates a compressed body with a
 * small built-in inflater, and walks the tags with bounded readers whose errors are thrown as
 * TBroken and turned into a reason. Shapes are converted at load time into closed fill outlines
 * and stroke runs in pixels, and point budgets bound the work. To play, ApplySwfFrame folds one
 * frame's changes into a display list keyed by depth, and must run for each frame in order.
 * PaintSwfFrame then draws the list onto a canvas scaled from the stage to a rectangle, and
 * RenderSwfFrame does that into a bitmap.
 */
#include "platform/vg/vgSwf.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "platform/os/Files.h"
#include "platform/vg/vgCanvas.h"
#include "platform/vg/vgRaster.h"

namespace vg {

// ---------------------------------------------------------------------------------------------
// Inflate. The cross toolchains bring no zlib, and the files are small: a plain decoder that
// walks each code bit by bit is fast enough and easy to keep safe.

namespace {

// Decodes a raw deflate stream into FOut, with output capped at FMax bytes. FError is sticky:
// after it is set, every step returns at once and Run reports failure.
class TInflater {
 public:
  TInflater(const uint8_t* AData, size_t ASize, size_t AMaxSize) : FIn(AData), FSize(ASize), FMax(AMaxSize) {}

  // Runs blocks until one marked last has ended; a block type of 3 fails the stream.
  bool Run() {
    bool last = false;
    while (!last && !FError) {
      last = Bits(1) != 0;
      switch (Bits(2)) {
        case 0: Stored(); break;
        case 1: Fixed(); break;
        case 2: Dynamic(); break;
        default: FError = true;
      }
    }
    return !FError;
  }
  // Where the byte after the deflate data starts.
  size_t BytePos() const { return FPos; }
  std::vector<uint8_t>& Output() { return FOut; }

 private:
  struct THuffman {
    // Count[n] is how many symbols have code length n, and Symbol lists the symbols ordered by
    // length, then by value.
    std::array<uint16_t, 16> Count{};
    std::array<uint16_t, 320> Symbol{};
  };

  // Bits are read least significant first and fetched a byte at a time. At most 7 bits are left
  // over after a read, all from the last byte fetched, which is why BytePos and Stored can treat
  // FPos as the next whole byte. Running out of input sets FError and yields 0.
  uint32_t Bits(int N) {
    while (FBitCount < N) {
      if (FPos >= FSize) {
        FError = true;
        return 0;
      }
      FBitBuf |= static_cast<uint32_t>(FIn[FPos++]) << FBitCount;
      FBitCount += 8;
    }
    const uint32_t v = FBitBuf & ((1u << N) - 1);
    FBitBuf >>= N;
    FBitCount -= N;
    return v;
  }

  // Canonical code from code lengths; false when the lengths over-subscribe the code space.
  // An incomplete code is allowed: a code it leaves out fails when it is met.
  static bool Build(THuffman& H, const uint8_t* ALengths, int N) {
    // Zero-length entries land in Count[0], which neither the check below nor Decode looks at.
    H.Count.fill(0);
    for (int i = 0; i < N; ++i) ++H.Count[ALengths[i]];
    // left is the number of codes still free at each length: it doubles per length and loses the
    // codes taken. Example: lengths {1,1,2} leave 0 at length 1 and then -1 at length 2, so they
    // fail.
    int left = 1;
    for (int len = 1; len < 16; ++len) {
      left <<= 1;
      left -= H.Count[len];
      if (left < 0) return false;
    }
    std::array<uint16_t, 16> offs{};
    // offs[len] is where the symbols of that length begin in Symbol.
    for (int len = 1; len < 15; ++len) offs[len + 1] = static_cast<uint16_t>(offs[len] + H.Count[len]);
    for (int i = 0; i < N; ++i)
      if (ALengths[i] != 0) H.Symbol[offs[ALengths[i]]++] = static_cast<uint16_t>(i);
    return true;
  }

  // Walks the code one bit at a time, shifting each new bit in at the bottom. first is the first
  // code of the current length, and index is where that length's symbols start. A code still
  // unmatched after 15 bits, which an incomplete code can produce, fails.
  int Decode(const THuffman& H) {
    int code = 0, first = 0, index = 0;
    for (int len = 1; len < 16; ++len) {
      code |= static_cast<int>(Bits(1));
      if (FError) return -1;
      const int count = H.Count[len];
      if (code - count < first) return H.Symbol[static_cast<size_t>(index + (code - first))];
      index += count;
      first += count;
      first <<= 1;
      code <<= 1;
    }
    FError = true;
    return -1;
  }

  bool Put(uint8_t AByte) {
    if (FOut.size() >= FMax) {
      FError = true;
      return false;
    }
    FOut.push_back(AByte);
    return true;
  }

  // A stored block starts at a byte boundary: the leftover bits are dropped, and since fewer than
  // 8 are ever held, FPos is already the next byte.
  void Stored() {
    FBitBuf = 0;
    FBitCount = 0;
    if (FSize - FPos < 4) {
      FError = true;
      return;
    }
    const unsigned len = FIn[FPos] | (FIn[FPos + 1] << 8);
    const unsigned nlen = FIn[FPos + 2] | (FIn[FPos + 3] << 8);
    FPos += 4;
    // The length must match its ones' complement and must fit both in the remaining input and
    // under the output cap.
    if (len != (~nlen & 0xFFFFu) || FSize - FPos < len || FMax - FOut.size() < len) {
      FError = true;
      return;
    }
    FOut.insert(FOut.end(), FIn + FPos, FIn + FPos + len);
    FPos += len;
  }

  // Decodes symbols until 256 ends the block. Symbols below 256 are literal bytes. Symbols 257 to
  // 285 pick a base and extra bits from the length tables, then a distance symbol does the same
  // from the distance tables.
  void Codes(const THuffman& ALen, const THuffman& ADist) {
    static constexpr uint16_t LenBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                             31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
    static constexpr uint8_t LenExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                             2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    static constexpr uint16_t DistBase[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,
                                              33,  49,  65,  97,  129, 193,  257,  385,  513,  769,
                                              1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
    static constexpr uint8_t DistExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6,
                                              6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
    while (!FError) {
      const int sym = Decode(ALen);
      if (sym < 0) return;
      if (sym < 256) {
        if (!Put(static_cast<uint8_t>(sym))) return;
        continue;
      }
      if (sym == 256) return;
      const int l = sym - 257;
      if (l >= 29) {
        FError = true;
        return;
      }
      const size_t len = LenBase[l] + Bits(LenExtra[l]);
      const int d = Decode(ADist);
      if (d < 0 || d >= 30) {
        FError = true;
        return;
      }
      const size_t dist = DistBase[d] + Bits(DistExtra[d]);
      // A distance may not reach before the first byte written, and the copy must fit under the
      // cap.
      if (FError || dist > FOut.size() || FMax - FOut.size() < len) {
        FError = true;
        return;
      }
      // Byte by byte: the copy may overlap what it writes.
      for (size_t i = 0; i < len; ++i) FOut.push_back(FOut[FOut.size() - dist]);
    }
  }

  // The fixed block's code lengths. Neither set over-subscribes its code space, so Build never
  // refuses them here.
  void Fixed() {
    uint8_t lengths[320];
    int i = 0;
    for (; i < 144; ++i) lengths[i] = 8;
    for (; i < 256; ++i) lengths[i] = 9;
    for (; i < 280; ++i) lengths[i] = 7;
    for (; i < 288; ++i) lengths[i] = 8;
    THuffman len, dist;
    Build(len, lengths, 288);
    for (i = 0; i < 30; ++i) lengths[i] = 5;
    Build(dist, lengths, 30);
    Codes(len, dist);
  }

  // The code-length code's lengths arrive first, 3 bits each, in Order. That code then sends the
  // literal/length and distance lengths as one sequence: 16 repeats the previous length 3 to 6
  // times, 17 writes 3 to 10 zeros and 18 writes 11 to 138.
  void Dynamic() {
    static constexpr uint8_t Order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    const int nlen = static_cast<int>(Bits(5)) + 257;
    const int ndist = static_cast<int>(Bits(5)) + 1;
    const int ncode = static_cast<int>(Bits(4)) + 4;
    if (FError || nlen > 286 || ndist > 30) {
      FError = true;
      return;
    }
    // Zeroed so the code-length symbols not sent (ncode below 19) have length 0.
    uint8_t lengths[320] = {};
    for (int i = 0; i < ncode; ++i) lengths[Order[i]] = static_cast<uint8_t>(Bits(3));
    THuffman lencode, distcode;
    if (FError || !Build(lencode, lengths, 19)) {
      FError = true;
      return;
    }
    int index = 0;
    while (index < nlen + ndist && !FError) {
      int sym = Decode(lencode);
      if (sym < 0) return;
      if (sym < 16) {
        lengths[index++] = static_cast<uint8_t>(sym);
        continue;
      }
      uint8_t value = 0;
      int repeat;
      if (sym == 16) {
        if (index == 0) {
          FError = true;
          return;
        }
        value = lengths[index - 1];
        repeat = 3 + static_cast<int>(Bits(2));
      } else if (sym == 17) {
        repeat = 3 + static_cast<int>(Bits(3));
      } else {
        repeat = 11 + static_cast<int>(Bits(7));
      }
      // A repeat may not run past the declared counts.
      if (index + repeat > nlen + ndist) {
        FError = true;
        return;
      }
      while (repeat--) lengths[index++] = value;
    }
    // Without a code for the block's end the block could never end.
    if (FError || lengths[256] == 0 || !Build(lencode, lengths, nlen) || !Build(distcode, lengths + nlen, ndist)) {
      FError = true;
      return;
    }
    Codes(lencode, distcode);
  }

  const uint8_t* FIn;
  size_t FSize;
  size_t FMax;
  size_t FPos = 0;
  // Bits fetched from the input but not yet consumed, lowest first.
  uint32_t FBitBuf = 0;
  int FBitCount = 0;
  bool FError = false;
  std::vector<uint8_t> FOut;
};

// The checksum a zlib stream ends with: two running sums modulo 65521, packed high and low.
uint32_t Adler32(const std::vector<uint8_t>& AData) {
  uint32_t a = 1, b = 0;
  for (uint8_t c : AData) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  return (b << 16) | a;
}

}  // namespace

// Checks the two-byte header, inflates what follows with output capped at AMaxSize, then compares
// the big-endian checksum after the deflate data. Any failure gives nullopt, and bytes after the
// checksum are ignored. Six bytes is the header plus the checksum.
std::optional<std::vector<uint8_t>> ZlibInflate(const uint8_t* AData, size_t ASize, size_t AMaxSize) {
  if (!AData || ASize < 6) return std::nullopt;
  const unsigned cmf = AData[0], flg = AData[1];
  // Deflate, a window of at most 32 KB, no preset dictionary, and the header's check.
  if ((cmf & 15) != 8 || (cmf >> 4) > 7 || (flg & 0x20) != 0 || (cmf * 256 + flg) % 31 != 0) return std::nullopt;
  TInflater inflater(AData + 2, ASize - 2, AMaxSize);
  if (!inflater.Run()) return std::nullopt;
  // BytePos counts from the inflater's input, which starts after the header.
  const size_t at = 2 + inflater.BytePos();
  if (ASize - at < 4) return std::nullopt;
  const uint32_t sum = (uint32_t{AData[at]} << 24) | (uint32_t{AData[at + 1]} << 16) |
                       (uint32_t{AData[at + 2]} << 8) | uint32_t{AData[at + 3]};
  if (sum != Adler32(inflater.Output())) return std::nullopt;
  return std::move(inflater.Output());
}

// ---------------------------------------------------------------------------------------------
// The file's structures.

namespace {

constexpr float TwipsPerPixel = 20;

struct TBroken {
  std::string Reason;
};

// Bytes and bit fields of one span; reading past its end throws TBroken.
class TReader {
 public:
  // Reads little-endian values and big-endian bit fields from one span; only the bit reads keep a
  // partial byte.
  TReader(const uint8_t* AData, size_t ASize) : FData(AData), FSize(ASize) {}

  size_t Pos() const { return FPos; }
  size_t Remaining() const { return FSize - FPos; }
  const uint8_t* Here() const { return FData + FPos; }

  // Drops the rest of a partly read byte, so the next read starts at a byte boundary.
  void Align() { FBitCount = 0; }
  uint8_t U8() {
    Align();
    Need(1);
    return FData[FPos++];
  }
  uint16_t U16() {
    Align();
    Need(2);
    const uint16_t v = static_cast<uint16_t>(FData[FPos] | (FData[FPos + 1] << 8));
    FPos += 2;
    return v;
  }
  uint32_t U32() {
    const uint32_t lo = U16();
    return lo | (uint32_t{U16()} << 16);
  }
  void Skip(size_t N) {
    Align();
    Need(N);
    FPos += N;
  }
  // Up to 32 bits, most significant first.
  uint32_t UB(int N) {
    // A width of 0 reads nothing and gives 0.
    uint32_t v = 0;
    for (int i = 0; i < N; ++i) {
      if (FBitCount == 0) {
        Need(1);
        FByte = FData[FPos++];
        FBitCount = 8;
      }
      --FBitCount;
      v = (v << 1) | ((FByte >> FBitCount) & 1u);
    }
    return v;
  }
  // Sign-extends an N-bit two's-complement field. Example: N 3 and bits 110 give 6, whose top bit
  // is set, so the result is -2. FB divides such a field by 65536, so 98304 reads as 1.5.
  int32_t SB(int N) {
    if (N == 0) return 0;
    const uint32_t v = UB(N);
    if (N < 32 && (v & (1u << (N - 1)))) return static_cast<int32_t>(v | ~((1u << N) - 1));
    return static_cast<int32_t>(v);
  }
  // 16.16 fixed point.
  float FB(int N) { return static_cast<float>(SB(N)) / 65536.0f; }
  // The zero terminator is consumed, not kept; a string without one throws.
  std::string String() {
    Align();
    std::string s;
    while (true) {
      const uint8_t c = U8();
      if (c == 0) return s;
      s.push_back(static_cast<char>(c));
    }
  }

 private:
  // FPos never passes FSize, so the subtraction cannot wrap.
  void Need(size_t N) const {
    if (FSize - FPos < N) throw TBroken{"the data ends inside a record"};
  }
  const uint8_t* FData;
  size_t FSize;
  size_t FPos = 0;
  uint8_t FByte = 0;
  int FBitCount = 0;
};

// A 5-bit field width, then minimum x, maximum x, minimum y and maximum y as signed twips, padded
// to a byte. Example: 200 twips becomes 10 px.
TvgRect ReadRect(TReader& R) {
  R.Align();
  const int n = static_cast<int>(R.UB(5));
  const float x0 = static_cast<float>(R.SB(n)), x1 = static_cast<float>(R.SB(n));
  const float y0 = static_cast<float>(R.SB(n)), y1 = static_cast<float>(R.SB(n));
  R.Align();
  return {x0 / TwipsPerPixel, y0 / TwipsPerPixel, x1 / TwipsPerPixel, y1 / TwipsPerPixel};
}

// An optional scale pair and an optional rotate/skew pair, each with its own field width, then the
// translation, which is always present and converted to pixels. Fields that are absent keep
// TvgSwfMatrix's defaults.
TvgSwfMatrix ReadMatrix(TReader& R) {
  R.Align();
  TvgSwfMatrix m;
  if (R.UB(1)) {
    const int n = static_cast<int>(R.UB(5));
    m.A = R.FB(n);
    m.D = R.FB(n);
  }
  if (R.UB(1)) {
    const int n = static_cast<int>(R.UB(5));
    m.B = R.FB(n);
    m.C = R.FB(n);
  }
  const int n = static_cast<int>(R.UB(5));
  m.TX = static_cast<float>(R.SB(n)) / TwipsPerPixel;
  m.TY = static_cast<float>(R.SB(n)) / TwipsPerPixel;
  R.Align();
  return m;
}

TvgSwfColorTransform ReadColorTransform(TReader& R, bool AWithAlpha) {
  R.Align();
  TvgSwfColorTransform c;
  // The add flag comes before the multiply flag, but the multipliers are stored first, and all
  // fields share one width. Multipliers are 8.8, so 256 is 1.0.
  const bool hasAdd = R.UB(1) != 0, hasMul = R.UB(1) != 0;
  const int n = static_cast<int>(R.UB(4));
  if (hasMul) {
    c.MulR = static_cast<float>(R.SB(n)) / 256.0f;
    c.MulG = static_cast<float>(R.SB(n)) / 256.0f;
    c.MulB = static_cast<float>(R.SB(n)) / 256.0f;
    if (AWithAlpha) c.MulA = static_cast<float>(R.SB(n)) / 256.0f;
  }
  if (hasAdd) {
    c.AddR = static_cast<float>(R.SB(n));
    c.AddG = static_cast<float>(R.SB(n));
    c.AddB = static_cast<float>(R.SB(n));
    if (AWithAlpha) c.AddA = static_cast<float>(R.SB(n));
  }
  R.Align();
  return c;
}

TvgColor ReadColor(TReader& R, bool AWithAlpha) {
  const uint32_t r = R.U8(), g = R.U8(), b = R.U8();
  const uint32_t a = AWithAlpha ? R.U8() : 255u;
  // Packed with alpha in the top byte, then red, green and blue; without alpha the colour is
  // opaque.
  return (a << 24) | (r << 16) | (g << 8) | b;
}

// One edge in twips; a curve has a control point.
struct TEdge {
  // Ends are absolute twips, and the style indices are the ones current when the edge was read.
  int32_t X0, Y0, X1, Y1;
  int32_t CX = 0, CY = 0;
  bool Curve = false;
  uint32_t Fill0 = 0, Fill1 = 0, Line = 0;  // indices into the shape's styles, 0 = none
};

struct TFillStyle {
  TvgColor Color = vgColorNull;
};
struct TLineStyle {
  float Width = 0;
  TvgColor Color = vgColorNull;
};

class TShapeReader {
 public:
  // Parses one shape definition: the bounds, the style tables, then records up to the end flag.
  // Edges are collected first and then grouped by style into fills and strokes. The point budget
  // is shared by the whole file and charged per edge.
  TShapeReader(TReader& AReader, int AShapeVersion, size_t& APointBudget)
      : R(AReader), FVersion(AShapeVersion), FBudget(APointBudget) {}

  TvgSwfShape Read() {
    TvgSwfShape shape;
    shape.Bounds = ReadRect(R);
    ReadStyles();
    // Bit widths of the style numbers in the records that follow; a new style table resets them.
    int fillBits = static_cast<int>(R.UB(4)), lineBits = static_cast<int>(R.UB(4));
    int32_t x = 0, y = 0;
    uint32_t fill0 = 0, fill1 = 0, line = 0;
    while (true) {
      // A 0 bit starts a non-edge record. Flag 1 moves the pen to an absolute point, 2 and 4 set
      // the two fills, 8 sets the line and 16 brings new tables; no flags ends the shape.
      if (R.UB(1) == 0) {
        const uint32_t flags = R.UB(5);
        if (flags == 0) break;
        if (flags & 1) {
          const int n = static_cast<int>(R.UB(5));
          x = R.SB(n);
          y = R.SB(n);
        }
        if (flags & 2) fill0 = StyleIndex(R.UB(fillBits), FFillBase, FFills.size());
        if (flags & 4) fill1 = StyleIndex(R.UB(fillBits), FFillBase, FFills.size());
        if (flags & 8) line = StyleIndex(R.UB(lineBits), FLineBase, FLines.size());
        if (flags & 16) {
          if (FVersion < 2) throw TBroken{"new styles in a first-version shape"};
          ReadStyles();
          // Numbers from the old tables mean nothing in the new ones, so the current styles go
          // back to none.
          fill0 = fill1 = line = 0;
          fillBits = static_cast<int>(R.UB(4));
          lineBits = static_cast<int>(R.UB(4));
        }
        continue;
      }
      // An edge starts at the pen, its deltas are relative to it, and the pen moves to its end.
      TEdge e{x, y, x, y};
      e.Fill0 = fill0;
      e.Fill1 = fill1;
      e.Line = line;
      const bool straight = R.UB(1) != 0;
      // The field width is stored less 2.
      const int n = static_cast<int>(R.UB(4)) + 2;
      if (straight) {
        // A general line carries both deltas; otherwise one bit picks a vertical (y only) or a
        // horizontal (x only) line.
        if (R.UB(1)) {
          e.X1 = Add(x, R.SB(n));
          e.Y1 = Add(y, R.SB(n));
        } else if (R.UB(1)) {
          e.Y1 = Add(y, R.SB(n));
        } else {
          e.X1 = Add(x, R.SB(n));
        }
      } else {
        e.Curve = true;
        // The control point is a delta from the pen, and the end is a delta from the control
        // point.
        e.CX = Add(x, R.SB(n));
        e.CY = Add(y, R.SB(n));
        e.X1 = Add(e.CX, R.SB(n));
        e.Y1 = Add(e.CY, R.SB(n));
      }
      x = e.X1;
      y = e.Y1;
      // A curve is charged 16, the most points AppendEdge can give it, and a line is charged 1.
      Spend(e.Curve ? 16 : 1);
      FEdges.push_back(e);
    }
    R.Align();
    BuildFills(shape);
    BuildStrokes(shape);
    return shape;
  }

 private:
  // Coordinates must stay within half the int32 range; a file that goes beyond it is rejected.
  static int32_t Add(int32_t A, int32_t B) {
    const int64_t v = int64_t{A} + B;
    if (v > INT32_MAX / 2 || v < INT32_MIN / 2) throw TBroken{"an edge runs out of range"};
    return static_cast<int32_t>(v);
  }

  void Spend(size_t APoints) {
    if (FBudget < APoints) throw TBroken{"too many points"};
    FBudget -= APoints;
  }

  // A style number of the current table as an index into all the shape's styles.
  static uint32_t StyleIndex(uint32_t AIndex, size_t ABase, size_t ACount) {
    // Example: after a first table of 3 fills (indices 1 to 3), a second table's base is 3, so its
    // number 2 becomes 5; number 0 stays none.
    if (AIndex == 0) return 0;
    if (ABase + AIndex >= ACount) throw TBroken{"a style number past its table"};
    return static_cast<uint32_t>(ABase + AIndex);
  }

  size_t Count() {
    // One byte, or from version 2 on, 0xFF followed by a 16-bit count.
    size_t n = R.U8();
    if (n == 0xFF && FVersion >= 2) n = R.U16();
    return n;
  }

  // Appends a fill table and then a line table to the shape's tables; colours carry alpha from
  // version 3 on.
  void ReadStyles() {
    const bool alpha = FVersion >= 3;
    // One less than the first new entry, since style numbers start at 1.
    FFillBase = FFills.size() - 1;
    for (size_t i = Count(); i > 0; --i) {
      TFillStyle f;
      const uint8_t type = R.U8();
      if (type == 0x00) {
        f.Color = ReadColor(R, alpha);
      } else if (type == 0x10 || type == 0x12) {
        // Gradients are shown in their average colour.
        ReadMatrix(R);
        R.Align();
        // Two 4-bit fields: the first is skipped, and the second is the number of gradient
        // records.
        R.UB(4);
        const uint32_t n = R.UB(4);
        R.Align();
        uint32_t sum[4] = {};
        for (uint32_t k = 0; k < n; ++k) {
          // Each record's one-byte ratio is skipped; only its colour is used.
          R.U8();
          const TvgColor c = ReadColor(R, alpha);
          // Channel 0 is the lowest byte (blue) and 3 is alpha. Example: opaque black and opaque
          // red stops average to red 127 at full alpha.
          for (int ch = 0; ch < 4; ++ch) sum[ch] += (c >> (8 * ch)) & 0xFF;
        }
        if (n > 0) f.Color = (sum[3] / n) << 24 | (sum[2] / n) << 16 | (sum[1] / n) << 8 | (sum[0] / n);
      } else if (type >= 0x40 && type <= 0x43) {
        // Pictures are not played: the area stays empty.
        R.U16();
        ReadMatrix(R);
      } else {
        throw TBroken{"an unknown fill style"};
      }
      FFills.push_back(f);
    }
    FLineBase = FLines.size() - 1;
    for (size_t i = Count(); i > 0; --i) {
      TLineStyle l;
      // Stored in twips.
      l.Width = static_cast<float>(R.U16()) / TwipsPerPixel;
      l.Color = ReadColor(R, alpha);
      FLines.push_back(l);
    }
  }

  // The points after an edge's start, curves flattened.
  static void AppendEdge(std::vector<TvgPoint>& APoints, int32_t AX0, int32_t AY0, int32_t AX1, int32_t AY1,
                         bool ACurve, int32_t ACX, int32_t ACY) {
    // Curves are quadratic and split into n steps: half the control polygon's length in pixels,
    // rounded up and kept within 2..16. Example: a 10 px control polygon gives n 5, so 4 inner
    // points and then the end.
    const float x0 = AX0 / TwipsPerPixel, y0 = AY0 / TwipsPerPixel;
    const float x1 = AX1 / TwipsPerPixel, y1 = AY1 / TwipsPerPixel;
    if (ACurve) {
      const float cx = ACX / TwipsPerPixel, cy = ACY / TwipsPerPixel;
      const float len = std::hypot(cx - x0, cy - y0) + std::hypot(x1 - cx, y1 - cy);
      const int n = std::clamp(static_cast<int>(std::ceil(len / 2)), 2, 16);
      for (int i = 1; i < n; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(n), u = 1 - t;
        APoints.push_back({u * u * x0 + 2 * u * t * cx + t * t * x1, u * u * y0 + 2 * u * t * cy + t * t * y1});
      }
    }
    APoints.push_back({x1, y1});
  }

  // Each fill's edges, the ones with the fill on their left turned round, joined end to start
  // into closed outlines; the outlines go into one even-odd list that comes back to the first
  // outline's start after each, so the moves between them cancel.
  void BuildFills(TvgSwfShape& AShape) {
    // Fills with zero alpha and fills that no edge uses are left out.
    struct TDirected {
      size_t Edge;
      bool Reversed;
    };
    // Packs a point into one map key, with x in the high 32 bits and y in the low 32.
    auto key = [](int32_t X, int32_t Y) { return (uint64_t{static_cast<uint32_t>(X)} << 32) | static_cast<uint32_t>(Y); };
    // One pass sorts the edges by fill: a file may hold many styles and many edges.
    std::vector<std::vector<TDirected>> byFill(FFills.size());
    // Edges with Fill1 are kept as read; edges with Fill0 are taken reversed.
    for (size_t i = 0; i < FEdges.size(); ++i) {
      if (FEdges[i].Fill1 != 0) byFill[FEdges[i].Fill1].push_back({i, false});
      if (FEdges[i].Fill0 != 0) byFill[FEdges[i].Fill0].push_back({i, true});
    }
    for (uint32_t f = 1; f < FFills.size(); ++f) {
      const std::vector<TDirected>& edges = byFill[f];
      if (FFills[f].Color >> 24 == 0 || edges.empty()) continue;
      std::unordered_map<uint64_t, std::vector<size_t>> starts;
      auto from = [&](const TDirected& D) {
        const TEdge& e = FEdges[D.Edge];
        return D.Reversed ? key(e.X1, e.Y1) : key(e.X0, e.Y0);
      };
      // Built from the last index down, so the back of each list is its lowest index and outlines
      // follow the file's edge order.
      for (size_t i = edges.size(); i-- > 0;) starts[from(edges[i])].push_back(i);
      std::vector<bool> used(edges.size(), false);
      TvgSwfFill fill;
      fill.Color = FFills[f].Color;
      TvgPoint anchor{};
      // Each unused edge starts an outline that follows edges from end to start until it reaches
      // its own start point again.
      for (size_t first = 0; first < edges.size(); ++first) {
        if (used[first]) continue;
        size_t cur = first;
        const TEdge& e0 = FEdges[edges[first].Edge];
        const int32_t sx = edges[first].Reversed ? e0.X1 : e0.X0, sy = edges[first].Reversed ? e0.Y1 : e0.Y0;
        const TvgPoint start{sx / TwipsPerPixel, sy / TwipsPerPixel};
        if (fill.Points.empty()) anchor = start;
        fill.Points.push_back(start);
        while (true) {
          used[cur] = true;
          const TEdge& e = FEdges[edges[cur].Edge];
          int32_t ex, ey;
          if (edges[cur].Reversed) {
            AppendEdge(fill.Points, e.X1, e.Y1, e.X0, e.Y0, e.Curve, e.CX, e.CY);
            ex = e.X0;
            ey = e.Y0;
          } else {
            AppendEdge(fill.Points, e.X0, e.Y0, e.X1, e.Y1, e.Curve, e.CX, e.CY);
            ex = e.X1;
            ey = e.Y1;
          }
          if (ex == sx && ey == sy) break;
          auto it = starts.find(key(ex, ey));
          size_t next = SIZE_MAX;
          if (it != starts.end()) {
            // Entries already taken by another outline are dropped as they are met.
            auto& list = it->second;
            while (!list.empty() && used[list.back()]) list.pop_back();
            if (!list.empty()) {
              next = list.back();
              list.pop_back();
            }
          }
          if (next == SIZE_MAX) {
            // An outline left open is closed straight back to its start.
            fill.Points.push_back(start);
            break;
          }
          cur = next;
        }
        fill.Points.push_back(anchor);
      }
      AShape.Fills.push_back(std::move(fill));
    }
  }

  // Each line style's edges in the order drawn, split where one does not start at the end of
  // the one before.
  void BuildStrokes(TvgSwfShape& AShape) {
    // Indexed by line style; slot 0 stays empty.
    std::vector<TvgSwfStroke> strokes(FLines.size());
    std::vector<const TEdge*> last(FLines.size(), nullptr);
    for (const TEdge& e : FEdges) {
      if (e.Line == 0 || FLines[e.Line].Color >> 24 == 0) continue;
      TvgSwfStroke& stroke = strokes[e.Line];
      const TEdge* before = last[e.Line];
      // A new run starts when this style's previous edge does not end where this one begins.
      if (!before || e.X0 != before->X1 || e.Y0 != before->Y1) {
        stroke.Runs.emplace_back();
        stroke.Runs.back().push_back({e.X0 / TwipsPerPixel, e.Y0 / TwipsPerPixel});
      }
      AppendEdge(stroke.Runs.back(), e.X0, e.Y0, e.X1, e.Y1, e.Curve, e.CX, e.CY);
      // Points into FEdges, which no longer changes here.
      last[e.Line] = &e;
    }
    // Only styles that drew something are kept, in style order.
    for (uint32_t l = 1; l < FLines.size(); ++l) {
      if (strokes[l].Runs.empty()) continue;
      strokes[l].Color = FLines[l].Color;
      strokes[l].Width = FLines[l].Width;
      AShape.Strokes.push_back(std::move(strokes[l]));
    }
  }

  TReader& R;
  int FVersion;
  size_t& FBudget;
  // Style 0 means "none": the tables hold a blank one first, and a table read later follows
  // the earlier ones (its numbers start after them).
  std::vector<TFillStyle> FFills{TFillStyle{}};
  std::vector<TLineStyle> FLines{TLineStyle{}};
  size_t FFillBase = 0, FLineBase = 0;
  std::vector<TEdge> FEdges;
};

enum : uint16_t {
  TagEnd = 0,
  TagShowFrame = 1,
  TagDefineShape = 2,
  TagPlaceObject = 4,
  TagRemoveObject = 5,
  TagSetBackgroundColor = 9,
  TagDefineShape2 = 22,
  TagPlaceObject2 = 26,
  TagRemoveObject2 = 28,
  TagDefineShape3 = 32,
};

// Each tag gets its own reader limited to its length, so a handler cannot read past its tag. The
// outer reader skips the full length whatever the handler read. Changes collect in pending and
// become a frame at each show-frame tag, so changes after the last one are dropped.
TvgSwfMovie ReadBody(const uint8_t* AData, size_t ASize, int AVersion, bool ACompressed) {
  TvgSwfMovie movie;
  movie.Version = AVersion;
  movie.Compressed = ACompressed;
  TReader r(AData, ASize);
  movie.FrameRect = ReadRect(r);
  // 8.8 fixed point: 0x1800 gives 24 frames a second.
  movie.FrameRate = static_cast<float>(r.U16()) / 256.0f;
  r.U16();  // the frame count announced; the frames shown are what counts
  // One budget for all the shapes of the file.
  size_t budget = SwfMaxPoints;
  TvgSwfFrame pending;
  bool ended = false;
  while (!ended) {
    const uint16_t header = r.U16();
    // The upper 10 bits are the tag code and the lower 6 the length; a length of 63 means a 32-bit
    // length follows.
    const uint16_t code = header >> 6;
    size_t length = header & 0x3F;
    if (length == 0x3F) length = r.U32();
    if (length > r.Remaining()) throw TBroken{"a tag runs past the end of the file"};
    TReader tag(r.Here(), length);
    r.Skip(length);
    switch (code) {
      case TagEnd:
        ended = true;
        break;
      case TagShowFrame:
        if (movie.Frames.size() >= SwfMaxFrames) throw TBroken{"too many frames"};
        movie.Frames.push_back(std::move(pending));
        pending = {};
        break;
      case TagSetBackgroundColor:
        movie.Background = ReadColor(tag, false);
        movie.HasBackground = true;
        break;
      case TagDefineShape:
      case TagDefineShape2:
      case TagDefineShape3: {
        const uint16_t id = tag.U16();
        const int version = code == TagDefineShape ? 1 : code == TagDefineShape2 ? 2 : 3;
        // A later definition with the same id replaces the earlier one.
        movie.Shapes[id] = TShapeReader(tag, version, budget).Read();
        break;
      }
      case TagPlaceObject: {
        TvgSwfPlacement p;
        p.HasCharacter = true;
        p.CharacterId = tag.U16();
        p.Depth = tag.U16();
        p.HasMatrix = true;
        p.Matrix = ReadMatrix(tag);
        // This older form carries a colour transform only when bytes remain in the tag.
        if (tag.Remaining() > 0) {
          p.HasColorTransform = true;
          p.ColorTransform = ReadColorTransform(tag, false);
        }
        pending.Changes.push_back(p);
        break;
      }
      case TagPlaceObject2: {
        TvgSwfPlacement p;
        const uint8_t flags = tag.U8();
        p.Depth = tag.U16();
        // A move changes the item already at this depth instead of placing a new one; see
        // ApplySwfFrame.
        p.Move = (flags & 0x01) != 0;
        p.HasCharacter = (flags & 0x02) != 0;
        if (p.HasCharacter) p.CharacterId = tag.U16();
        p.HasMatrix = (flags & 0x04) != 0;
        if (p.HasMatrix) p.Matrix = ReadMatrix(tag);
        p.HasColorTransform = (flags & 0x08) != 0;
        if (p.HasColorTransform) p.ColorTransform = ReadColorTransform(tag, true);
        // Ratio, name, clip depth and actions follow; nothing here plays them.
        pending.Changes.push_back(p);
        break;
      }
      case TagRemoveObject:
      case TagRemoveObject2: {
        TvgSwfPlacement p;
        p.Kind = TvgSwfPlacement::Remove;
        // The older form names the character first, and only the depth is kept.
        if (code == TagRemoveObject) tag.U16();
        p.Depth = tag.U16();
        pending.Changes.push_back(p);
        break;
      }
      default:
        break;  // not played: skipped whole
    }
    // The body must end with its end tag, not simply run out.
    if (!ended && r.Remaining() == 0) throw TBroken{"the file ends without its end tag"};
  }
  if (movie.Frames.empty()) throw TBroken{"the file shows no frame"};
  return movie;
}

}  // namespace

// The 8-byte header holds a signature whose first byte tells plain from compressed, a version byte
// and the little-endian total length, header included. A plain body is read up to that length, and
// trailing bytes are ignored. A compressed body must inflate to exactly length - 8 bytes. Reader
// errors become AReason.
std::optional<TvgSwfMovie> ReadSwf(const uint8_t* AData, size_t ASize, std::string* AReason) {
  auto fail = [&](const std::string& AWhy) -> std::optional<TvgSwfMovie> {
    if (AReason) *AReason = AWhy;
    return std::nullopt;
  };
  if (!AData || ASize < 8) return fail("too short for a header");
  const bool compressed = AData[0] == 'C';
  if ((AData[0] != 'F' && !compressed) || AData[1] != 'W' || AData[2] != 'S') return fail("not an animation file");
  const int version = AData[3];
  const size_t length = uint32_t{AData[4]} | (uint32_t{AData[5]} << 8) | (uint32_t{AData[6]} << 16) |
                        (uint32_t{AData[7]} << 24);
  if (length < 8 || length > SwfMaxFileSize) return fail("a file length out of range");
  try {
    if (!compressed) {
      if (ASize < length) return fail("the file is shorter than its header says");
      return ReadBody(AData + 8, length - 8, version, false);
    }
    // The announced body size is the cap, so a stream that would inflate further fails instead of
    // growing.
    auto body = ZlibInflate(AData + 8, ASize - 8, length - 8);
    if (!body) return fail("a broken compressed stream");
    if (body->size() != length - 8) return fail("the file is shorter than its header says");
    return ReadBody(body->data(), body->size(), version, true);
  } catch (const TBroken& e) {
    return fail(e.Reason);
  }
}

std::optional<TvgSwfMovie> LoadSwfFile(const std::string& AFileName, std::string* AReason) {
  auto data = os::ReadWholeFile(AFileName);
  if (!data) {
    if (AReason) *AReason = "the file cannot be read";
    return std::nullopt;
  }
  return ReadSwf(data->data(), data->size(), AReason);
}

// ---------------------------------------------------------------------------------------------
// Playing.

TvgColor TvgSwfColorTransform::Apply(TvgColor AColor) const {
  // Each channel is value*mul+add, with a non-finite result taken as 0, clamped to 0..255 and
  // rounded. Example: 200 with mul 0.5 and add 10 gives 110.
  auto ch = [](uint32_t AValue, float AMul, float AAdd) {
    const float v = static_cast<float>(AValue) * AMul + AAdd;
    return static_cast<uint32_t>(std::clamp(std::isfinite(v) ? v : 0.0f, 0.0f, 255.0f) + 0.5f);
  };
  return ch(AColor >> 24, MulA, AddA) << 24 | ch((AColor >> 16) & 0xFF, MulR, AddR) << 16 |
         ch((AColor >> 8) & 0xFF, MulG, AddG) << 8 | ch(AColor & 0xFF, MulB, AddB);
}

// Folds one frame's changes into the list. Frames must be applied in order from the first, since
// each builds on the list the earlier ones left.
void ApplySwfFrame(const TvgSwfMovie& AMovie, size_t AFrame, TvgSwfDisplayList& AList) {
  if (AFrame >= AMovie.Frames.size()) return;
  for (const TvgSwfPlacement& p : AMovie.Frames[AFrame].Changes) {
    if (p.Kind == TvgSwfPlacement::Remove) {
      AList.erase(p.Depth);
      continue;
    }
    auto it = AList.find(p.Depth);
    // A plain place replaces the item at its depth with a fresh one. A move of an existing item
    // keeps its fields and overwrites only the ones it carries.
    if (!p.Move || it == AList.end()) {
      // A new object; a move of nothing without a shape to put there changes nothing.
      if (!p.HasCharacter) continue;
      it = AList.insert_or_assign(p.Depth, TvgSwfDisplayItem{}).first;
    }
    if (p.HasCharacter) it->second.CharacterId = p.CharacterId;
    if (p.HasMatrix) it->second.Matrix = p.Matrix;
    if (p.HasColorTransform) it->second.ColorTransform = p.ColorTransform;
  }
}

namespace {

// A round dot: the ends of an open line.
void Dot(TvgCanvas& ACanvas, TvgPoint C, float R, const TvgBrush& ABrush, float AOpacity) {
  // A 16-sided polygon stands for the circle.
  constexpr int Sides = 16;
  std::vector<TvgPoint> pts;
  for (int i = 0; i < Sides; ++i) {
    const float a = static_cast<float>(i) * 6.2831853f / Sides;
    pts.push_back({C.X + R * std::cos(a), C.Y + R * std::sin(a)});
  }
  ACanvas.FillPolygon(pts, ABrush, AOpacity);
}

// A line AHalf either side of a run of points, as one area with mitred joins, so a translucent
// line is as even as an opaque one (pieces that overlapped would show darker at each join).
// A closed run is a band: its outer and inner edges, filled even-odd.
void StrokeRun(TvgCanvas& ACanvas, std::vector<TvgPoint> P, float AHalf, const TvgBrush& ABrush, float AOpacity) {
  // Near-duplicate neighbours are removed, since they would make zero-length segments with no
  // direction.
  P.erase(std::unique(P.begin(), P.end(),
                      [](TvgPoint A, TvgPoint B) { return std::fabs(A.X - B.X) < 1e-4f && std::fabs(A.Y - B.Y) < 1e-4f; }),
          P.end());
  if (P.size() < 2) {
    if (!P.empty()) Dot(ACanvas, P[0], AHalf, ABrush, AOpacity);
    return;
  }
  // A run of more than three points that returns to its start is closed: the repeated end is
  // dropped, and the ends join like any corner.
  const bool closed = P.size() > 3 && std::fabs(P.front().X - P.back().X) < 1e-4f &&
                      std::fabs(P.front().Y - P.back().Y) < 1e-4f;
  if (closed) P.pop_back();
  const size_t n = P.size();
  // The unit normal of the segment from point i to the next.
  std::vector<TvgPoint> normal(n);
  // Left-hand normal; a zero-length segment gets none.
  for (size_t i = 0; i < n; ++i) {
    const TvgPoint a = P[i], b = P[(i + 1) % n];
    const float len = std::hypot(b.X - a.X, b.Y - a.Y);
    normal[i] = len > 0 ? TvgPoint{-(b.Y - a.Y) / len, (b.X - a.X) / len} : TvgPoint{0, 0};
  }
  std::vector<TvgPoint> offset(n);
  for (size_t i = 0; i < n; ++i) {
    const bool end = !closed && (i == 0 || i + 1 == n);
    if (end) {
      // Ends are offset square to their own segment, and the dots drawn below round them.
      const TvgPoint m = normal[i == 0 ? 0 : n - 2];
      offset[i] = {m.X * AHalf, m.Y * AHalf};
      continue;
    }
    // Interior points move along the bisector of the two adjacent normals.
    const TvgPoint a = normal[(i + n - 1) % n], b = normal[i];
    TvgPoint m{a.X + b.X, a.Y + b.Y};
    const float len = std::hypot(m.X, m.Y);
    // Normals that nearly cancel mean the line turns straight back; the bisector is undefined, so
    // the outgoing normal is used.
    if (len < 1e-3f) {
      offset[i] = {b.X * AHalf, b.Y * AHalf};
      continue;
    }
    m = {m.X / len, m.Y / len};
    // Mitres longer than twice the half width are cut to it.
    const float reach = AHalf / std::max(0.5f, m.X * b.X + m.Y * b.Y);
    // The dot product is the cosine of half the turn. Example: a right-angle turn gives 0.707, so
    // the reach is about 1.41 times the half width.
    offset[i] = {m.X * reach, m.Y * reach};
  }
  std::vector<TvgPoint> outline;
  outline.reserve(2 * n + 3);
  // One side of the line, walked forward.
  for (size_t i = 0; i < n; ++i) outline.push_back({P[i].X + offset[i].X, P[i].Y + offset[i].Y});
  // A closed run adds the outer ring and closes it, then adds the inner ring and closes that, then
  // returns to the outer start, so the even-odd fill leaves the middle empty.
  if (closed) {
    outline.push_back(outline.front());
    for (size_t i = 0; i < n; ++i) outline.push_back({P[i].X - offset[i].X, P[i].Y - offset[i].Y});
    outline.push_back({P[0].X - offset[0].X, P[0].Y - offset[0].Y});
    outline.push_back(outline.front());
  } else {
    // An open run walks the other side back, making one loop.
    for (size_t i = n; i-- > 0;) outline.push_back({P[i].X - offset[i].X, P[i].Y - offset[i].Y});
  }
  ACanvas.FillPolygon(outline, ABrush, AOpacity);
  if (!closed) {
    Dot(ACanvas, P.front(), AHalf, ABrush, AOpacity);
    Dot(ACanvas, P.back(), AHalf, ABrush, AOpacity);
  }
}

}  // namespace

// Maps the stage to ADest with separate x and y scales and fills the background. Each listed
// item's shape is then drawn through its matrix and colour transform, fills first and strokes
// after. An empty stage or destination, or an opacity not above 0, draws nothing.
void PaintSwfFrame(TvgCanvas& ACanvas, const TvgSwfMovie& AMovie, const TvgSwfDisplayList& AList,
                   const TvgRect& ADest, float AOpacity) {
  const TvgRect& stage = AMovie.FrameRect;
  if (stage.IsEmpty() || ADest.IsEmpty() || !(AOpacity > 0)) return;
  const float sx = ADest.Width() / stage.Width(), sy = ADest.Height() / stage.Height();
  if (AMovie.HasBackground) ACanvas.FillRect(ADest, 0, 0, TvgBrush::Solid(AMovie.Background), AOpacity);
  std::vector<TvgPoint> pts;
  // A file may place one large shape at thousands of depths: a frame draws a bounded number
  // of points, and what is beyond them is left out.
  size_t budget = SwfMaxFramePoints;
  for (const auto& [depth, item] : AList) {
    (void)depth;
    // Items whose character is not a defined shape are skipped.
    auto found = AMovie.Shapes.find(item.CharacterId);
    if (found == AMovie.Shapes.end()) continue;
    const TvgSwfShape& shape = found->second;
    size_t cost = 0;
    for (const TvgSwfFill& fill : shape.Fills) cost += fill.Points.size();
    for (const TvgSwfStroke& stroke : shape.Strokes)
      for (const auto& run : stroke.Runs) cost += run.size();
    // The first shape over the remaining budget ends the frame, so the items after it are not
    // drawn either.
    if (cost > budget) break;
    budget -= cost;
    const TvgSwfMatrix& m = item.Matrix;
    auto map = [&](TvgPoint P) {
      const TvgPoint q = m.Map(P);
      // Example: a stage 550 wide drawn into 275 pixels gives sx 0.5, so x 100 maps to ADest.Left
      // + 50.
      return TvgPoint{ADest.Left + (q.X - stage.Left) * sx, ADest.Top + (q.Y - stage.Top) * sy};
    };
    for (const TvgSwfFill& fill : shape.Fills) {
      const TvgColor color = item.ColorTransform.Apply(fill.Color);
      if (color >> 24 == 0) continue;
      pts.clear();
      for (TvgPoint p : fill.Points) pts.push_back(map(p));
      ACanvas.FillPolygon(pts, TvgBrush::Solid(color), AOpacity);
    }
    // Line widths scale with the object and the stage, and never fall below a pixel.
    const float scale = std::sqrt(std::fabs((m.A * m.D - m.B * m.C) * sx * sy));
    // The scale is the square root of the area scale: an identity matrix with sx and sy of 2 gives
    // 2.
    for (const TvgSwfStroke& stroke : shape.Strokes) {
      const TvgColor color = item.ColorTransform.Apply(stroke.Color);
      if (color >> 24 == 0) continue;
      const TvgBrush brush = TvgBrush::Solid(color);
      // Example: a 0.25 px line at scale 2 is 0.5 px, which is raised to 1, so half is 0.5.
      const float half = std::max(1.0f, stroke.Width * scale) / 2;
      for (const auto& run : stroke.Runs) {
        pts.clear();
        for (TvgPoint p : run) pts.push_back(map(p));
        StrokeRun(ACanvas, pts, half, brush, AOpacity);
      }
    }
  }
}

namespace {

// Paints the shapes of a frame straight onto a picture.
class TRasterCanvas : public TvgNullCanvas {
 public:
  // Clips to the whole bitmap and fills through a raster onto its surface; these two calls are all
  // that the frame painting uses.
  explicit TRasterCanvas(TvgBitmap& ATarget)
      : FSurface(TvgSurface::Of(ATarget)),
        FClip{0, 0, static_cast<float>(ATarget.Width()), static_cast<float>(ATarget.Height())} {}
  void FillRect(const TvgRect& ARect, float ARX, float ARY, const TvgBrush& ABrush, float AOpacity) override {
    FRaster.FillBox(FSurface, FClip, ARect, ARX, ARY, true, ABrush, ARect, AOpacity);
  }
  void FillPolygon(const std::vector<TvgPoint>& APoints, const TvgBrush& ABrush, float AOpacity) override {
    FRaster.FillPolygon(FSurface, FClip, APoints, ABrush, AOpacity);
  }

 private:
  TvgSurface FSurface;
  TvgRect FClip;
  TvgRaster FRaster;
};

}  // namespace

// Paints at full opacity over the whole bitmap; an empty bitmap is left as it is.
void RenderSwfFrame(TvgBitmap& ATarget, const TvgSwfMovie& AMovie, const TvgSwfDisplayList& AList) {
  if (ATarget.IsEmpty()) return;
  TRasterCanvas canvas(ATarget);
  PaintSwfFrame(canvas, AMovie, AList,
                {0, 0, static_cast<float>(ATarget.Width()), static_cast<float>(ATarget.Height())}, 1);
}

}  // namespace vg
