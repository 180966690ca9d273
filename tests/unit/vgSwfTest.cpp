// The movie reader, inflate and the player control: the delivered double-click movie, small
// movies built here byte by byte, and broken files of every kind.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "fakes/HeadlessWidgetSet.h"
#include "fakes/PixelChannels.h"
#include "fakes/RecordingCanvas.h"
#include "platform/os/Files.h"
#include "platform/vcl/Forms.h"
#include "platform/vg/vgFlashPlayer.h"
#include "platform/vg/vgSwf.h"

using namespace vg;

namespace {

// The movie file is looked up under the build's binary directory, so these tests need the images
// to have been copied there first.
const std::string kDeliveredMovie = std::string(KOVRA_BUILD_BIN_DIR) + "/images/DBTest.swf";

// A missing file fails the calling test through the EXPECT but still returns an empty vector, so
// callers go on and their own checks fail too, instead of crashing.
std::vector<uint8_t> Delivered() {
  auto data = os::ReadWholeFile(kDeliveredMovie);
  EXPECT_TRUE(data.has_value()) << kDeliveredMovie;
  return data.value_or(std::vector<uint8_t>{});
}

// A frame as the player shows it, at AScale times the stage's size.
TvgBitmap Render(const TvgSwfMovie& AMovie, size_t AFrame, int AScale = 1) {
  // Frames only change the list left by the frames before them, so every frame up to AFrame is
  // applied in order before drawing.
  TvgSwfDisplayList list;
  for (size_t f = 0; f <= AFrame; ++f) ApplySwfFrame(AMovie, f, list);
  // FrameRect is in pixels, so the delivered movie gives 65 x 59 at scale 1 and 260 x 236 at scale
  // 4.
  TvgBitmap b(static_cast<int>(AMovie.FrameRect.Width()) * AScale, static_cast<int>(AMovie.FrameRect.Height()) * AScale);
  RenderSwfFrame(b, AMovie, list);
  return b;
}

// Little-endian fields and most-significant-first bit fields, as the files hold them.
class TBits {
 public:
  std::vector<uint8_t> Bytes;
  // Writes the low N bits of V, most significant first, starting a new zero byte whenever the bit
  // position is 0; UB(5, 3) on a fresh writer gives the byte 0xA0.
  TBits& UB(uint32_t V, int N) {
    for (int i = N - 1; i >= 0; --i) {
      if (FBit == 0) Bytes.push_back(0);
      if ((V >> i) & 1u) Bytes.back() |= static_cast<uint8_t>(0x80u >> FBit);
      FBit = (FBit + 1) & 7;
    }
    return *this;
  }
  // Two's complement cut to N bits: SB(-200, 16) writes 0xFF38.
  TBits& SB(int32_t V, int N) { return UB(static_cast<uint32_t>(V) & ((1u << N) - 1), N); }
  // Drops the rest of the current byte, which keeps its zero padding, so the next field starts on
  // a fresh byte.
  TBits& Align() {
    FBit = 0;
    return *this;
  }
  TBits& U8(uint32_t V) {
    Align();
    Bytes.push_back(static_cast<uint8_t>(V));
    return *this;
  }
  // Little-endian: U16(0x0C80) appends 0x80 then 0x0C.
  TBits& U16(uint32_t V) { return U8(V & 0xFF).U8(V >> 8); }
  TBits& U32(uint32_t V) { return U16(V & 0xFFFF).U16(V >> 16); }
  TBits& Add(const std::vector<uint8_t>& B) {
    Align();
    Bytes.insert(Bytes.end(), B.begin(), B.end());
    return *this;
  }
  // A box in twips, every field 16 bits wide.
  TBits& Rect(int32_t X0, int32_t X1, int32_t Y0, int32_t Y1) {
    // A 5-bit field width of 16 plus four 16-bit fields is 69 bits, padded to 9 bytes.
    Align().UB(16, 5).SB(X0, 16).SB(X1, 16).SB(Y0, 16).SB(Y1, 16);
    return Align();
  }
  TBits& Tag(uint16_t ACode, const std::vector<uint8_t>& ABody) {
    // The 6-bit length field is filled with 0x3F and every tag gets a 32-bit length after it;
    // Tag(777, ...) starts with 0x7F 0xC2.
    U16(static_cast<uint32_t>(ACode << 6) | 0x3Fu).U32(static_cast<uint32_t>(ABody.size()));
    return Add(ABody);
  }

