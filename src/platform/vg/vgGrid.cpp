/*
 * A spreadsheet-like grid of strings. Cells are stored per column in FCells (each inner vector is
 * FRowCount long), and column settings live in FColumns. The scroll offset FOffset is shared by
 * hit testing, painting, the scroll bars and the editor's placement. Parts are children found by
 * name: two scroll bars made in the constructor, and a text box editor made on the first edit.
 * Selection (FCol/FRow, -1 when there is none) moves through SelectCell, which asks OnSelectCell
 * and then scrolls. An edit runs BeginEdit, then editor keys, then EndEdit, which writes the cell
 * and fires OnSetEditText and OnEditingDone. A scroll asked for while the scene still needs layout
 * is held until Realign.
 */
#include "platform/vg/vgGrid.h"

#include <algorithm>
#include <cmath>

#include "platform/vg/vgKeys.h"
#include "platform/vg/vgScene.h"
#include "platform/vg/vgShapes.h"
#include "platform/vg/vgTextBox.h"

namespace vg {

namespace {
// Part looks up these names among the children and skips style elements.
constexpr char kVBar[] = "GridVScrollBar";
constexpr char kHBar[] = "GridHScrollBar";
constexpr char kEditor[] = "GridEditor";

constexpr TvgColor kFill = 0xFFFFFFFF;
constexpr TvgColor kGridFrame = 0xFFA0A7B1;
constexpr TvgColor kRowTint = 0xFFEEF5FC;
constexpr TvgColor kCellTextColor = 0xFF000000;
constexpr float kCellTextPad = 4;
}  // namespace

void RegisterGridStyle() {
  // The grid draws itself; the empty style is there for a form's resources to replace.
  TvgResources& resources = TvgResources::Default();
  // The style is registered once; each later grid finds it and returns here.
  if (resources.FindStyle("stringgridstyle")) return;
  auto root = std::make_unique<TvgLayout>();
  root->StyleName = "stringgridstyle";
  resources.AddStyle(std::move(root));
}

TvgStringGrid::TvgStringGrid() {
  RegisterGridStyle();
  ClipChildren = true;
  // Both bars start hidden; UpdateBars shows one only when the content overflows in its direction.
  for (auto [name, orientation] : {std::pair{kVBar, vgVertical}, std::pair{kHBar, vgHorizontal}}) {
    auto* bar = Add<TvgScrollBar>();
    bar->Name = name;
    bar->Orientation = orientation;
    bar->SetVisible(false);
  }
}

// The editing state, the held scroll and the press flag are not copied and keep their defaults.
TvgStringGrid::TvgStringGrid(const TvgStringGrid& AOther)
    : TvgControl(AOther),
      OnSelectCell(AOther.OnSelectCell),
      RowHeight(AOther.RowHeight),
      HeaderHeight(AOther.HeaderHeight),
      ShowHeader(AOther.ShowHeader),
      ReadOnly(AOther.ReadOnly),
      GridLineColor(AOther.GridLineColor),
      SelectedColor(AOther.SelectedColor),
      HeaderColor(AOther.HeaderColor),
      Font(AOther.Font),
      ScrollBarSize(AOther.ScrollBarSize),
      OnScroll(AOther.OnScroll),
      OnSetEditText(AOther.OnSetEditText),
      OnEditingDone(AOther.OnEditingDone),
      FColumns(AOther.FColumns),
      FCells(AOther.FCells),
      FRowCount(AOther.FRowCount),
      FCol(AOther.FCol),
      FRow(AOther.FRow),
      FOffset(AOther.FOffset) {}

TvgStringGrid::~TvgStringGrid() = default;

TvgVisualObject* TvgStringGrid::Part(const char* AName) const {
  for (size_t i = 0; i < ChildrenCount(); ++i)
    if (Child(i)->Name == AName && !Child(i)->IsStyleElement()) return Child(i)->AsVisual();
  return nullptr;
}

TvgScrollBar* TvgStringGrid::VScrollBar() const { return dynamic_cast<TvgScrollBar*>(Part(kVBar)); }
TvgScrollBar* TvgStringGrid::HScrollBar() const { return dynamic_cast<TvgScrollBar*>(Part(kHBar)); }
// Returns null while no edit runs, even though a hidden box may already exist.
TvgTextBox* TvgStringGrid::Editor() const { return FEditing ? dynamic_cast<TvgTextBox*>(Part(kEditor)) : nullptr; }

// ---------------------------------------------------------------------------------------------
// Columns, rows, cells

int TvgStringGrid::AddColumn(const std::string& AHeader, float AWidth, bool AReadOnly) {
  // A negative width becomes 0. The new column gets FRowCount empty strings, so every column stays
  // as long as the row count.
  FColumns.push_back({AHeader, std::max(AWidth, 0.0f), AReadOnly});
  FCells.emplace_back(static_cast<size_t>(FRowCount));
  ClampSelection();
  NeedRealign();
  Repaint();
  return ColumnCount() - 1;
}

void TvgStringGrid::SetColumnCount(int ACount) {
  ACount = std::max(ACount, 0);
  // The edit is dropped before the columns go, since FEditCol would point past the end.
  if (FEditing && FEditCol >= ACount) EndEdit(false);
  while (ColumnCount() < ACount) AddColumn("", 100);
  FColumns.resize(static_cast<size_t>(ACount));
  FCells.resize(static_cast<size_t>(ACount));
  ClampSelection();
  NeedRealign();
  Repaint();
}

TvgGridColumn TvgStringGrid::Column(int ACol) const {
  return ACol >= 0 && ACol < ColumnCount() ? FColumns[static_cast<size_t>(ACol)] : TvgGridColumn{};
}

void TvgStringGrid::SetColumn(int ACol, const TvgGridColumn& AColumn) {
  if (ACol < 0 || ACol >= ColumnCount()) return;
  FColumns[static_cast<size_t>(ACol)] = AColumn;
  // The width is clamped after the copy, so a negative width never reaches the geometry.
  FColumns[static_cast<size_t>(ACol)].Width = std::max(AColumn.Width, 0.0f);
  // A column made read-only drops an edit in progress without saving it.
  if (FEditing && FEditCol == ACol && AColumn.ReadOnly) EndEdit(false);
  NeedRealign();
  Repaint();
}

void TvgStringGrid::SetColumnWidth(int ACol, float AWidth) {
  // Column returns a default for an index out of range, and SetColumn ignores that index, so these
  // setters do nothing there.
  TvgGridColumn c = Column(ACol);
  c.Width = AWidth;
  SetColumn(ACol, c);
}

void TvgStringGrid::SetColumnReadOnly(int ACol, bool AReadOnly) {
  TvgGridColumn c = Column(ACol);
  c.ReadOnly = AReadOnly;
  SetColumn(ACol, c);
}

void TvgStringGrid::SetColumnHeader(int ACol, const std::string& AHeader) {
  TvgGridColumn c = Column(ACol);
  c.Header = AHeader;
  SetColumn(ACol, c);
}

void TvgStringGrid::SetRowCount(int ACount) {
  ACount = std::max(ACount, 0);
  if (ACount == FRowCount) return;
  // An edit on a row being cut away is dropped.
  if (FEditing && FEditRow >= ACount) EndEdit(false);
  FRowCount = ACount;
  // New rows are empty strings; ClampSelection pulls a selected row that fell off back to the last
  // row.
  for (auto& column : FCells) column.resize(static_cast<size_t>(ACount));
  ClampSelection();
  UpdateBars();
  NeedRealign();
  Repaint();
}

void TvgStringGrid::InsertRow(int ARow) {
  if (ARow < 0 || ARow > FRowCount) return;
  // The edit is committed, because row indices shift under it.
  if (FEditing) EndEdit(true);
  for (auto& column : FCells) column.insert(column.begin() + ARow, std::string());
  ++FRowCount;
  // The selection follows its row: with row 5 selected, inserting at 2 moves the selection to 6.
  if (FRow >= ARow) ++FRow;
  ClampSelection();
  NeedRealign();
  Repaint();
}

void TvgStringGrid::DeleteRow(int ARow) {
  if (ARow < 0 || ARow >= FRowCount) return;
  // The edit is committed unless it sits on the row being deleted.
  if (FEditing) EndEdit(FEditRow != ARow);
  for (auto& column : FCells) column.erase(column.begin() + ARow);
  --FRowCount;
  // Deleting the selected row leaves the selection on the row that moved up into its place, or on
  // the new last row. Example: 5 rows with row 4 selected; deleting row 4 leaves FRow 4, and the
  // clamp makes it 3.
  if (FRow > ARow) --FRow;
  ClampSelection();
  UpdateBars();
  NeedRealign();
  Repaint();
}

void TvgStringGrid::ClampSelection() {
  // No cell is chosen for the user: a command on "the selected row" must find none until one
  // was picked.
  if (FRowCount == 0 || ColumnCount() == 0 || FRow < 0 || FCol < 0) {
    FCol = FRow = -1;
    return;
  }
  // A selection that exists is only pulled into range, never cleared.
  FCol = std::clamp(FCol, 0, ColumnCount() - 1);
  FRow = std::clamp(FRow, 0, FRowCount - 1);
}

std::string TvgStringGrid::Cells(int ACol, int ARow) const {
  if (ACol < 0 || ACol >= ColumnCount() || ARow < 0 || ARow >= FRowCount) return {};
  return FCells[static_cast<size_t>(ACol)][static_cast<size_t>(ARow)];
}

void TvgStringGrid::SetCells(int ACol, int ARow, const std::string& AText) {
  if (ACol < 0 || ACol >= ColumnCount() || ARow < 0 || ARow >= FRowCount) return;
  std::string& cell = FCells[static_cast<size_t>(ACol)][static_cast<size_t>(ARow)];
  // Unchanged text causes no redraw.
  if (cell == AText) return;
  cell = AText;
  // Only a cell in view needs drawing again.
  if (TvgScene* scene = Scene()) {
    const TvgRect area = CellArea();
    // CellRect is local and already scrolled. Only its part inside the cell area is shifted by
    // AbsolutePosition into scene coordinates and invalidated.
    const TvgRect r = CellRect(ACol, ARow).Intersect(area);
    if (!r.IsEmpty() && Visible()) {
      const TvgPoint at = AbsolutePosition();
      scene->InvalidateRect(r.Offset(at.X, at.Y));
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Geometry and scrolling

float TvgStringGrid::ContentWidth() const {
  float w = 0;
  for (const auto& c : FColumns) w += c.Width;
  return w;
}

float TvgStringGrid::ContentHeight() const { return static_cast<float>(FRowCount) * RowHeight; }

// The vertical bar is decided first, then the horizontal bar with the room left beside the
// vertical one, then the vertical bar again, since a horizontal bar takes height. Example: a 200 ×
// 100 view, bars 16 wide, content 210 × 95. Vertical is false, horizontal is true, then 95 > 84
// makes vertical true, and the view is 184 × 84.
TvgSize TvgStringGrid::ViewSize(bool* AVertical, bool* AHorizontal) const {
  const float header = ShowHeader ? HeaderHeight : 0;
  const float w = Width(), h = std::max(Height() - header, 0.0f);
  const float cw = ContentWidth(), ch = ContentHeight();
  bool vertical = ch > h;
  const bool horizontal = cw > w - (vertical ? ScrollBarSize : 0);
  if (horizontal && !vertical) vertical = ch > h - ScrollBarSize;
  if (AVertical) *AVertical = vertical;
  if (AHorizontal) *AHorizontal = horizontal;
  // Clamped to 0 for a box smaller than the bars.
  return {std::max(w - (vertical ? ScrollBarSize : 0), 0.0f), std::max(h - (horizontal ? ScrollBarSize : 0), 0.0f)};
}

TvgRect TvgStringGrid::CellArea() const {
  const TvgSize view = ViewSize();
  const float top = ShowHeader ? HeaderHeight : 0;
  return TvgRect::FromSize(0, top, view.Width, view.Height);
}

TvgRect TvgStringGrid::CellRect(int ACol, int ARow) const {
  if (ACol < 0 || ACol >= ColumnCount() || ARow < 0 || ARow >= FRowCount) return {};
  float x = 0;
  for (int i = 0; i < ACol; ++i) x += FColumns[static_cast<size_t>(i)].Width;
  const float top = (ShowHeader ? HeaderHeight : 0) + static_cast<float>(ARow) * RowHeight;
  // The offset is subtracted, so the rect may lie partly or wholly outside the cell area. A cell
  // out of range gives an empty rect.
  return TvgRect::FromSize(x - FOffset.X, top - FOffset.Y, FColumns[static_cast<size_t>(ACol)].Width, RowHeight);
}

bool TvgStringGrid::CellAt(float AX, float AY, int& ACol, int& ARow) const {
  ACol = ARow = -1;
  if (!CellArea().Contains({AX, AY}) || RowHeight <= 0) return false;
  // y is in content coordinates. Example: header 25, row height 20, offset 30 and AY 60 give y =
  // 65, which is row 3.
  const float y = AY - CellArea().Top + FOffset.Y;
  const int row = static_cast<int>(std::floor(y / RowHeight));
  if (row < 0 || row >= FRowCount) return false;
  // Column widths are subtracted in turn; a point right of the last column is a miss.
  float x = AX + FOffset.X;
  for (int c = 0; c < ColumnCount(); ++c) {
    const float w = FColumns[static_cast<size_t>(c)].Width;
    if (x < w) {
      ACol = c;
      ARow = row;
      return true;
    }
    x -= w;
  }
  return false;
}

int TvgStringGrid::TopRow() const {
  if (FRowCount == 0 || RowHeight <= 0) return 0;
  // A partly scrolled-off row counts as the top row: offset 30 with row height 20 gives row 1.
  return std::min(static_cast<int>(FOffset.Y / RowHeight), FRowCount - 1);
}

int TvgStringGrid::VisibleRowCount() const {
  // At least 1, so page keys always move.
  return RowHeight > 0 ? std::max(static_cast<int>(CellArea().Height() / RowHeight), 1) : 1;
}

void TvgStringGrid::SetOffset(TvgPoint AOffset) {
  const TvgSize view = ViewSize();
  // The offset is clamped to between 0 and content minus view; content smaller than the view pins
  // it to 0.
  AOffset.X = std::clamp(AOffset.X, 0.0f, std::max(ContentWidth() - view.Width, 0.0f));
  AOffset.Y = std::clamp(AOffset.Y, 0.0f, std::max(ContentHeight() - view.Height, 0.0f));
  // Scrolled on purpose: a cell waiting to be brought into view no longer decides.
  FScrollPending = false;
  if (AOffset == FOffset) return;
  // The editor stays over its cell only while the cell stays put.
  if (FEditing) EndEdit(true);
  FOffset = AOffset;
  UpdateBars();
  Repaint();
  // OnScroll fires only when the offset really changed.
  if (OnScroll) OnScroll(this);
}

void TvgStringGrid::ScrollToCell(int ACol, int ARow) {
  if (ACol < 0 || ACol >= ColumnCount() || ARow < 0 || ARow >= FRowCount) return;
  // A grid whose tab was just opened still has the size of its last layout (or none): the
  // offset fitted to that size would stay once the grid grows, and it would open scrolled.
  if (TvgScene* scene = Scene(); scene && scene->NeedsLayout()) {
    FScrollPending = true;
    FPendingCol = ACol;
    FPendingRow = ARow;
    return;
  }
  ScrollNow(ACol, ARow);
}

void TvgStringGrid::ScrollNow(int ACol, int ARow) {
  if (ACol < 0 || ACol >= ColumnCount() || ARow < 0 || ARow >= FRowCount) return;
  const TvgSize view = ViewSize();
  float left = 0;
  for (int i = 0; i < ACol; ++i) left += FColumns[static_cast<size_t>(i)].Width;
  const float right = left + FColumns[static_cast<size_t>(ACol)].Width;
  const float top = static_cast<float>(ARow) * RowHeight, bottom = top + RowHeight;
  TvgPoint p = FOffset;
  // The right edge is tested before the left, so a column wider than the view shows its left edge.
  // Example: view 100 and a column from 200 to 350 give p.X = 250, then 200.
  if (right > p.X + view.Width) p.X = right - view.Width;
  if (left < p.X) p.X = left;
  // top and bottom exclude the header, matching FOffset.Y in content coordinates.
  if (bottom > p.Y + view.Height) p.Y = bottom - view.Height;
  if (top < p.Y) p.Y = top;
  // SetOffset clamps the point and fires OnScroll only on a change.
  SetOffset(p);
}

void TvgStringGrid::Realign() {
  TvgControl::Realign();
  // The bars, and with them the clamped offset, are brought to the new size before the held scroll
  // uses the view size.
  UpdateBars();
  if (FScrollPending) {
    FScrollPending = false;
    ScrollNow(FPendingCol, FPendingRow);
  }
  // After layout the editor moves with its cell.
  PlaceEditor();
}

void TvgStringGrid::UpdateBars() {
  TvgScrollBar* vbar = VScrollBar();
  TvgScrollBar* hbar = HScrollBar();
  if (!vbar || !hbar) return;
  bool vertical = false, horizontal = false;
  const TvgSize view = ViewSize(&vertical, &horizontal);
  // The offset is clamped to the new size directly, not through SetOffset: no OnScroll fires and
  // no edit ends.
  FOffset.X = std::clamp(FOffset.X, 0.0f, std::max(ContentWidth() - view.Width, 0.0f));
  FOffset.Y = std::clamp(FOffset.Y, 0.0f, std::max(ContentHeight() - view.Height, 0.0f));
  const float top = ShowHeader ? HeaderHeight : 0;
  // The bars report their own moves; the range set here is not one.
  vbar->OnChange = nullptr;
  hbar->OnChange = nullptr;
  vbar->SetVisible(vertical);
  vbar->SetBounds(Width() - ScrollBarSize, top, ScrollBarSize, view.Height);
  vbar->SetRange(ContentHeight(), view.Height);
  vbar->SetValue(FOffset.Y);
  hbar->SetVisible(horizontal);
  hbar->SetBounds(0, Height() - ScrollBarSize, view.Width, ScrollBarSize);
  hbar->SetRange(ContentWidth(), view.Width);
  hbar->SetValue(FOffset.X);
  // The handlers are put back after the range is set. A bar's move goes through SetOffset and its
  // clamping.
  vbar->OnChange = [this](TvgObject* ABar) { SetOffset({FOffset.X, static_cast<TvgScrollBar*>(ABar)->Value()}); };
  hbar->OnChange = [this](TvgObject* ABar) { SetOffset({static_cast<TvgScrollBar*>(ABar)->Value(), FOffset.Y}); };
}

// ---------------------------------------------------------------------------------------------
// Selection

void TvgStringGrid::SelectCell(int ACol, int ARow) {
  if (ACol < 0 || ACol >= ColumnCount() || ARow < 0 || ARow >= FRowCount) return;
  // Picking the current cell again only scrolls it into view, without asking OnSelectCell.
  if (ACol == FCol && ARow == FRow) {
    ScrollToCell(ACol, ARow);
    return;
  }
  // The edit is committed before the handler is asked; a refusal does not undo it.
  if (FEditing) EndEdit(true);
  bool can = true;
  // The handler vetoes the move by setting can to false.
  if (OnSelectCell) OnSelectCell(this, ACol, ARow, can);
  if (!can) return;
  FCol = ACol;
  FRow = ARow;
  Repaint();
  ScrollToCell(ACol, ARow);
}

bool TvgStringGrid::NavigationKey(uint16_t AKey, TvgShiftState AShift) {
  if (FRowCount == 0 || ColumnCount() == 0) return false;
  // Without a selection the first key picks the first cell.
  if (FRow < 0 || FCol < 0) {
    for (const uint16_t key :
         {kKeyUp, kKeyDown, kKeyLeft, kKeyRight, kKeyPageUp, kKeyPageDown, kKeyHome, kKeyEnd, kKeyTab}) {
      if (AKey != key) continue;
      SelectCell(0, 0);
      return true;
    }
    return false;
  }
  const int col = FCol, row = FRow;
  const int lastRow = FRowCount - 1, lastCol = ColumnCount() - 1;
  // A page is one row less than what fits, at least 1: 10 visible rows move 9.
  const int page = std::max(VisibleRowCount() - 1, 1);
  const bool ctrl = AShift & ssCtrl;
  switch (AKey) {
    case kKeyUp: SelectCell(col, std::max(row - 1, 0)); return true;
    case kKeyDown: SelectCell(col, std::min(row + 1, lastRow)); return true;
    case kKeyLeft: SelectCell(std::max(col - 1, 0), row); return true;
    case kKeyRight: SelectCell(std::min(col + 1, lastCol), row); return true;
    case kKeyPageUp: SelectCell(col, std::max(row - page, 0)); return true;
    case kKeyPageDown: SelectCell(col, std::min(row + page, lastRow)); return true;
    // Ctrl+Home goes to the first row of the same column; Home alone goes to the first column of
    // the same row. End works the same way.
    case kKeyHome: SelectCell(ctrl ? col : 0, ctrl ? 0 : row); return true;
    case kKeyEnd: SelectCell(ctrl ? col : lastCol, ctrl ? lastRow : row); return true;
    case kKeyTab:
      // Tab wraps to the next or previous row. At the first or last cell it moves nothing but
      // still counts as handled.
      if (AShift & ssShift) {
        if (col > 0) SelectCell(col - 1, row);
        else if (row > 0) SelectCell(lastCol, row - 1);
      } else {
        if (col < lastCol) SelectCell(col + 1, row);
        else if (row < lastRow) SelectCell(0, row + 1);
      }
      return true;
    default: return false;
  }
}

// ---------------------------------------------------------------------------------------------
// Editing

bool TvgStringGrid::CanEditCell(int ACol, int ARow) const {
  // The grid-wide ReadOnly, the column's ReadOnly and AbsoluteEnabled must all allow the edit, for
  // a cell that exists.
  return !ReadOnly && ACol >= 0 && ACol < ColumnCount() && ARow >= 0 && ARow < FRowCount &&
         !FColumns[static_cast<size_t>(ACol)].ReadOnly && AbsoluteEnabled();
}

bool TvgStringGrid::BeginEdit() { return BeginEdit(Cells(FCol, FRow)); }

bool TvgStringGrid::BeginEdit(const std::string& AInitialText) {
  // A call while an edit already runs succeeds without restarting it.
  if (FEditing) return true;
  if (!CanEditCell(FCol, FRow)) return false;
  // The editor goes over the cell where it is now: a scroll kept for later would end the edit.
  ScrollNow(FCol, FRow);
  auto* box = dynamic_cast<TvgTextBox*>(Part(kEditor));
  // The editor is made once and kept, hidden between edits.
  if (!box) {
    box = Add<TvgTextBox>();
    box->Name = kEditor;
    box->OnKeyDown = [this](TvgObject*, uint16_t& AKey, char32_t& AKeyChar, TvgShiftState AShift) {
      EditorKeyDown(AKey, AKeyChar, AShift);
    };
    box->OnExit = [this](TvgObject*) {
      // Leaving the editor commits it. FEnding stops EndEdit's own focus change from entering
      // again.
      if (FEditing && !FEnding) EndEdit(true);
    };
  }
  box->ReadOnly = false;
  box->SetFont(Font);
  box->SetText(AInitialText);
  // Typing goes on after what is there (after the character that started the edit).
  box->SetCaretPosition(Utf8Length(AInitialText));
  FEditing = true;
  FEditCol = FCol;
  FEditRow = FRow;
  PlaceEditor();
  box->SetVisible(true);
  box->SetFocus();
  return true;
}

void TvgStringGrid::PlaceEditor() {
  if (!FEditing) return;
  if (TvgVisualObject* box = Part(kEditor)) {
    const TvgRect r = CellRect(FEditCol, FEditRow);
    // One pixel short on each side, so the cell's grid lines stay visible.
    box->SetBounds(r.Left, r.Top, r.Width() - 1, r.Height() - 1);
  }
}

void TvgStringGrid::EndEdit(bool ACommit) {
  if (!FEditing || FEnding) return;
  // Set before the focus moves, because the move may run the editor's OnExit, which checks this
  // flag.
  FEnding = true;
  auto* box = dynamic_cast<TvgTextBox*>(Part(kEditor));
  const int col = FEditCol, row = FEditRow;
  const std::string text = box ? box->Text() : std::string();
  // The state is cleared before the cell is written and the handlers run, so they see no edit in
  // progress.
  FEditing = false;
  FEditCol = FEditRow = -1;
  if (box) {
    // The keyboard comes back to the grid when the editor had it.
    if (box->IsFocused() && CanFocus) SetFocus();
    box->SetVisible(false);
  }
  FEnding = false;
  if (!ACommit) {
    Repaint();
    return;
  }
  // SetCells ignores a cell that no longer exists and redraws only a changed cell in view.
  SetCells(col, row, text);
  if (OnSetEditText) OnSetEditText(this, col, row, text);
  if (OnEditingDone) OnEditingDone(this, col, row);
}

void TvgStringGrid::EditorKeyDown(uint16_t& AKey, char32_t& AKeyChar, TvgShiftState AShift) {
  switch (AKey) {
    case kKeyReturn:
      EndEdit(true);
      break;
    case kKeyEscape:
      EndEdit(false);
      break;
    case kKeyUp:
    case kKeyDown:
    case kKeyPageUp:
    case kKeyPageDown:
    case kKeyTab:
      // Leaving the cell by the keys commits it, then moves on as the grid would.
      EndEdit(true);
      // EndEdit leaves FCol/FRow alone, so navigation starts from the edited cell.
      NavigationKey(AKey, AShift);
      break;
    default:
      // A character that ends the line is the editor's business only when it is typed text.
      if (AKey == 0 && (AKeyChar == U'\r' || AKeyChar == U'\x1b' || AKeyChar == U'\t')) AKeyChar = 0;
      return;
  }
  // Keys handled here are swallowed, so neither the box nor the grid acts on them again.
  AKey = 0;
  AKeyChar = 0;
}

// ---------------------------------------------------------------------------------------------
// Input

void TvgStringGrid::MouseDown(TvgMouseButton AButton, TvgShiftState AShift, float AX, float AY) {
  TvgControl::MouseDown(AButton, AShift, AX, AY);
  if (AButton != mbLeft) return;
  int col = -1, row = -1;
  // Kept for DblClick, which edits only when the press landed on a cell.
  FPressOnCell = CellAt(AX, AY, col, row);
  if (FPressOnCell) SelectCell(col, row);
}

void TvgStringGrid::DblClick() {
  TvgControl::DblClick();
  // A double click on the header or below the last row edits nothing.
  if (FPressOnCell) BeginEdit();
}

void TvgStringGrid::MouseWheel(TvgShiftState AShift, int AWheelDelta, bool& AHandled) {
  TvgControl::MouseWheel(AShift, AWheelDelta, AHandled);
  if (AHandled) return;
  // One 120-unit notch scrolls three rows: a delta of 120 with row height 20 gives a step of -60,
  // upward.
  const float step = -static_cast<float>(AWheelDelta) / 120.0f * 3 * RowHeight;
  bool vertical = false, horizontal = false;
  ViewSize(&vertical, &horizontal);
  // The wheel scrolls sideways with Shift, or when only the horizontal bar shows.
  const bool sideways = (AShift & ssShift) || (!vertical && horizontal);
  const TvgPoint before = FOffset;
  SetOffset(sideways ? TvgPoint{FOffset.X + step, FOffset.Y} : TvgPoint{FOffset.X, FOffset.Y + step});
  // Reports handled only when the offset actually moved.
  AHandled = !(FOffset == before);
}

void TvgStringGrid::KeyDown(uint16_t& AKey, char32_t& AKeyChar, TvgShiftState AShift) {
  TvgControl::KeyDown(AKey, AKeyChar, AShift);
  // F2 or Return starts an edit with the cell's text; the key is consumed only if the edit began.
  if (AKey == kKeyF2 || AKey == kKeyReturn) {
    if (BeginEdit()) AKey = 0;
    return;
  }
  // A printable character without Ctrl or Alt starts an edit that holds only that character.
  if (AKey == 0 && AKeyChar >= 0x20 && AKeyChar != 0x7F && !(AShift & (ssCtrl | ssAlt))) {
    // Typing over a cell replaces its text, as a spreadsheet does.
    if (BeginEdit(Utf8Encode(AKeyChar))) AKeyChar = 0;
    return;
  }
  if (NavigationKey(AKey, AShift)) AKey = 0;
}

// ---------------------------------------------------------------------------------------------
// Drawing

void TvgStringGrid::Paint(TvgCanvas& ACanvas, const TvgRect& ARect, float AOpacity) {
  const float ox = ARect.Left, oy = ARect.Top;
  ACanvas.FillRect(ARect, 0, 0, TvgBrush::Solid(kFill), AOpacity);
  const TvgRect area = CellArea().Offset(ox, oy);
  const TvgBrush text = TvgBrush::Solid(kCellTextColor);
  const TvgBrush line = TvgBrush::Solid(GridLineColor);
  const int columns = ColumnCount();

  // Cells: only the rows and columns in view.
  if (FRowCount > 0 && columns > 0 && !area.IsEmpty() && RowHeight > 0) {
    ACanvas.PushClip(area);
    const int first = TopRow();
    // The last row whose top is in view: offset 30, area height 100 and row height 20 give row 6.
    const int last = std::min(FRowCount - 1, static_cast<int>((FOffset.Y + area.Height()) / RowHeight));
    for (int row = first; row <= last; ++row) {
      const float top = area.Top + static_cast<float>(row) * RowHeight - FOffset.Y;
      if (row == FRow)
        ACanvas.FillRect({area.Left, top, area.Right, top + RowHeight}, 0, 0, TvgBrush::Solid(kRowTint), AOpacity);
      float left = area.Left - FOffset.X;
      for (int col = 0; col < columns; ++col) {
        const float w = FColumns[static_cast<size_t>(col)].Width;
        const TvgRect cell{left, top, left + w, top + RowHeight};
        left += w;
        // Columns left of the view are skipped, and the loop stops at the first column past its
        // right edge.
        if (cell.Right <= area.Left) continue;
        if (cell.Left >= area.Right) break;
        if (row == FRow && col == FCol)
          ACanvas.FillRect({cell.Left, cell.Top, cell.Right - 1, cell.Bottom - 1}, 0, 0, TvgBrush::Solid(SelectedColor),
                           AOpacity);
        const std::string& s = FCells[static_cast<size_t>(col)][static_cast<size_t>(row)];
        if (!s.empty()) {
          const TvgRect inner{cell.Left + kCellTextPad, cell.Top, cell.Right - kCellTextPad, cell.Bottom - 1};
          // The text is clipped to the padded cell within the cell area.
          ACanvas.PushClip(inner.Intersect(area));
          ACanvas.FillText(inner, s, Font, text, vgTextAlignNear, vgTextAlignCenter, false, AOpacity);
          ACanvas.PopClip();
        }
        // Each cell's right grid line is its last pixel column.
        ACanvas.FillRect({cell.Right - 1, cell.Top, cell.Right, cell.Bottom}, 0, 0, line, AOpacity);
      }
      // The row line ends at the last column, or at the area's edge.
      ACanvas.FillRect({area.Left, top + RowHeight - 1, std::min(left, area.Right), top + RowHeight}, 0, 0, line,
                       AOpacity);
    }
    ACanvas.PopClip();
  }

  // The header stays put vertically and scrolls sideways with the cells.
  if (ShowHeader && HeaderHeight > 0) {
    // The header is as wide as the cell area, so it stays clear of the vertical bar.
    const TvgRect header{ARect.Left, ARect.Top, area.Right, ARect.Top + HeaderHeight};
    ACanvas.PushClip(header);
    ACanvas.FillRect(header, 0, 0, TvgBrush::LinearGradient(0xFFFAFAFA, HeaderColor), AOpacity);
    float left = header.Left - FOffset.X;
    for (int col = 0; col < columns; ++col) {
      const TvgGridColumn& c = FColumns[static_cast<size_t>(col)];
      const TvgRect cell{left, header.Top, left + c.Width, header.Bottom};
      left += c.Width;
      if (cell.Right <= header.Left) continue;
      if (cell.Left >= header.Right) break;
      if (!c.Header.empty()) {
        const TvgRect inner{cell.Left + kCellTextPad, cell.Top, cell.Right - kCellTextPad, cell.Bottom};
        ACanvas.PushClip(inner.Intersect(header));
        ACanvas.FillText(inner, c.Header, Font, text, vgTextAlignNear, vgTextAlignCenter, false, AOpacity);
        ACanvas.PopClip();
      }
      ACanvas.FillRect({cell.Right - 1, cell.Top + 3, cell.Right, cell.Bottom - 3}, 0, 0, TvgBrush::Solid(kGridFrame),
                       AOpacity);
    }
    ACanvas.FillRect({header.Left, header.Bottom - 1, header.Right, header.Bottom}, 0, 0, TvgBrush::Solid(kGridFrame),
                     AOpacity);
    ACanvas.PopClip();
  }
  // The frame is inset half a pixel so the 1-pixel line falls on whole pixels.
  ACanvas.DrawRect(ARect.Inflate(-0.5f), 0, 0, TvgBrush::Solid(kGridFrame), 1, AOpacity);
}

}  // namespace vg
