#include "configurator/MouseSettingMain.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "configurator/MouseSettingPage.h"
#include "configurator/MouseSettingSkin.h"
#include "device/kxThread.h"
#include "platform/os/Files.h"
#include "platform/vg/vgLang.h"

// "Advanced Setting": the speed page and the pointer style page.

namespace kovra {

const int32_t (&AccelerationRow(int32_t AIndex))[3] {
  if (AIndex < 0 || AIndex >= static_cast<int32_t>(std::size(AccelerationTable))) return AccelerationTable[0];
  return AccelerationTable[AIndex];
}

void ApplySystemMouseParams(ISystemMouse& ASystem, void* ABuffer, uint32_t ABufferSize) {
  if (!ABuffer || ABufferSize < sizeof(TSYSTEMMOUSEPARAMS)) return;
  TSYSTEMMOUSEPARAMS p;
  std::memcpy(&p, ABuffer, sizeof p);
  ASystem.SetMouseAcceleration(AccelerationRow(p.nAccelerationIndex));
  // The system takes speeds 1..20 only; the bar never stores 0, but an older profile may.
  ASystem.SetMouseSpeed(std::clamp<int32_t>(p.nPointerSpeed, MinPointerSpeed, 20));
  ASystem.SetWheelScrollLines(p.nScrollLines);
  if (p.hDoneEvent) p.hDoneEvent->Set();
}

namespace {

// A scroll box that the wheel does not move: the wheel goes on to the box around it, so the
// page scrolls wherever the pointer rests. The strip of pointer pictures and the window onto
// the double-click picture move only by their own buttons.
template <class TBase>
class TWheelPassing : public TBase {
 public:
  void MouseWheel(vg::TvgShiftState, int, bool& AHandled) override { AHandled = false; }
};

// The speed bars with their labels: name, label, place of the label and of the bar's plate,
// range and step.
struct TSpeedBar {
  const char* Name;
  const char* PlateName;
  const char* LabelName;
  const char* Caption;
  vg::TvgRect Label;
  vg::TvgTextAlign LabelAlign;
  vg::TvgPoint Plate;
  float Min, Max, Frequency, Value;
};
constexpr TSpeedBar CSpeedBars[] = {
    {"TRBTRACKING", "vgmgImage11", "Label2", "Tracking", {64, 0, 184, 15}, vg::vgTextAlignCenter, {71, 19}, 0, 20, 1, 10},
    {"TRBSCROLLING", "vgmgImage8", "Label1", "Scrolling", {64, 63, 184, 78}, vg::vgTextAlignCenter, {71, 78}, 0, 20, 1, 10},
    {"TRBDOUBLECLICK", "vgmgImage12", "Label5", "Double-Click", {312, -4, 418, 19}, vg::vgTextAlignNear, {294, 19},
     DoubleClickBarMin, DoubleClickBarMax, 100, 200},
};
constexpr float SpeedPlateWidth = 106, SpeedPlateHeight = 36, SpeedBarHeight = 12;

}  // namespace

void TKovraMouseSetting::LoadMouseSpeedParams() {
  const TMOUSECONFIGINFO& config = DM().FProfile.ConfigInfo;
  // The bar shows an older profile's speed 0 as the slowest the system takes; Apply hands
  // that on.
  MouseSpeedParams.nPointerSpeed = std::max<int32_t>(config.PointerSpeed, MinPointerSpeed);
  MouseSpeedParams.nAccelerationIndex = config.PointerAcceleration;
  MouseSpeedParams.nScrollLines = config.VWheelSpeed;
  MouseSpeedParams.hDoneEvent = nullptr;
}

void TKovraMouseSetting::BuildAdvancedSetting() {
  using namespace vg;
  VertScrollBox1 = GroupBox2->Add<TvgScrollBox>();
  VertScrollBox1->Name = "VertScrollBox1";
  VertScrollBox1->SetBounds(8, 20, 432, 177);
  VertScrollBox1->SetResource("scrollboxstyle");
  VertScrollBox1->HitTest = false;
  VertScrollBox1->CanFocus = false;

  auto expander = [&](const char* AName, const char* AText, float AHeight, float AContentHeight, float ATop) {
    auto* e = VertScrollBox1->Content()->Add<TvgExpander>();
    e->Name = AName;
    e->SetText(AText);
    e->SetFont(TahomaFont(12));
    e->SetTextAlign(vgTextAlignNear);
    e->SetHeaderHeight(AHeight - AContentHeight);
    e->SetContentHeight(AContentHeight);
    e->SetBounds(0, ATop, 432, AHeight);
    e->SetAlign(vaTop);
    e->SetPadding({0, 15, 0, 0});
    e->CanFocus = false;
    return e;
  };
  // Placed where the alignment puts them (below the top padding, one under the other): the
  // box sizes its range from these before its first layout, and the first paint shows it.
  Expander1 = expander("Expander1", "Speed", 157, 132, 15);
  Expander2 = expander("Expander2", "Pointer Style", 100, 75, 15 + 157);
  Expander2->SetPadding({0, 0, 0, 0});
  Expander3 = expander("Expander3", ProfilesPageCaption, 165, 140, 15 + 157 + 100);
  Expander3->SetPadding({0, 0, 0, 0});
  // Folding a page changes what the box holds: the bar comes and goes, and the pages take the
  // width that is left.
  for (TvgExpander* e : {Expander1, Expander2, Expander3})
    e->OnExpandedChanged = [this](TvgObject*) { FitAdvancedPages(); };
  BuildSpeedPage();
  BuildPointerPage();
  BuildProfilePage();
  FitAdvancedPages();
}

void TKovraMouseSetting::FitAdvancedPages() {
  float height = 0;
  for (vg::TvgExpander* e : {Expander1, Expander2, Expander3})
    if (e->Visible()) height += e->Padding().Top + e->Height() + e->Padding().Bottom;
  const float bar = height > VertScrollBox1->Height() ? VertScrollBox1->ScrollBarSize : 0;
  VertScrollBox1->SetContentSize(VertScrollBox1->Width() - bar, -1);
}

void TKovraMouseSetting::BuildSpeedPage() {
  using namespace vg;
  TvgVisualObject* page = Expander1->Content();
  for (const TSpeedBar& entry : CSpeedBars) {
    auto* label = page->Add<TvgLabel>();
    label->Name = entry.LabelName;
    label->SetBounds(entry.Label.Left, entry.Label.Top, entry.Label.Width(), entry.Label.Height());
    label->SetFont(TahomaFont(12));
    label->SetTextAlign(entry.LabelAlign);
    label->SetText(entry.Caption);
    auto* plate = page->Add<TvgImage>();
    plate->Name = entry.PlateName;
    plate->SetBounds(entry.Plate.X, entry.Plate.Y, SpeedPlateWidth, SpeedPlateHeight);
    plate->WrapMode = vgImageOriginal;
    plate->HitTest = false;
    plate->Bitmap = skin::TrackPlate(static_cast<int>(SpeedPlateWidth), static_cast<int>(SpeedPlateHeight));
    auto* bar = plate->Add<TvgTrackBar>();
    bar->Name = entry.Name;
    bar->SetSize(SpeedPlateWidth, SpeedBarHeight);
    bar->SetAlign(vaTop);
    bar->SetMin(entry.Min);
    bar->SetMax(entry.Max);
    bar->SetFrequency(entry.Frequency);
    bar->SetValue(entry.Value);
    bar->Tracking = true;
    bar->OnChange = [this](TvgObject* ASender) { TrackBarChange(ASender); };
  }
  Label2 = dynamic_cast<TvgLabel*>(page->FindName("Label2"));
  Label1 = dynamic_cast<TvgLabel*>(page->FindName("Label1"));
  Label5 = dynamic_cast<TvgLabel*>(page->FindName("Label5"));
  vgmgImage11 = dynamic_cast<TvgImage*>(page->FindName("vgmgImage11"));
  vgmgImage8 = dynamic_cast<TvgImage*>(page->FindName("vgmgImage8"));
  vgmgImage12 = dynamic_cast<TvgImage*>(page->FindName("vgmgImage12"));
  TRBTRACKING = dynamic_cast<TvgTrackBar*>(page->FindName("TRBTRACKING"));
  TRBSCROLLING = dynamic_cast<TvgTrackBar*>(page->FindName("TRBSCROLLING"));
  TRBDOUBLECLICK = dynamic_cast<TvgTrackBar*>(page->FindName("TRBDOUBLECLICK"));

  ListBoxMouseTest = page->Add<TWheelPassing<TvgListBox>>();
  ListBoxMouseTest->Name = "ListBoxMouseTest";
  ListBoxMouseTest->SetBounds(295, 65, 104, 59);
  // No bars: the window onto the picture never moves.
  ListBoxMouseTest->ScrollBarSize = 0;
  // The page's dark well, not a white list: the movie is narrower than the box.
  ListBoxMouseTest->SetResource("scrollboxstyle");
  ListBoxMouseTest->CanFocus = false;
  LBITEMTEST = ListBoxMouseTest->Content()->Add<TvgListBoxItem>();
  LBITEMTEST->Name = "LBITEMTEST";
  LBITEMTEST->SetBounds(0, 0, 102, 100);
  LBITEMTEST->HitTest = false;
  IMGTEST = LBITEMTEST->Add<TvgImage>();
  IMGTEST->Name = "IMGTEST";
  IMGTEST->SetBounds(0, -50, 102, 172);
  IMGTEST->WrapMode = vgImageOriginal;
  // The list box shows rows 50..109 of the picture.
  IMGTEST->Bitmap = skin::DoubleClickTestPicture(102, 172, 50, 59);
  IMGTEST->OnDblClick = [this](TvgObject* ASender) { IMGTESTDblClick(ASender); };

  FlashPlayerTest = page->Add<TvgFlashPlayer>();
  FlashPlayerTest->Name = "FlashPlayerTest";
  FlashPlayerTest->SetBounds(315, 65, 65, 59);
  FlashPlayerTest->HitTest = false;
  FlashPlayerTest->Skin = "ClearOverAll";
  FlashPlayerTest->SetPause(false);
  FlashPlayerTest->Volume = 50;
}

void TKovraMouseSetting::BuildPointerPage() {
  using namespace vg;
  TvgVisualObject* page = Expander2->Content();
  Rectangle4 = page->Add<TvgRectangle>();
  Rectangle4->Name = "Rectangle4";
  Rectangle4->SetBounds(29, -2, 371, 72);
  Rectangle4->Fill = TvgBrush::Solid(0xA7000000);
  Rectangle4->Stroke = TvgBrush::Solid(0xFFBCBCBC);
  Rectangle4->StrokeThickness = 3;
  Rectangle4->XRadius = Rectangle4->YRadius = 5;
  Rectangle4->HitTest = false;
  Rectangle4->SetMargins({35, 10, 35, 10});
  SCROLLLEFT = AddStateButton(Rectangle4, "SCROLLLEFT", static_cast<int>(skin::TButtonArt::ScrollLeft), 25, 30);
  SCROLLLEFT->SetPosition(7, 22);
  SCROLLRIGHT = AddStateButton(Rectangle4, "SCROLLRIGHT", static_cast<int>(skin::TButtonArt::ScrollRight), 25, 30);
  SCROLLRIGHT->SetPosition(340, 22);
  for (TvgBitmapStateButton* b : {SCROLLLEFT, SCROLLRIGHT}) {
    b->SetText("");
    b->RepeatClick = true;
    b->CanFocus = false;
  }
  SCROLLLEFT->OnClick = [this](TvgObject* ASender) { SCROLLLEFTClick(ASender); };
  SCROLLRIGHT->OnClick = [this](TvgObject* ASender) { SCROLLRIGHTClick(ASender); };
  ScrollBoxCursor = Rectangle4->Add<TWheelPassing<TvgScrollBox>>();
  ScrollBoxCursor->Name = "ScrollBoxCursor";
  ScrollBoxCursor->SetAlign(vaClient);
  // The strip moves by its buttons only: no bars take room from the pictures.
  ScrollBoxCursor->ScrollBarSize = 0;
  ScrollBoxCursor->HitTest = false;
  ScrollBoxCursor->CanFocus = false;
}

std::string TKovraMouseSetting::CursorPictureFile(int n) const {
  return FEnv.Folder + "images" + os::PathDelim + "cursors" + os::PathDelim + "png" + os::PathDelim +
         CustomCursors[n - 1].CursorName + ".png";
}

void TKovraMouseSetting::LoadCursorImages() {
  for (int n = 1; n <= CustomCursorCount; ++n) {
    auto& slot = FCursorImages[static_cast<size_t>(n - 1)];
    slot.reset();
    const std::string file = CursorPictureFile(n);
    if (!os::FileExists(file)) continue;
    auto picture = std::make_unique<vg::TvgBitmap>();
    // A file that is there but no picture counts as missing: an empty image control would
    // leave a gap in the strip that nobody can choose.
    if (picture->LoadFromFile(file) && !picture->IsEmpty()) slot = std::move(picture);
  }
}

void TKovraMouseSetting::CreateCursorImageControls() {
  for (int n = 1; n <= CustomCursorCount; ++n) {
    const auto i = static_cast<size_t>(n - 1);
    if (!FCursorImages[i]) continue;
    auto* control = ScrollBoxCursor->Content()->Add<vg::TvgImage>();
    control->Name = "CursorImage" + std::to_string(n);
    control->Bitmap = *FCursorImages[i];
    control->WrapMode = vg::vgImageFit;
    control->Tag = n;
    control->SetBounds(static_cast<float>(n - 1) * CursorPictureWidth + 1, 0, CursorPictureWidth,
                       ScrollBoxCursor->Height() > 0 ? ScrollBoxCursor->Height() : 52);
    control->SetAlign(vg::vaLeft);
    control->OnClick = [this](vg::TvgObject* ASender) { SelectCursorImage(dynamic_cast<vg::TvgImage*>(ASender)); };
    FCursorImageCtrls[i] = control;
  }
  ScrollBoxCursor->NeedRealign();
}

void TKovraMouseSetting::SelectCursorImage(vg::TvgImage* AControl) {
  if (!AControl || AControl->Tag < 1 || AControl->Tag > CustomCursorCount) return;
  const int n = AControl->Tag;
  std::unique_ptr<vg::TvgObject> selector;
  if (!FCursorImageSelector) {
    auto shadow = std::make_unique<vg::TvgShadowEffect>();
    shadow->Name = "CursorImageSelector";
    shadow->ShadowColor = 0xFF27F90E;
    shadow->Opacity = 1;
    FCursorImageSelector = shadow.get();
    selector = std::move(shadow);
  } else if (FSelectorSpare) {
    selector = std::move(FSelectorSpare);
  } else if (vg::TvgObject* holder = FCursorImageSelector->Parent()) {
    if (auto* old = holder->AsVisual()) old->Repaint();
    selector = holder->RemoveObject(FCursorImageSelector);
  }
  if (selector) AControl->AddObject(std::move(selector));
  AControl->Repaint();
  ScrollBoxCursor->Repaint();
  DM().FProfile.ReservedData.IntegerData[0] = n;
  WriteProfileToStore();
  DM().DoSetSystemArrowCursor();
  ProfileModified = true;
}

void TKovraMouseSetting::ClearCursorSelection() {
  if (!FCursorImageSelector || FSelectorSpare) return;
  if (vg::TvgObject* holder = FCursorImageSelector->Parent()) {
    if (auto* old = holder->AsVisual()) old->Repaint();
    FSelectorSpare = holder->RemoveObject(FCursorImageSelector);
  }
  ScrollBoxCursor->Repaint();
}

void TKovraMouseSetting::ShowPointerStyle() {
  ClearCursorSelection();
  const int32_t style = DM().FProfile.ReservedData.IntegerData[0];
  if (style < 1 || style > CustomCursorCount) return;
  vg::TvgImage* control = FCursorImageCtrls[static_cast<size_t>(style - 1)];
  if (!control) return;
  SelectCursorImage(control);
  // Wherever the picture stands in the row, the strip shows it.
  ScrollBoxCursor->ScrollInView(control);
}

void TKovraMouseSetting::PutBackStoredPointerStyle() {
  int32_t& style = DM().FProfile.ReservedData.IntegerData[0];
  if (style == FStoredPointerStyle) return;
  style = FStoredPointerStyle;
  DM().DoSetSystemArrowCursor();
}

void TKovraMouseSetting::FreeCursorImages() {
  for (auto& picture : FCursorImages) picture.reset();
}

void TKovraMouseSetting::SCROLLLEFTClick(vg::TvgObject*) {
  const vg::TvgPoint at = ScrollBoxCursor->Offset();
  ScrollBoxCursor->SetOffset({at.X - CursorPictureWidth, at.Y});
}

void TKovraMouseSetting::SCROLLRIGHTClick(vg::TvgObject*) {
  const vg::TvgPoint at = ScrollBoxCursor->Offset();
  ScrollBoxCursor->SetOffset({at.X + CursorPictureWidth, at.Y});
}

void TKovraMouseSetting::SetMouseParamExecute(TkxGetSet, void*, uint32_t) {
  const TMOUSECONFIGINFO& config = DM().FProfile.ConfigInfo;
  // Showing values is no edit: the bars' handler is off meanwhile.
  auto show = [](vg::TvgTrackBar* ABar, float AValue) {
    vg::TvgNotifyEvent handler = std::move(ABar->OnChange);
    ABar->OnChange = nullptr;
    ABar->SetValue(AValue);
    ABar->OnChange = std::move(handler);
  };
  show(TRBSCROLLING, config.VWheelSpeed);
  // An older profile's 0 shows as the slowest speed the system takes.
  show(TRBTRACKING, std::max<float>(config.PointerSpeed, MinPointerSpeed));
  if (FEnv.SystemMouse) FEnv.SystemMouse->SetDoubleClickTime(config.DoubleClickSpeed);
  show(TRBDOUBLECLICK, DoubleClickBarMax + DoubleClickBarMin - static_cast<float>(config.DoubleClickSpeed));
}

void TKovraMouseSetting::TrackBarChange(vg::TvgObject* ASender) {
  auto* bar = dynamic_cast<vg::TvgTrackBar*>(ASender);
  if (!bar) return;
  TMOUSECONFIGINFO& config = DM().FProfile.ConfigInfo;
  const auto value = static_cast<int32_t>(std::trunc(bar->Value()));
  if (bar == TRBSCROLLING) {
    config.VWheelSpeed = static_cast<uint16_t>(value);
    MouseSpeedParams.nScrollLines = value;
  } else if (bar == TRBTRACKING) {
    if (value < MinPointerSpeed) {
      // The system has no speed 0: the thumb goes to the slowest it has, and this handler
      // runs again for it.
      bar->SetValue(static_cast<float>(MinPointerSpeed));
      return;
    }
    config.PointerSpeed = static_cast<uint16_t>(value);
    MouseSpeedParams.nPointerSpeed = value;
  } else if (bar == TRBDOUBLECLICK) {
    const auto t = static_cast<int32_t>(std::trunc(bar->Max() + bar->Min() - bar->Value()));
    config.DoubleClickSpeed = static_cast<uint16_t>(t);
    if (FEnv.SystemMouse) FEnv.SystemMouse->SetDoubleClickTime(static_cast<uint32_t>(t));
  } else {
    return;
  }
  WriteProfileToStore();
  ProfileModified = true;
  SpeedChanged = true;
}

void TKovraMouseSetting::IMGTESTDblClick(vg::TvgObject*) {
  FlashPlayerTest->SetLoop(false);
  FlashPlayerTest->SetVisible(true);
  FlashPlayerTest->SetMovie(FEnv.Folder + "images" + os::PathDelim + "DBTest.swf");
  // A second double-click while the movie runs shows it whole again: the time starts anew.
  Timer1->SetEnabled(false);
  Timer1->SetEnabled(true);
  FlashPlayerTest->Play();
}

void TKovraMouseSetting::Timer1Timer(vcl::TComponent*) {
  FlashPlayerTest->StopPlay();
  FlashPlayerTest->SetVisible(false);
  Timer1->SetEnabled(false);
}

bool TKovraMouseSetting::ApplySpeeds() {
  if (!SpeedChanged) return true;
  if (StartSpeedWorker()) {
    SpeedChanged = false;
    return true;
  }
  vcl::Application.ShowException(vg::Translate(SpeedsNotHandedText));
  return false;
}

bool TKovraMouseSetting::StartSpeedWorker() {
  if (!FEnv.SystemMouse) return true;
  if (!FSpeedWorker) {
    ISystemMouse* system = FEnv.SystemMouse;
    FSpeedWorker = std::make_unique<TkxSerialWorker>(
        [system](void* ABuffer, uint32_t ABufferSize) { ApplySystemMouseParams(*system, ABuffer, ABufferSize); },
        FEnv.StartSpeedRun);
  }
  std::shared_ptr<os::TEvent> done = os::TEvent::Create(false);
  MouseSpeedParams.hDoneEvent = done.get();
  // The worker keeps the only holder of the event: it is closed once signalled, or when a
  // later Apply's values took the place of these before they ran.
  const bool handed = FSpeedWorker->Post(&MouseSpeedParams, sizeof MouseSpeedParams, std::move(done));
  MouseSpeedParams.hDoneEvent = nullptr;
  return handed;
}

}  // namespace kovra