 private:
  int FBit = 0;
};

std::vector<uint8_t> File(char ASignature, const std::vector<uint8_t>& ABody) {
  TBits f;
  // The length counts the 8-byte header as well; 'F' marks a plain body and Compressed swaps in
  // 'C'.
  f.U8(static_cast<uint8_t>(ASignature)).U8('W').U8('S').U8(8).U32(static_cast<uint32_t>(ABody.size() + 8));
  return f.Add(ABody).Bytes;
}

// A 40 x 30 stage at 12.5 frames a second with one red shape: a 20 px square whose right side
// bulges out to x = 25 along a curve, with a square hole (10 px) in its middle whose edges have
// the fill on their other side. Frame 1 places it, frame 2 moves it by (10, 5) at half alpha,
// frame 3 removes it. An object that is not a shape and a tag nobody knows come along.
std::vector<uint8_t> SmallMovie() {
  TBits shape;
  // Definition id 1 with bounds of 500 x 400 twips, i.e. 25 x 20 px at 20 twips a pixel.
  shape.U16(1).Rect(0, 500, 0, 400);
  shape.U8(1).U8(0x00).U8(255).U8(0).U8(0).U8(255);  // one fill: solid red
  shape.U8(0);                                       // no lines
  // Fill indexes in the shape records take 1 bit, line indexes none.
  shape.UB(1, 4).UB(0, 4);
  auto styleChange = [&](int32_t X, int32_t Y, uint32_t AFill0, uint32_t AFill1) {
    // A style-change record: set flags for move and both fill sides, then a 16-bit move and
    // one-bit fill indexes for each side.
    shape.UB(0, 1).UB(0b00111, 5).UB(16, 5).SB(X, 16).SB(Y, 16).UB(AFill0, 1).UB(AFill1, 1);
  };
  // A straight general edge with 16-bit deltas; the 4-bit field holds the width minus 2.
  auto line = [&](int32_t DX, int32_t DY) { shape.UB(1, 1).UB(1, 1).UB(14, 4).UB(1, 1).SB(DX, 16).SB(DY, 16); };
  auto curve = [&](int32_t CX, int32_t CY, int32_t AX, int32_t AY) {
    // Control and anchor are both deltas from the previous point.
    shape.UB(1, 1).UB(0, 1).UB(14, 4).SB(CX, 16).SB(CY, 16).SB(AX, 16).SB(AY, 16);
  };
  styleChange(0, 0, 0, 1);
  line(400, 0);
  // From (400, 0) the control point lands at (600, 200) and the anchor at (400, 400); halfway
  // along, x is 0.25 * 400 + 0.5 * 600 + 0.25 * 400 = 500 twips, the 25 px of the bulge.
  curve(200, 200, -200, 200);
  line(-400, 0);
  line(0, -400);
  // The hole's edges start at (100, 100) twips, 5 px in, with the fill on the side opposite the
  // outer edges, so the 10 px square from 5 to 15 px is left empty.
  styleChange(100, 100, 1, 0);
  line(200, 0);
  line(0, 200);
  line(-200, 0);
  line(0, -200);
  // Six zero bits end the records.
  shape.UB(0, 6).Align();

  TBits body;
  // A 800 x 600 twip stage is 40 x 30 px; 0x0C80 as an 8.8 fixed-point number is 12 + 128 / 256 =
  // 12.5 frames a second; 3 frames.
  body.Rect(0, 800, 0, 600).U16(0x0C80).U16(3);
  // A code the reader does not know, which it has to step over by its length.
  body.Tag(777, {1, 2, 3, 4, 5});
  body.Tag(32, shape.Bytes);
  // Frame 1: the shape at depth 1, and at depth 2 an object that is not a shape.
  body.Tag(26, TBits().U8(0x06).U16(1).U16(1).UB(0, 1).UB(0, 1).UB(0, 5).Align().Bytes);
  // Places id 9, which no tag of this movie defines.
  body.Tag(26, TBits().U8(0x02).U16(2).U16(9).Bytes);
  body.Tag(1, {});
  // Frame 2: moved by (200, 100) twips, alpha halved.
  body.Tag(26, TBits()
                   .U8(0x0D)
                   .U16(1)
                   .UB(0, 1)
                   .UB(0, 1)
                   .UB(16, 5)
                   .SB(200, 16)
                   .SB(100, 16)
                   .Align()
                   .UB(0, 1)
                   .UB(1, 1)
                   .UB(10, 4)
                   .SB(256, 10)
                   .SB(256, 10)
                   .SB(256, 10)
                   .SB(128, 10)
                   .Align()
                   .Bytes);
  // In the place tag above, red, green and blue are multiplied by 256 / 256 and alpha by 128 /
  // 256, so the opaque fill reads about 128.
  body.Tag(1, {});
  // Frame 3: gone.
  body.Tag(28, TBits().U16(1).Bytes);
  body.Tag(1, {});
  // The code-0 tag closes the tag list.
  body.Tag(0, {});
  return File('F', body.Bytes);
}

// The same movie body behind a zlib stream of stored blocks.
std::vector<uint8_t> Compressed(const std::vector<uint8_t>& AFile) {
  // Only what follows the 8-byte header is compressed; the header, with its uncompressed length,
  // stays as it is.
  const std::vector<uint8_t> body(AFile.begin() + 8, AFile.end());
  std::vector<uint8_t> out(AFile.begin(), AFile.begin() + 8);
  out[0] = 'C';
  // Compression method 8 with a 32K window; 0x7801 = 30721 = 31 * 991, so the header's check
  // passes.
  out.push_back(0x78);
  out.push_back(0x01);
  size_t pos = 0;
  // A do-while, so an empty body still gets one final zero-length block.
  do {
    // At most 1000 bytes a block, so a body longer than that spans several blocks.
    const size_t n = std::min<size_t>(body.size() - pos, 1000);
    // The final-block bit with block type 0 (stored), written as a whole byte, since a stored
    // block begins on a byte boundary.
    out.push_back(pos + n == body.size() ? 1 : 0);
    // LEN and its complement NLEN, little-endian: n = 1000 gives E8 03 17 FC.
    out.push_back(n & 0xFF);
    out.push_back(static_cast<uint8_t>(n >> 8));
    out.push_back(~n & 0xFF);
    out.push_back(static_cast<uint8_t>(~n >> 8));
    out.insert(out.end(), body.begin() + static_cast<ptrdiff_t>(pos), body.begin() + static_cast<ptrdiff_t>(pos + n));
    pos += n;
  } while (pos < body.size());
  // Adler-32 of the uncompressed body, appended most significant byte first as the zlib trailer.
  uint32_t a = 1, b = 0;
  for (uint8_t c : body) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  const uint32_t sum = (b << 16) | a;
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(sum >> shift));
  return out;
}

