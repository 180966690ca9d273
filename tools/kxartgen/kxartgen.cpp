// Draws the pointer styles from their readable descriptions into the files that ship beside the
// programs:
//
//   kxartgen SHAPES OUTDIR DESCRIPTION...
//
// SHAPES holds the outlines the descriptions name (data/cursors/shapes.txt). For each
// DESCRIPTION NAME.txt it writes OUTDIR/NAME.cur, a cursor holding the pointer at 32 x 32 and
// 48 x 48 pixels with the hotspot on its tip, and OUTDIR/png/NAME.png, the picture the pointer
// page shows for it (48 x 48, transparent around the pointer).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kxartgenlib.h"

namespace {

namespace fs = std::filesystem;
using namespace kovra::art;

constexpr int kCursorSizes[] = {32, 48};
constexpr int kPictureSize = 48;
// The picture shows the pointer as large as the 48-px cursor does.
constexpr float kPicturePixelsPerUnit = 48.0f / 32.0f;

std::string ReadAll(const fs::path& APath) {
  std::ifstream in(APath, std::ios::binary);
  if (!in) throw EArtError(APath.string() + ": cannot be read");
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

void WriteAll(const fs::path& APath, const std::vector<uint8_t>& AData) {
  // Written beside and renamed, so an interrupted build never leaves half a file.
  const fs::path part = APath.string() + ".part";
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(AData.data()), static_cast<std::streamsize>(AData.size()));
    if (!out) throw EArtError(part.string() + ": cannot be written");
  }
  fs::rename(part, APath);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: kxartgen SHAPES OUTDIR DESCRIPTION...\n");
    return 2;
  }
  try {
    const fs::path shapesFile = argv[1], outDir = argv[2];
    const auto shapes = ParseShapes(ReadAll(shapesFile), shapesFile.string());
    fs::create_directories(outDir / "png");
    for (int i = 3; i < argc; ++i) {
      const fs::path source = argv[i];
      const std::string name = source.stem().string();
      const TPointer pointer = ParsePointer(ReadAll(source), source.string(), shapes);
      std::vector<TCursorImage> images;
      for (const int size : kCursorSizes) {
        const TPoint hotspot = HotspotFor(pointer, size);
        images.push_back({RenderCursor(pointer, size), static_cast<int>(hotspot.X), static_cast<int>(hotspot.Y)});
      }
      WriteAll(outDir / (name + ".cur"), EncodeCur(images));
      WriteAll(outDir / "png" / (name + ".png"), EncodePng(RenderPicture(pointer, kPictureSize, kPicturePixelsPerUnit)));
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kxartgen: %s\n", e.what());
    return 1;
  }
  return 0;
}
