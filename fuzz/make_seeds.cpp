// Writes the seed corpora the build cannot copy: the profile and settings images exactly as the
// data module stores them on a first start, that default profile exported as a profile file,
// config.ini again in UTF-16 and with a stray mark, skin streams cut from the configurator's own
// title bar, bottom bar and button row, and the inputs of what the fuzzers found.
//   make_seeds SEED_DIR
// SEED_DIR holds the folders profile/, profile_import/, config_ini/ (with the delivered
// config.ini already in it) and skin_stream/.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "configurator/MouseSettingSkin.h"
#include "fakes/FakeCursors.h"
#include "fakes/FakeRegistry.h"
#include "fakes/HeadlessConfigurator.h"
#include "platform/os/Files.h"
#include "shared/DMUnit.h"
#include "shared/kxProfileFile.h"

namespace {

using namespace kovra;
using Bytes = std::vector<uint8_t>;

bool Fail(const std::string& AWhat) {
  std::fprintf(stderr, "make_seeds: %s\n", AWhat.c_str());
  return false;
}

bool Save(const std::string& APath, const Bytes& AData) {
  return os::WriteWholeFile(APath, AData.data(), AData.size()) || Fail("cannot write " + APath);
}

void Put(Bytes& AOut, const void* AData, size_t ACount) {
  const auto* p = static_cast<const uint8_t*>(AData);
  AOut.insert(AOut.end(), p, p + ACount);
}
void PutU8(Bytes& AOut, uint8_t AValue) { AOut.push_back(AValue); }
void PutU16(Bytes& AOut, uint16_t AValue) { Put(AOut, &AValue, 2); }
void PutU32(Bytes& AOut, uint32_t AValue) { Put(AOut, &AValue, 4); }
void PutF32(Bytes& AOut, float AValue) { Put(AOut, &AValue, 4); }

// ---- profile: switches, profile length, profile, settings (see fuzz_profile.cpp) -------------

Bytes ProfileSeed(uint8_t AFlags, const Bytes& AProfile, const Bytes& ASettings) {
  Bytes out;
  PutU8(out, AFlags);
  PutU32(out, static_cast<uint32_t>(AProfile.size()));
  Put(out, AProfile.data(), AProfile.size());
  Put(out, ASettings.data(), ASettings.size());
  return out;
}

bool ProfileSeeds(const std::string& ADir) {
  for (const char* lang : {"0409", "0804"}) {
    fakes::FakeRegistry registry;
    fakes::FakeCursors cursors;
    TDMServices services{&registry, &cursors, ADir + "/", [lang] { return std::string(lang); }};
    { TDM dm(nullptr, services); }
    const auto profile = registry.GetValue(ProfileRootKey, ProfileKeyPath, ProfileValueName);
    const auto settings = registry.GetValue(ProfileRootKey, ProfileKeyPath, SettingsValueName);
    if (!profile || !settings) return Fail("the data module stored no defaults");
    const std::string name = ADir + "/defaults-" + lang;
    if (!Save(name, ProfileSeed(0, profile->Data, settings->Data))) return false;
    // The same images, traded before the monitor's reload and with a pointer style chosen.
    Bytes styled = profile->Data;
    const int32_t style = 3;
    std::memcpy(styled.data() + offsetof(TMouseProfileInfoEx, ReservedData), &style, sizeof style);
    if (!Save(name + "-styled-swapped", ProfileSeed(0x20, styled, settings->Data))) return false;
  }
  // Nothing stored yet: the first start.
  return Save(ADir + "/first-start", ProfileSeed(0x03, {}, {}));
}

// ---- profile files: switches, then the file or patches over the default one (see
// fuzz_profile_import.cpp) ------------------------------------------------------------------------

bool ProfileImportSeeds(const std::string& ADir) {
  fakes::FakeRegistry registry;
  fakes::FakeCursors cursors;
  TDMServices services{&registry, &cursors, ADir + "/", [] { return std::string("0409"); }};
  TDM dm(nullptr, services);
  // Exported as the program exports it, slot 2's file.
  const std::string exported = ADir + "/exported." + ProfileFileExtension;
  std::string error;
  if (!ExportProfileFile(registry, dm.FProfile, 1, exported, error)) return Fail("cannot export: " + error);
  const auto file = os::ReadWholeFile(exported);
  os::RemoveFile(exported);
  if (!file) return Fail("cannot read " + exported);
  Bytes seed{0};
  Put(seed, file->data(), file->size());
  // Patched: button 2 a macro of three steps, the pointer style the last there is.
  Bytes patched{1};
  const auto patch = [&](size_t AOffset, const void* AData, uint8_t ACount) {
    PutU32(patched, static_cast<uint32_t>(AOffset));
    PutU8(patched, ACount);
    Put(patched, AData, ACount);
  };
  const size_t button2 = offsetof(TMouseProfileInfoEx, ConfigInfo) + sizeof(TBUTTONFUNCINFO);
  const uint8_t macro = FunctionType::Macro;
  const uint16_t index = 14;
  const int32_t steps = 3;
  const TMACROKEYITEM items[3] = {
      {MacroStep::VirtualKey, 1, 65, 0}, {MacroStep::Delay, 0, 20, 0}, {MacroStep::VirtualKey, 0, 65, 0}};
  const int32_t style = CustomCursorCount;
  patch(button2 + offsetof(TBUTTONFUNCINFO, nFunctionType), &macro, sizeof macro);
  patch(button2 + offsetof(TBUTTONFUNCINFO, nFunctionIndex), &index, sizeof index);
  patch(button2 + offsetof(TBUTTONFUNCINFO, MacroKey) + offsetof(TMACROKEYINFO, nMacroKeyCount), &steps,
        sizeof steps);
  patch(button2 + offsetof(TBUTTONFUNCINFO, MacroKey), items, sizeof items);
  patch(offsetof(TMouseProfileInfoEx, ReservedData), &style, sizeof style);
  return Save(ADir + "/exported-default", seed) && Save(ADir + "/exported-default-macro", patched);
}

// ---- config.ini in UTF-16 with its mark, as an editor may save it, and a file whose written
// back text once lost its first character to the mark ------------------------------------------

bool ConfigSeeds(const std::string& ADir) {
  const auto text = os::ReadWholeFile(ADir + "/config.ini");
  if (!text) return Fail("no config.ini in " + ADir);
  Bytes wide{0xFF, 0xFE};
  for (const uint8_t c : *text) {  // the delivered file is ASCII
    wide.push_back(c);
    wide.push_back(0);
  }
  const std::string mark = " \xEF\xBB\xBF[y]=1\r\n";
  Bytes marked(mark.begin(), mark.end());
  marked.insert(marked.end(), text->begin(), text->end());
  return Save(ADir + "/config-utf16le.ini", wide) && Save(ADir + "/mark-after-blank.ini", marked);
}

// ---- skin streams (see fuzz_skin_stream.cpp) -------------------------------------------------

// A panel picture of the object at AScale: its buttons' pictures of one state where they lie.
vg::TvgBitmap PanelPicture(vg::TvgVisualObject& ABound, int AState, float AScale) {
  const int w = static_cast<int>(std::lround(ABound.Width() * AScale));
  const int h = static_cast<int>(std::lround(ABound.Height() * AScale));
  vg::TvgBitmap panel(w, h);
  panel.Clear(skin::FrameColor);
  for (size_t i = 0; i < ABound.ChildrenCount(); ++i) {
    auto* button = dynamic_cast<vg::TvgBitmapStateButton*>(ABound.Child(i));
    if (!button) continue;
    const vg::TvgBitmap& art = AState == 0 ? button->Bitmap : AState == 1 ? button->BitmapDown : button->BitmapHot;
    const vg::TvgRect r = button->BoundsRect();
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const float bx = x / AScale - r.Left, by = y / AScale - r.Top;
        if (bx >= 0 && by >= 0 && bx < art.Width() && by < art.Height())
          panel.SetPixel(x, y, art.Pixel(static_cast<int>(bx), static_cast<int>(by)));
      }
  }
  return panel;
}