std::vector<uint8_t> Hex(const char* AText) {
  std::vector<uint8_t> out;
  // Two hex digits make one byte; a trailing odd digit is ignored.
  for (const char* p = AText; p[0] && p[1]; p += 2) out.push_back(static_cast<uint8_t>(std::stoul(std::string(p, 2), nullptr, 16)));
  return out;
}

TEST(VgSwfTest, DeliveredMovieIsOneSecondOnTheTestPictureAndEndsOnTheCheckMark) {
  const auto data = Delivered();
  std::string why;
  auto movie = ReadSwf(data.data(), data.size(), &why);
  ASSERT_TRUE(movie) << why;
  EXPECT_EQ(movie->FrameRect, (TvgRect{0, 0, 65, 59}));
  // 20 frames at 20 frames a second is the one second of the name.
  EXPECT_EQ(movie->FrameRate, 20);
  EXPECT_EQ(movie->Frames.size(), 20u);
  EXPECT_TRUE(movie->HasBackground);

  // The last frame: the green disc with the white check mark across its middle, on the panel.
  const TvgBitmap last = Render(*movie, 19);
  const uint32_t panel = last.Pixel(10, 4), disc = last.Pixel(33, 20), check = last.Pixel(30, 33);
  EXPECT_EQ(Alpha(panel), 255u);
  EXPECT_LT(Green(panel), 60u);
  EXPECT_GT(Green(disc), 120u);
  EXPECT_LT(Red(disc), 80u);
  EXPECT_GT(Red(check), 220u);
  EXPECT_GT(Blue(check), 220u);

  // Early on a ring spreads: green on it, the panel inside it.
  const TvgBitmap ring = Render(*movie, 3, 4);
  // At scale 4, (130, 118) is near the stage centre and 57 px to its right lies on the ring.
  const uint32_t onRing = ring.Pixel(130 + 57, 118), inside = ring.Pixel(130, 118);
  EXPECT_GT(Green(onRing), Green(inside) + 30);
  // (40, 16) at scale 4 is (10, 4) on the stage, the panel point sampled in the last frame.
  EXPECT_EQ(inside, ring.Pixel(40, 16));
}

