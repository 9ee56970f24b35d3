/*
 * Sizes a grid of equal cells, gives each appended child the next tag, and sets positions only on
 * entering the scene, walking the children with a counter that starts at 1.
 */
#include "GridLayOut.h"

#include "Main.h"
#include "Util.h"

GridLayOutPtr GridLayOut::CreateGridLayOut(int columns, int rows, engine::Size cell) {
  auto grid = engine::Make<GridLayOut>();
  if (columns < 1) {
    gamelog("CreateGridLayOut: %d columns; a grid needs one, 1 is used", columns);
    columns = 1;
  }
  if (rows < 0) rows = 0;
  grid->m_GridSize = {columns, rows};
  grid->m_CellSize = cell;
  grid->SetContentSize({columns * cell.width, rows * cell.height});
  return grid;
}

void GridLayOut::AppendChild(const engine::NodePtr& child) {
  if (!child) return;
  AddChild(child, 0, m_CurIndex++);
}

engine::Vec2 GridLayOut::GetPosByIndex(int i) const {
  const int cols = m_GridSize.columns;
  int64_t row = Util::ToInt(static_cast<double>(i) / cols);
  int64_t col = i - row * cols - 1;
  // An index in the last column divides evenly and lands one row too far: with 3 columns, i = 3
  // gives row 1 and column -1, corrected here to row 0, column 2.
  if (col < 0) {
    row -= 1;
    col = cols - 1;
  }
  const float cw = m_CellSize.width, ch = m_CellSize.height;
  return {static_cast<float>(col) * cw + cw / 2,
          static_cast<float>(m_GridSize.rows - row) * ch - ch / 2};
}

void GridLayOut::OnEnter() {
  ui::Layout::OnEnter();
  int i = 0;
  for (const auto& child : GetChildren()) child->SetPosition(GetPosByIndex(++i));
}