Bytes SkinSeed(vg::TvgVisualObject& ABound, float AScale) {
  Bytes out;
  PutF32(out, ABound.Width());
  PutF32(out, ABound.Height());
  std::vector<vg::TvgVisualObject*> children;
  for (size_t i = 0; i < ABound.ChildrenCount() && children.size() < 8; ++i)
    if (vg::TvgVisualObject* v = ABound.Child(i)->AsVisual()) children.push_back(v);
  PutU8(out, static_cast<uint8_t>(children.size()));
  for (vg::TvgVisualObject* child : children) {
    PutU8(out, dynamic_cast<vg::TvgBitmapStateButton*>(child) ? 0 : 1);
    const vg::TvgRect r = child->BoundsRect();
    PutF32(out, r.Left);
    PutF32(out, r.Top);
    PutF32(out, r.Width());
    PutF32(out, r.Height());
  }
  for (int state = 0; state < 3; ++state) {
    const vg::TvgBitmap panel = PanelPicture(ABound, state, AScale);
    PutU16(out, static_cast<uint16_t>(panel.Width()));
    PutU16(out, static_cast<uint16_t>(panel.Height()));
    for (int y = 0; y < panel.Height(); ++y)
      for (int x = 0; x < panel.Width(); ++x) PutU32(out, panel.Pixel(x, y));
  }
  return out;
}