TEST(VgSwfTest, ShapesWithHolesAndCurvesArePlacedMovedAndRemoved) {
  const auto plain = SmallMovie();
  // Each check runs twice, once on the plain file and once on its stored-block compressed copy.
  for (const auto& data : {plain, Compressed(plain)}) {
    std::string why;
    auto movie = ReadSwf(data.data(), data.size(), &why);
    ASSERT_TRUE(movie) << why;
    EXPECT_EQ(movie->Compressed, data[0] == 'C');
    EXPECT_EQ(movie->FrameRect, (TvgRect{0, 0, 40, 30}));
    EXPECT_EQ(movie->FrameRate, 12.5f);
    ASSERT_EQ(movie->Frames.size(), 3u);

    struct TCase {
      size_t Frame;
      int X, Y;
      uint32_t Alpha;
    };
    // Frame 1 moves the shape by 200, 100 twips = (10, 5) px, so (12, 15) and (20, 15) are the
    // frame-0 points (2, 10) and (10, 10) moved.
    const TCase cases[] = {
        {0, 2, 10, 255},   // the square
        {0, 10, 10, 0},    // its hole
        {0, 22, 10, 255},  // inside the bulge of the curved side
        {0, 27, 10, 0},    // beyond it
        {1, 12, 15, 128},  // moved, half transparent
        {1, 20, 15, 0},    // the hole moved with it
        {1, 2, 10, 0},     // no longer where it was
        {2, 12, 15, 0},    // removed
    };
    for (const auto& c : cases) {
      const uint32_t p = Render(*movie, c.Frame).Pixel(c.X, c.Y);
      // A tolerance of 2 allows for rounding in the 128 / 256 alpha multiply and edge coverage.
      EXPECT_NEAR(static_cast<double>(Alpha(p)), c.Alpha, 2) << "frame " << c.Frame << " at " << c.X << "," << c.Y;
      if (Alpha(p) > 0) {
        // The fill is pure red, so any covered pixel keeps green at 0.
        EXPECT_EQ(Green(p), 0u);
      }
    }
  }
}

