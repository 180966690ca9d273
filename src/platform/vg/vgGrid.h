#pragma once
// A grid of strings: columns with a header, a width and a read-only flag, RowCount rows of
// cells, one selected cell, scrolling in both directions and editing of a cell in place.
//
// The grid draws its cells itself and only the rows in view, so a few hundred rows in
// several grids cost what the visible ones cost. Cells are data: they are shown as they stand,
// never translated.
#include <functional>
#include <string>
#include <vector>

#include "platform/vg/vgControls.h"
#include "platform/vg/vgScrollBox.h"

namespace vg {

class TvgTextBox;

struct TvgGridColumn {
  std::string Header;
  float Width = 100;
  // Cells of a read-only column cannot be edited in place (the program may still set them).
  bool ReadOnly = false;
};

using TvgSelectCellEvent = std::function<void(TvgObject* Sender, int ACol, int ARow, bool& ACanSelect)>;
using TvgSetEditTextEvent = std::function<void(TvgObject* Sender, int ACol, int ARow, const std::string& AValue)>;
using TvgCellEvent = std::function<void(TvgObject* Sender, int ACol, int ARow)>;

class TvgStringGrid : public TvgControl {
  VG_CLASS(TvgStringGrid, TvgControl)
  TvgStringGrid();
  ~TvgStringGrid() override;

  // Columns.
  int ColumnCount() const { return static_cast<int>(FColumns.size()); }
  // Adds a column at the right and returns its index.
  int AddColumn(const std::string& AHeader, float AWidth, bool AReadOnly = false);
  // Columns added or removed at the right; new ones are 100 wide and editable.
  void SetColumnCount(int ACount);
  // A copy of the column (a default one out of range).
  TvgGridColumn Column(int ACol) const;
  void SetColumn(int ACol, const TvgGridColumn& AColumn);
  void SetColumnWidth(int ACol, float AWidth);
  void SetColumnReadOnly(int ACol, bool AReadOnly);
  void SetColumnHeader(int ACol, const std::string& AHeader);

  // Rows. Cells of new rows are empty; cells of removed rows are gone.
  int RowCount() const { return FRowCount; }
  void SetRowCount(int ACount);
  // A row of empty cells before ARow (at the end when ARow is RowCount); the selection stays
  // on its cell. Out of range: nothing.
  void InsertRow(int ARow);
  // Removes a row; the rows after it move up. Out of range: nothing.
  void DeleteRow(int ARow);

  // The text of a cell; empty outside the grid.
  std::string Cells(int ACol, int ARow) const;
  // Outside the grid: nothing.
  void SetCells(int ACol, int ARow, const std::string& AText);

  // The selected cell; -1, -1 until one is chosen (a click, a key, SelectCell), and with no
  // rows or columns.
  int Col() const { return FCol; }
  int Row() const { return FRow; }
  // Selects a cell (asking OnSelectCell) and scrolls it into view; out of range: nothing.
  // An edit in progress is committed first.
  void SelectCell(int ACol, int ARow);
  void SetRow(int ARow) { SelectCell(FCol < 0 ? 0 : FCol, ARow); }
  void SetCol(int ACol) { SelectCell(ACol, FRow < 0 ? 0 : FRow); }
  TvgSelectCellEvent OnSelectCell;

  float RowHeight = 19;
  float HeaderHeight = 20;
  bool ShowHeader = true;
  // No cell of a read-only grid can be edited in place.
  bool ReadOnly = false;
  TvgColor GridLineColor = 0xFFD4D4D4;
  TvgColor SelectedColor = 0xFFCDE4F7;
  TvgColor HeaderColor = 0xFFEDEDED;
  TvgFont Font;
  float ScrollBarSize = 16;

  // Scrolling, in pixels of the cell area (the header stays in place).
  TvgPoint Offset() const { return FOffset; }
  // Clamped to what the cells allow. An edit in progress is committed first.
  void SetOffset(TvgPoint AOffset);
  // The first row shown (partly, perhaps).
  int TopRow() const;
  // Rows that fit wholly in the view.
  int VisibleRowCount() const;
  // Scrolls as little as needed to show the cell whole; before the grid is laid out, once it
  // is (its size until then is not the one the cell must fit in).
  void ScrollToCell(int ACol, int ARow);
  TvgScrollBar* VScrollBar() const;
  TvgScrollBar* HScrollBar() const;
  // The part of the grid that shows cells (less the header and the bars), local coordinates.
  TvgRect CellArea() const;
  // A cell's box in local coordinates as it is scrolled now (it may lie outside the view).
  TvgRect CellRect(int ACol, int ARow) const;
  // The cell at a local point in the cell area; false elsewhere (header, bars, beyond the cells).
  bool CellAt(float AX, float AY, int& ACol, int& ARow) const;
  TvgNotifyEvent OnScroll;

  // Editing in place: Return, F2, a double click or typing a character starts it on the
  // selected cell when its column is editable (typing replaces the text, the others keep it).
  // Return or leaving the cell commits: the cell takes the text, then OnSetEditText and
  // OnEditingDone fire. Escape cancels.
  bool CanEditCell(int ACol, int ARow) const;
  bool EditorMode() const { return FEditing; }
  // Starts editing the selected cell; false when it cannot be edited.
  bool BeginEdit();
  bool BeginEdit(const std::string& AInitialText);
  void EndEdit(bool ACommit);
  // The text box over the cell while editing (null otherwise).
  TvgTextBox* Editor() const;
  TvgSetEditTextEvent OnSetEditText;
  TvgCellEvent OnEditingDone;

  void Realign() override;
  void Paint(TvgCanvas& ACanvas, const TvgRect& ARect, float AOpacity) override;
  void MouseDown(TvgMouseButton AButton, TvgShiftState AShift, float AX, float AY) override;
  void MouseWheel(TvgShiftState AShift, int AWheelDelta, bool& AHandled) override;
  void KeyDown(uint16_t& AKey, char32_t& AKeyChar, TvgShiftState AShift) override;
  void DblClick() override;

 protected:
  TvgStringGrid(const TvgStringGrid& AOther);
  std::string DefaultStyleName() const override { return "stringgridstyle"; }

 private:
  TvgVisualObject* Part(const char* AName) const;
  // A selected cell stays inside the grid; none stays none.
  void ClampSelection();
  float ContentWidth() const;
  float ContentHeight() const;
  // The cell area's size with the bars that the content needs.
  TvgSize ViewSize(bool* AVertical = nullptr, bool* AHorizontal = nullptr) const;
  void UpdateBars();
  void ScrollNow(int ACol, int ARow);
  void PlaceEditor();
  void EditorKeyDown(uint16_t& AKey, char32_t& AKeyChar, TvgShiftState AShift);
  // Moves the selection by keys; true when the key was one of them.
  bool NavigationKey(uint16_t AKey, TvgShiftState AShift);

  std::vector<TvgGridColumn> FColumns;
  // FCells[col][row]
  std::vector<std::vector<std::string>> FCells;
  int FRowCount = 0;
  int FCol = -1;
  int FRow = -1;
  TvgPoint FOffset;
  bool FEditing = false;
  int FEditCol = -1;
  int FEditRow = -1;
  bool FEnding = false;
  bool FPressOnCell = false;
  // A cell to bring into view at the next layout.
  bool FScrollPending = false;
  int FPendingCol = -1;
  int FPendingRow = -1;
};

void RegisterGridStyle();

}  // namespace vg