// Sizes that once made the cut fail: a button wider than any int, a bound object so narrow
// that the panel's scale is infinite (both turned floats into ints that cannot hold them) and
// a button far larger than a screen (gigabytes and minutes of slices).
Bytes AbsurdSkinSeed(float ABoundWidth, float AButtonWidth, float AButtonHeight) {
  Bytes out;
  PutF32(out, ABoundWidth);
  PutF32(out, 60);
  PutU8(out, 2);
  // The absurd button, and a sound one beside it that is cut all the same.
  const float sizes[2][2] = {{AButtonWidth, AButtonHeight}, {20, 10}};
  for (const auto& size : sizes) {
    PutU8(out, 0);
    for (const float v : {5.0f, 5.0f, size[0], size[1]}) PutF32(out, v);
  }
  for (int picture = 0; picture < 3; ++picture) {
    PutU16(out, 8);
    PutU16(out, 8);
    for (int i = 0; i < 64; ++i) PutU32(out, 0xFF2EA60D);
  }
  return out;
}

bool SkinSeeds(const std::string& ADir) {
  if (!Save(ADir + "/button-beyond-int", AbsurdSkinSeed(100, 1e30f, 10)) ||
      !Save(ADir + "/bound-too-narrow", AbsurdSkinSeed(1e-39f, 20, 10)) ||
      !Save(ADir + "/button-beyond-screen", AbsurdSkinSeed(454, 12689, 12689)))
    return false;
  fakes::THeadlessConfigurator configurator;
  TKovraMouseSetting& form = *configurator.Form;
  if (!form.RectTop || !form.RectBottom || !form.RectButtons[0]) return Fail("the configurator has no bars");
  // The bottom bar's panel at half size: the cut scales it up to the buttons.
  return Save(ADir + "/title-bar", SkinSeed(*form.RectTop, 1)) &&
         Save(ADir + "/bottom-bar-half", SkinSeed(*form.RectBottom, 0.5f)) &&
         Save(ADir + "/button-row", SkinSeed(*form.RectButtons[0], 1));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_seeds SEED_DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  return ProfileSeeds(dir + "/profile") && ProfileImportSeeds(dir + "/profile_import") &&
                 ConfigSeeds(dir + "/config_ini") && SkinSeeds(dir + "/skin_stream")
             ? 0
             : 1;
}