TEST(VgSwfTest, InflateDecodesFixedAndDynamicCodesAndRefusesWhatIsBroken) {
  const auto fixed = Hex(
      "78da0bc94855282ccd4cce56482aca2fcf5348cbaf50c82acd2d2856c82f4b2d5228014ae72456552aa4e4a7eb2984d04c3100f93c3076");
  const auto dynamic = Hex(
      "78da158fd1150020080257613545c1fd27883eeaa5e1812bd44db17563f4d47869368fac9a21578361da25a76ae5d1ab3df18ef5db05e7"
      "bae2f49c20ec7d997b52508baf0f73a36fb826d30efe14be9b162bb647dce9f67fb6c138f42d00b56a3f7537cac3775f48ab4c9e0482"
      "93c136e1c5d6843551e66433dea07c4a9e51e2ae1b2a6c871d066d28eb3af218b9c393edb9043113675ddff10137d56e84");
  std::string fox;
  for (int i = 0; i < 3; ++i) fox += "The quick brown fox jumps over the lazy dog. ";
  // The fox text is 3 * 45 = 135 bytes, within the 1000-byte limit.
  auto out = ZlibInflate(fixed.data(), fixed.size(), 1000);
  ASSERT_TRUE(out);
  EXPECT_EQ(std::string(out->begin(), out->end()), fox);
  out = ZlibInflate(dynamic.data(), dynamic.size(), 1000);
  ASSERT_TRUE(out);
  ASSERT_EQ(out->size(), 300u);
  EXPECT_EQ(std::string(out->begin(), out->begin() + 12), "ef ahdacbfhd");

  struct TCase {
    const char* Name;
    std::vector<uint8_t> Data;
    size_t Limit;
  };
  auto changed = [](std::vector<uint8_t> D, size_t AAt, uint8_t AValue) {
    D[AAt] = AValue;
    return D;
  };
  // Byte 2 is the first deflate byte; 0x07 read from its low bit up is final = 1 and type 3. 0x79
  // sets the method to 9. 0x78BB = 31 * 997 passes the header check, so only its dictionary flag
  // is left to refuse. 135 bytes of output is over the limit of 100.
  const TCase broken[] = {
      {"check sum differs", changed(dynamic, dynamic.size() - 1, dynamic.back() ^ 1), 1000},
      {"a byte of the codes changed", changed(dynamic, 20, dynamic[20] ^ 0x40), 1000},
      {"block type 3", changed(fixed, 2, 0x07), 1000},
      {"not deflate", changed(fixed, 0, 0x79), 1000},
      {"preset dictionary", {0x78, 0xBB, 0, 0, 0, 0, 0, 0}, 1000},
      {"cut short", std::vector<uint8_t>(dynamic.begin(), dynamic.begin() + 60), 1000},
      {"more than the limit", fixed, 100},
  };
  for (const auto& c : broken) EXPECT_FALSE(ZlibInflate(c.Data.data(), c.Data.size(), c.Limit)) << c.Name;
}

