// A layout that places its children in a fixed grid of cells, row by row from the top-left, each
// child at its cell's centre. Children are placed when the layout enters the scene, in the order
// they were appended; children beyond columns x rows continue below the layout's area, and
// children appended after it entered are placed the next time it enters.
#pragma once

#include <memory>

#include "engine/Geometry.h"
#include "ui/Layout.h"

class GridLayOut;
using GridLayOutPtr = std::shared_ptr<GridLayOut>;

class GridLayOut : public ui::Layout {
 public:
  const char* TypeName() const override { return "GridLayOut"; }

  // A grid of `columns` x `rows` cells of `cell` px; its content size is columns * cell width by
  // rows * cell height. A grid needs a column: fewer are logged and read as 1 (rows below 0 as 0).
  static GridLayOutPtr CreateGridLayOut(int columns, int rows, engine::Size cell);

  // Adds `child` at draw order 0 with tag m_CurIndex, then raises m_CurIndex. Tags are never
  // reused.
  void AppendChild(const engine::NodePtr& child);
  // The centre of the i-th cell, i counted from 1: row = ToInt(i / columns), column =
  // i - row * columns - 1 (a column below 0 is the last column of the row before);
  // x = column * cell width + cell width / 2, y = (rows - row) * cell height - cell height / 2.
  engine::Vec2 GetPosByIndex(int i) const;

  void OnEnter() override;

  engine::Size m_CellSize;
  struct GridSize {
    int columns = 1;
    int rows = 0;
  } m_GridSize;
  int m_CurIndex = 0;
};
