/*
 * Collects new grid rows pane by pane and gives them to the model in one step. Begin binds the
 * batch to a model, and then each NextRow call must be followed by one AddRow for each pane before
 * Commit compares the counts and inserts. Rows still staged when a batch is restarted, fails or is
 * destroyed go through Discard.
 */
#include "animator/layout/layout_batch.h"

#include <new>

namespace {

LayoutRowAllocator& Allocator() {
  static LayoutRowAllocator allocator;
  return allocator;
}

constexpr std::int32_t kRowWidth = 16383;

}  // namespace

void LayoutBatch_SetRowAllocator(LayoutRowAllocator allocator) { Allocator() = std::move(allocator); }

LayoutRowBatch::~LayoutRowBatch() { Discard(); }

void LayoutRowBatch::Discard() {
  for (std::int32_t id = 1; id <= kLayoutPaneCount; ++id) {
    // The marks of a staged cell come from its pane's pool, so they are handed back there before
    // the row itself is destroyed.
    FrameMarkPool* pool =
        model_ ? model_->grid.panes[LayoutGrid_PaneIndexOf(&model_->grid, id)].frameMarks : nullptr;
    for (auto& row : rows_[id - 1]) LayoutRow_ReleaseFrameMarks(pool, row.get());
    rows_[id - 1].clear();
  }
  staged_ = 0;
}

bool LayoutRowBatch::Begin(LayoutModel* model, std::int32_t estimate, std::int32_t insertRow) {
  Discard();
  model_ = model;
  if (!model) return false;
  insertRow_ = insertRow;
  rowHeight_ = model->grid.rowHeight;
  keyColumnCount = 0;
  try {
    for (auto& v : rows_) v.reserve(std::size_t(std::max(estimate, 1)));
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

LayoutRow* LayoutRowBatch::AddRow(std::int32_t paneId, std::int32_t cellCount, std::int32_t depth,
                                  std::uint32_t flags, std::int32_t value) {
  if (!model_ || paneId < 1 || paneId > kLayoutPaneCount) throw std::bad_alloc();
  LayoutRowPtr row = Allocator() ? Allocator()(paneId, cellCount)
                                 : LayoutRow_Create(cellCount, flags, value, FWRect(0, 0, kRowWidth, rowHeight_), depth);
  if (!row) throw std::bad_alloc();
  // A replacement allocator is told only the pane and the cell count, so the other properties are
  // set here for rows from either source.
  row->flags = flags;
  row->value = value;
  row->depth = depth;
  row->rect = FWRect(0, 0, kRowWidth, rowHeight_);
  if (std::int32_t(row->cells.size()) != cellCount) row->cells.resize(std::size_t(cellCount));
  rows_[paneId - 1].push_back(std::move(row));
  return rows_[paneId - 1].back().get();
}

void LayoutRowBatch::AttachFrameMarks(std::int32_t paneId, LayoutCell& cell, std::int32_t columns) {
  if (!model_) return;
  LayoutCell_AttachFrameMarks(model_->grid.panes[LayoutGrid_PaneIndexOf(&model_->grid, paneId)].frameMarks, cell,
                              columns);
}

std::int32_t LayoutRowBatch::Commit() {
  if (!model_) return 0;
  // After three NextRow calls each pane must hold exactly three rows; a pane with two or four
  // drops the whole batch.
  for (auto& v : rows_)
    if (std::int32_t(v.size()) != staged_) {
      Discard();
      throw std::bad_alloc();
    }
  const std::int32_t added = staged_;
  if (!LayoutModel_InsertRows(model_, rows_, insertRow_)) {
    Discard();
    throw std::bad_alloc();
  }
  staged_ = 0;
  return added;
}