TEST(VgSwfTest, BrokenFilesGiveNoMovieAndUnknownTagsAreSkipped) {
  const auto real = Delivered();
  ASSERT_GT(real.size(), 100u);
  // Every cut of the real file, plain and compressed.
  for (const auto& file : {real, Compressed(real)})
    for (size_t n = 0; n < file.size(); ++n) EXPECT_FALSE(ReadSwf(file.data(), n)) << "cut at " << n;

  auto with = [](std::vector<uint8_t> D, size_t AAt, std::vector<uint8_t> ABytes) {
    std::copy(ABytes.begin(), ABytes.end(), D.begin() + static_cast<ptrdiff_t>(AAt));
    return D;
  };
  const auto small = SmallMovie();
  const auto packed = Compressed(small);
  struct TCase {
    const char* Name;
    std::vector<uint8_t> Data;
  };
  // 8 + 9 + 4 + 2 skips the file header, the 9-byte stage box, rate and frame count, and the first
  // tag's code field, landing on its 32-bit length. In the packed file, byte 10 is the first block
  // header after the two zlib bytes.
  const TCase broken[] = {
      {"another signature", with(real, 0, {'Z'})},
      {"a picture, not a movie", with(real, 0, {0x89, 'P', 'N', 'G'})},
      {"a file length of 4 GB", with(real, 4, {0xFF, 0xFF, 0xFF, 0xFF})},
      {"a file length below the header's", with(real, 4, {4, 0, 0, 0})},
      {"a tag longer than the file", with(small, 8 + 9 + 4 + 2, {0xFF, 0xFF, 0xFF, 0x7F})},
      {"a compressed stream with a wrong check sum", with(packed, packed.size() - 1, {static_cast<uint8_t>(packed.back() ^ 0xFFu)})},
      {"a compressed stream of another kind", with(packed, 10, {0x07})},
      {"nothing after the header", with(small, 8, std::vector<uint8_t>(small.size() - 8, 0))},
  };
  for (const auto& c : broken) {
    std::string why;
    EXPECT_FALSE(ReadSwf(c.Data.data(), c.Data.size(), &why)) << c.Name;
    // Every refusal has to come with a reason.
    EXPECT_FALSE(why.empty()) << c.Name;
  }
  EXPECT_FALSE(ReadSwf(nullptr, 0));

  // Bytes changed anywhere: a movie or none, and whatever is read can be played and drawn.
  uint32_t seed = 12345;
  // A linear congruential generator; the low 8 bits are dropped from each result.
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, seed >> 8; };
  for (int i = 0; i < 600; ++i) {
    auto mutant = i % 2 ? real : small;
    // One to three bytes are changed, always at offset 8 or beyond, so signature and length stay
    // whole.
    for (int k = 0, n = 1 + static_cast<int>(next() % 3); k < n; ++k)
      mutant[8 + next() % (mutant.size() - 8)] = static_cast<uint8_t>(next());
    // Whatever the reader accepts has to go through every frame and draw, here onto a picture
    // smaller than the stage.
    if (auto movie = ReadSwf(mutant.data(), mutant.size())) {
      TvgSwfDisplayList list;
      TvgBitmap picture(16, 16);
      for (size_t f = 0; f < movie->Frames.size(); ++f) ApplySwfFrame(*movie, f, list);
      RenderSwfFrame(picture, *movie, list);
    }
  }
}

class VgFlashPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The fake timers are shared; resetting them on both sides keeps ActiveTimers at 0 for each
    // test.
    fakes::HeadlessWidgetSet().Reset();
    // The process id keeps parallel test runs out of each other's directories.
    FDir = std::filesystem::temp_directory_path() / ("kovra-movie-" + std::to_string(::getpid()));
    std::filesystem::create_directories(FDir);
  }
  void TearDown() override {
    fakes::HeadlessWidgetSet().Reset();
    std::error_code ec;
    // The error_code overload keeps a failed cleanup from throwing in TearDown.
    std::filesystem::remove_all(FDir, ec);
  }
  // Moves the clock by AMilliseconds and lets the due timer tick.
  void Pass(uint32_t AMilliseconds) {
    fakes::HeadlessWidgetSet().AdvanceTime(AMilliseconds);
    vcl::Application.ProcessMessages();
  }
  std::string Write(const std::string& AName, const std::vector<uint8_t>& AData) {
    const std::string path = (FDir / AName).string();
    os::WriteWholeFile(path, AData.data(), AData.size());
    return path;
  }
  std::filesystem::path FDir;
};

TEST_F(VgFlashPlayerTest, PlaysOnceAtTheFileRateAndHoldsTheLastFrame) {
  TvgFlashPlayer player;
  player.SetBounds(0, 0, 65, 59);
  player.SetLoop(false);
  player.SetMovie(kDeliveredMovie);
  ASSERT_TRUE(player.HasMovie());
  // 1000 ms / 20 frames.
  EXPECT_EQ(player.FrameInterval(), 50u);
  EXPECT_EQ(player.CurrentFrame(), 0u);
  Pass(500);
  EXPECT_EQ(player.CurrentFrame(), 0u) << "frames run only once it plays";

  player.Play();
  // The first step comes exactly 50 ms after Play, not before.
  Pass(49);
  EXPECT_EQ(player.CurrentFrame(), 0u);
  Pass(1);
  EXPECT_EQ(player.CurrentFrame(), 1u);
  // 1500 ms is more than the 18 frames left need, so the player reaches 19, stops and gives up its
  // timer.
  for (int i = 0; i < 30; ++i) Pass(50);
  EXPECT_EQ(player.CurrentFrame(), 19u);
  EXPECT_FALSE(player.IsPlaying());
  EXPECT_EQ(fakes::HeadlessWidgetSet().ActiveTimers(), 0u);

  // Playing again starts over; loading again shows the first frame.
  player.Play();
  // Play after the end starts over at frame 0, so one interval later it shows frame 1.
  Pass(50);
  EXPECT_EQ(player.CurrentFrame(), 1u);
  player.SetMovie(kDeliveredMovie);
  EXPECT_EQ(player.CurrentFrame(), 0u);
  EXPECT_FALSE(player.IsPlaying());
}

