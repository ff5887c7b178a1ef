#pragma once
// Rows are never built straight into the panes: a batch stages one row per
// pane for every grid row and hands them to the grid together, so the six
// panes always agree on which element or channel row n shows.
#include <cstdint>
#include <functional>
#include <vector>

#include "animator/layout/layout_model.h"

// Makes the rows a batch stages; LayoutRow_Create unless replaced.
using LayoutRowAllocator = std::function<LayoutRowPtr(std::int32_t paneId, std::int32_t cellCount)>;
void LayoutBatch_SetRowAllocator(LayoutRowAllocator allocator);  // empty: LayoutRow_Create

class LayoutRowBatch {
 public:
  LayoutRowBatch() = default;
  ~LayoutRowBatch();
  LayoutRowBatch(const LayoutRowBatch&) = delete;
  LayoutRowBatch& operator=(const LayoutRowBatch&) = delete;

  // Empties the staging and remembers where the rows go (-1 or 1: before
  // the first row); false when the staging cannot be prepared.
  bool Begin(LayoutModel* model, std::int32_t estimate, std::int32_t insertRow);
  // Counts one more grid row; the builders then add one row to each pane.
  void NextRow() { ++staged_; }
  // A staged row of the pane with the cells, at the model's row height.
  // Throws std::bad_alloc when it cannot be made; the grid is not touched.
  LayoutRow* AddRow(std::int32_t paneId, std::int32_t cellCount, std::int32_t depth, std::uint32_t flags = kRowDirty,
                    std::int32_t value = 0);
  // The frame marks of a staged sheet cell, from its pane's pool.
  void AttachFrameMarks(std::int32_t paneId, LayoutCell& cell, std::int32_t columns);
  // Hands every staged row to the grid, or none: throws std::bad_alloc, with
  // the grid unchanged, when a pane lacks a row or the rows cannot be
  // inserted.  Answers the number of grid rows added.
  std::int32_t Commit();

  LayoutModel* Model() const { return model_; }
  std::int32_t RowHeight() const { return rowHeight_; }
  std::int32_t StagedRows() const { return staged_; }
  // The column count of new sheet-B rows.
  std::int32_t keyColumnCount = 0;

 private:
  void Discard();

  LayoutModel* model_ = nullptr;
  std::int32_t insertRow_ = -1;
  std::int32_t staged_ = 0;
  std::int32_t rowHeight_ = 18;
  std::vector<LayoutRowPtr> rows_[kLayoutPaneCount];
};