TEST_F(VgFlashPlayerTest, LoopsStopsAndPausesWhereItIs) {
  TvgFlashPlayer player;
  player.SetMovie(Write("small.swf", SmallMovie()));
  ASSERT_TRUE(player.HasMovie());
  // 1000 ms / 12.5 frames.
  EXPECT_EQ(player.FrameInterval(), 80u);
  player.Play();
  std::vector<size_t> seen;
  for (int i = 0; i < 4; ++i) {
    Pass(80);
    seen.push_back(player.CurrentFrame());
  }
  // With looping on, the step after the last frame goes back to frame 0.
  EXPECT_EQ(seen, (std::vector<size_t>{1, 2, 0, 1}));
  // Back at the first frame the list is built anew: the shape stands where frame 1 put it.
  EXPECT_EQ(player.DisplayList().at(1).Matrix.TX, 10);

  player.SetPause(true);
  Pass(800);
  // A paused player keeps its frame however much time passes.
  EXPECT_EQ(player.CurrentFrame(), 1u);
  player.SetPause(false);
  Pass(80);
  EXPECT_EQ(player.CurrentFrame(), 2u);

  player.StopPlay();
  Pass(800);
  // Stopping keeps the frame it was on.
  EXPECT_EQ(player.CurrentFrame(), 2u);
  EXPECT_FALSE(player.IsPlaying());
}

TEST_F(VgFlashPlayerTest, DrawsTheFrameInItsBoxAndNothingWithoutAMovie) {
  // The length field claims 200 bytes but the file holds 10.
  const std::string broken = Write("broken.swf", {'F', 'W', 'S', 8, 200, 0, 0, 0, 1, 2});
  for (const std::string& name : {std::string(), (FDir / "missing.swf").string(), broken}) {
    TvgFlashPlayer player;
    player.SetBounds(0, 0, 65, 59);
    player.SetMovie(name);
    player.Play();
    EXPECT_FALSE(player.HasMovie()) << name;
    EXPECT_FALSE(player.IsPlaying()) << name;
    fakes::TRecordingCanvas canvas;
    // The box is 65 x 59, the movie's stage size.
    player.Paint(canvas, {10, 20, 75, 79}, 1);
    EXPECT_TRUE(canvas.Ops.empty()) << name;
    EXPECT_EQ(fakes::HeadlessWidgetSet().ActiveTimers(), 0u);
  }

  TvgFlashPlayer player;
  player.SetMovie(kDeliveredMovie);
  fakes::TRecordingCanvas canvas;
  player.Paint(canvas, {10, 20, 75, 79}, 0.5f);
  // A loaded movie draws as exactly one bitmap stretched to the box, at the opacity passed in.
  ASSERT_EQ(canvas.Ops.size(), 1u);
  EXPECT_EQ(canvas.Ops[0].Kind, "bitmap");
  EXPECT_EQ(canvas.Ops[0].Rect, (TvgRect{10, 20, 75, 79}));
  EXPECT_EQ(canvas.Ops[0].Opacity, 0.5f);
  EXPECT_EQ(player.FramePicture().Width(), 65);
  // The delivered movie has a background, so even the first frame is opaque at its centre.
  EXPECT_EQ(Alpha(player.FramePicture().Pixel(32, 29)), 255u);
}

}  // namespace
