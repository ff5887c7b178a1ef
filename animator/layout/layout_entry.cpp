/*
 * Keeps the layout window's rows in step with the scene. Functions here take the open window's
 * model from the view state and return early when there is none. Rows are added in batches before
 * row 1, removed bottom up, or rebuilt in place for one channel. What follows a change is mostly
 * posted as a numbered notice, and Layout_ChangeNotice turns those codes back into refreshes,
 * scrolling and repaints. Marking a row only sets its dirty flag; a notice of code 28 then asks
 * the window to repaint that slot.
 */
#include "animator/layout/layout_entry.h"

#include <algorithm>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/layout/layout_order.h"
#include "animator/layout/layout_rows.h"
#include "animator/layout/layout_sheet_select.h"
#include "animator/layout/layout_window_services.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/hierarchy.h"

namespace {

constexpr std::uint32_t kRowMask = 0x4fffff0;
constexpr std::uint32_t kSlotMask = 0x7ffff000;
constexpr std::uint32_t kScrollMask = 0x4ffffff;

// Code 26 carries a slot number as its object, so it is posted once for each of the three slots;
// the other codes need no object.
void PostAdded() {
  Element_PostChange(19, nullptr, kRowMask);
  Element_PostChange(25, nullptr, kRowMask);
  Element_PostChange(20, nullptr, kRowMask);
  for (std::intptr_t slot : {1, 2, 3}) Element_PostChange(26, ChangeNumber(slot), kSlotMask);
}

// Builds rows for the elements in one batch before row 1: all or none.
template <class Each>
bool BuildBatch(LayoutModel* model, std::int32_t estimate, Each each) {
  LayoutRowBatch batch;
  // When the batch cannot begin, the callback never runs and the grid keeps the rows it had.
  if (!batch.Begin(model, estimate, 1)) return false;
  batch.keyColumnCount = model->keyColumnCount;
  each(batch);
  return batch.Commit() > 0;
}

// Only the cell types listed count as tying a row to an element. A cell of another type answers
// false even when its object is that element.
bool CellBelongsTo(const LayoutCell& cell, const Element* element) {
  switch (cell.Type()) {
    case kCellIcon: case kCellChannelName: case kCellTimeBar: case kCellIndent: case kCellSheetValues:
    case kCellTriangle: case kCellSoundRange: case kCellRowHead:
      return cell.object == element;
    default:
      return false;
  }
}

bool RowHasElement(LayoutModel* model, std::int32_t row, const Element* element) {
  for (std::int32_t slot = 1; slot <= kLayoutPaneCount; ++slot)
    if (LayoutRow* r = LayoutGrid_Row(&model->grid, slot, row))
      for (const LayoutCell& cell : r->cells)
        if (CellBelongsTo(cell, element)) return true;
  return false;
}

// Goes from the last row up, so a deletion does not renumber the rows still to be tested: with
// matches at 4 and 5, row 5 goes first and row 4 is still row 4.
void RemoveRowsOf(LayoutModel* model, const Element* element) {
  for (std::int32_t row = model->grid.rowCount; row >= 1; --row)
    if (RowHasElement(model, row, element)) LayoutModel_DeleteRow(model, row);
}

// Marks the shown rows of the slot for which the test holds; true when any.
template <class Test>
bool MarkShownRows(LayoutModel* model, std::int32_t slot, Test test) {
  // Works only between the top row and the last visible one, and stops earlier when the pane holds
  // fewer rows. Row numbers start at 1, the vector at 0. The result tells the caller whether a
  // repaint notice is worth posting.
  LayoutPane* pane = model->grid.Pane(slot);
  if (!pane) return false;
  const std::int32_t last = LayoutGrid_LastVisibleRow(&model->grid);
  bool any = false;
  for (std::int32_t r = model->grid.topRow; r <= last && r <= std::int32_t(pane->rows.size()); ++r) {
    LayoutRow* row = pane->rows[std::size_t(r - 1)].get();
    if (!test(row)) continue;
    row->flags |= kRowDirty;
    any = true;
  }
  return any;
}

// The channel rows of an element channel, rebuilt in place (a step of
// Layout_UpdateElementChannel).
void UpdateChannelRows(LayoutModel* model, Element* element, std::int32_t id, std::int32_t depthGuard);

}  // namespace

LayoutViewState* Layout_ViewState() { return LayoutWindowState::Get(); }

LayoutModel* Layout_Model() {
  LayoutViewState* view = Layout_ViewState();
  return view ? view->model : nullptr;
}

void Layout_AddElement(Element* element) {
  LayoutModel* model = Layout_Model();
  if (!model || !element) return;
  BuildBatch(model, 1, [&](LayoutRowBatch& batch) { LayoutModel_BuildElementRows(batch, element); });
  PostAdded();
}

void Layout_AddModelRows(Element* modelFile) {
  LayoutModel* model = Layout_Model();
  if (!model || !modelFile) return;
  std::vector<Element*> groups;
  ElementStack stack;
  for (Element* g = ModelFile_FirstGroup(modelFile, stack); g; g = TreeWalk_Next(stack)) groups.push_back(g);
  // The walk is finished and its stack released before the batch starts; the collected list also
  // gives the batch its row estimate.
  stack.ClearAndRelease();
  if (groups.empty()) return;
  BuildBatch(model, std::int32_t(groups.size()), [&](LayoutRowBatch& batch) {
    for (Element* g : groups) LayoutModel_BuildElementRows(batch, g);
  });
  for (std::int32_t code : {20, 19, 25}) Element_PostChange(code, nullptr, kRowMask);
}

void Layout_AddFlaggedElements() {
  LayoutModel* model = Layout_Model();
  if (!model) return;
  std::int32_t count = 0;
  // A first pass counts the flagged elements, which gives the batch its estimate and avoids an
  // empty batch and its notices when there are none.
  for (Element* e = Element_ListHead(); e; e = Element_Next(e)) count += Element_FlagBit16(e);
  if (count == 0) return;
  BuildBatch(model, count, [&](LayoutRowBatch& batch) {
    for (Element* e = Element_ListHead(); e; e = Element_Next(e))
      if (Element_FlagBit16(e)) LayoutModel_BuildElementRows(batch, e);
  });
  PostAdded();
}

// Adds a row set for every element but removes nothing, so rows already in the model stay below
// the new ones. A caller that wants a fresh list empties the model first, for instance with
// Layout_DeleteAllRows.
void Layout_RebuildAll() {
  LayoutModel* model = Layout_Model();
  if (!model) return;
  BuildBatch(model, Element_CountAll(), [&](LayoutRowBatch& batch) {
    for (Element* e = Element_ListHead(); e; e = Element_Next(e)) LayoutModel_BuildElementRows(batch, e);
  });
  for (std::int32_t slot : {1, 2, 3}) Layout_SelectionChanged(slot);
}

// Has two modes. While a deferral list exists, an element is only noted, once, and its rows stay;
// a call with null then removes the rows of all noted elements and ends the deferral. Without a
// list, an element's rows go at once, and null merely posts the notices.
void Layout_RemoveObjectRows(Element* element) {
  LayoutModel* model = Layout_Model();
  if (!model) return;
  if (model->deferral) {
    if (element) {
      auto& set = *model->deferral;
      if (std::find(set.begin(), set.end(), element) == set.end()) set.push_back(element);
      return;
    }
    // The list is taken out and the deferral cleared before rows are deleted, so the model is back
    // in immediate mode from here on. The noted pointers are only compared with the cells'
    // objects, not followed.
    std::vector<Element*> pending = std::move(*model->deferral);
    delete model->deferral;
    model->deferral = nullptr;
    for (Element* e : pending) RemoveRowsOf(model, e);
  } else if (element) {
    RemoveRowsOf(model, element);
  }
  Element_PostChange(19, nullptr, kRowMask);
  Element_PostChange(25, nullptr, kRowMask);
}

void Layout_BeginDeferredRemoval() {
  LayoutModel* model = Layout_Model();
  // The model holds the list until the null call of Layout_RemoveObjectRows deletes it. A second
  // begin keeps the existing list, so begins do not nest: one null call ends them all.
  if (model && !model->deferral) model->deferral = new std::vector<Element*>;
}

namespace {

// Rebuilds from the highest ancestor reachable through parents that have rows, because a channel's
// rows lie inside its parent's subtree. Three cases remain at that level: channel and row exist
// (replace), channel without a row (append under the open element), row without a channel
// (delete).
void UpdateChannelRows(LayoutModel* model, Element* element, std::int32_t id, std::int32_t depthGuard) {
  Channel* channel = Channel_FindById(Element_GetChannels(element), id);
  // The guard stops the climb after 64 levels, so a parent chain that loops cannot recurse
  // forever.
  if (channel && channel->parent && depthGuard < 64) {
    if (LayoutModel_FindChannelRow(model, element, channel->parent->id, 1)) {
      UpdateChannelRows(model, element, channel->parent->id, depthGuard + 1);
      Element_PostChange(20, nullptr, kRowMask);
      return;
    }
  }
  std::int32_t last = 0;
  const std::int32_t row = LayoutModel_FindChannelRow(model, element, id, 1, &last);
  std::int32_t changedFrom = row;
  if (channel && row) {
    // New rows below the old subtree, opened where the old ones were; then
    // the old rows go.
    LayoutRow* old = LayoutGrid_Row(&model->grid, 2, row);
    LayoutCell* triangle = LayoutRow_FindCell(old, kCellTriangle);
    const bool wasOpen = triangle && triangle->state == 2;
    // Open rows below are remembered by the value of their row head, since row numbers do not
    // survive the rebuild.
    std::vector<std::int32_t> openIds;
    for (std::int32_t r = row + 1; r <= last; ++r) {
      LayoutCell* t = LayoutRow_FindCell(LayoutGrid_Row(&model->grid, 2, r), kCellTriangle);
      if (t && t->state == 2) openIds.push_back(LayoutModel_RowHead(model, r) ? LayoutModel_RowHead(model, r)->value : 0);
    }
    // Read now, because the old row is deleted before the new one is opened.
    const std::int32_t depth = old->depth;
    LayoutRowBatch batch;
    // The new rows go in before the old ones are deleted, so a batch that cannot begin leaves the
    // old subtree standing.
    if (!batch.Begin(model, 1, last + 1)) return;
    batch.keyColumnCount = model->keyColumnCount;
    LayoutModel_AddChannelRow(batch, channel, depth, 1);
    batch.Commit();
    const std::int32_t fresh = last + 1;
    for (std::int32_t r = last; r >= row; --r) LayoutModel_DeleteRow(model, r);
    // Deleting the old rows moves the new one up into their place. With the old subtree at rows 5
    // to 8, the new row is built at 9, four rows go, and it ends at 9 - 4 = 5.
    const std::int32_t now = fresh - (last - row + 1);
    if (wasOpen) {
      LayoutModel_OpenRows(model, now);
      const std::int32_t end = LayoutModel_SubtreeEnd(model, now);
      // The subtree's end is measured again on each pass because opening a row adds rows below it.
      // Going downward lets a reopened row show its children before the loop reaches them. The
      // walk stops 64 rows past the first measured end.
      for (std::int32_t r = now + 1; r <= LayoutModel_SubtreeEnd(model, now) && r <= end + 64; ++r) {
        LayoutCell* head = LayoutModel_RowHead(model, r);
        if (head && std::find(openIds.begin(), openIds.end(), head->value) != openIds.end())
          LayoutModel_OpenRows(model, r);
      }
    }
    changedFrom = now;
  } else if (channel) {
    // Id 0 finds the element's own row, and `last` becomes the end of its subtree. The channel
    // gets a row there, at depth 1, only when that element is open (triangle state 2); otherwise
    // changedFrom stays 0 and no rows are marked.
    const std::int32_t own = LayoutModel_FindChannelRow(model, element, 0, 1, &last);
    LayoutCell* triangle = own ? LayoutRow_FindCell(LayoutGrid_Row(&model->grid, 2, own), kCellTriangle) : nullptr;
    if (triangle && triangle->state == 2) {
      LayoutRowBatch batch;
      if (!batch.Begin(model, 1, last + 1)) return;
      batch.keyColumnCount = model->keyColumnCount;
      LayoutModel_AddChannelRow(batch, channel, 1, 1);
      batch.Commit();
      changedFrom = last + 1;
    }
  } else if (row) {
    for (std::int32_t r = last; r >= row; --r) LayoutModel_DeleteRow(model, r);
  }
  Layout_RefreshAll();
  // Marks through to the last row, since a different number of rows shifts everything below the
  // change.
  if (changedFrom > 0)
    for (std::int32_t slot : {1, 2, 3}) LayoutModel_MarkRows(model, slot, changedFrom, model->grid.rowCount);
  Element_PostChange(19, nullptr, kRowMask);
  Element_PostChange(29, nullptr, kScrollMask);
  Element_PostChange(20, nullptr, kRowMask);
}

}  // namespace

void Layout_UpdateElementChannel(Element* element, std::int32_t channelId) {
  LayoutModel* model = Layout_Model();
  if (!model || !element || Element_InMarkedBranch(element)) return;
  UpdateChannelRows(model, element, channelId, 0);
}

void Layout_UpdateElement(Channel* channel, bool withSubChannels) {
  LayoutModel* model = Layout_Model();
  if (!model || !channel) return;
  const bool any = MarkShownRows(model, 3, [&](LayoutRow* row) {
    for (const LayoutCell& cell : row->cells) {
      if (cell.object != channel->element) continue;
      // Drops the last digit before comparing, so cell values 130 to 139 all stand for channel id
      // 130.
      const std::int32_t shown = cell.value / 10 * 10;
      if (shown == channel->id) return true;
      // Value 0 marks the element's own row, which covers all its channels and so is affected by a
      // change with sub-channels.
      if (withSubChannels && cell.value == 0) return true;
      if (withSubChannels) {
        Channel* sub = Channel_FindById(Element_GetChannels(channel->element), shown);
        if (sub && Channel_HasAncestor(sub, channel)) return true;
      }
    }
    return false;
  });
  if (any) Element_PostChange(28, ChangeNumber(3), kSlotMask);
}

void Layout_MarkObjectRows(Element* element) {
  LayoutModel* model = Layout_Model();
  if (!model) return;
  if (MarkShownRows(model, 3, [&](LayoutRow* row) {
        return std::any_of(row->cells.begin(), row->cells.end(), [&](const LayoutCell& c) { return c.object == element; });
      }))
    Element_PostChange(28, ChangeNumber(3), kSlotMask);
}

void Layout_MarkElementName(Element* element) {
  LayoutModel* model = Layout_Model();
  if (!model) return;
  if (MarkShownRows(model, 2, [&](LayoutRow* row) {
        return std::any_of(row->cells.begin(), row->cells.end(),
                           [&](const LayoutCell& c) { return c.SubCode() == 1 && c.object == element; });
      }))
    Element_PostChange(28, ChangeNumber(2), kSlotMask);
}

// Marks the shown rows and the header of the slot, but posts the repaint only when at least one
// row was marked; Layout_MarkHeader posts it regardless.
void Layout_SelectionChanged(std::int32_t slot) {
  LayoutModel* model = Layout_Model();
  if (!model || !model->grid.Pane(slot)) return;
  const bool any = MarkShownRows(model, slot, [](LayoutRow*) { return true; });
  LayoutModel_MarkHeader(model, slot);
  if (any) Element_PostChange(28, ChangeNumber(slot), kSlotMask);
}

void Layout_MarkHeader(std::int32_t slot) {
  LayoutModel* model = Layout_Model();
  if (!model) return;
  LayoutModel_MarkHeader(model, slot);
  Element_PostChange(28, ChangeNumber(slot), kSlotMask);
}

namespace {

bool ChannelHasSeveralKeys(Channel* channel) {
  if (!channel) return false;
  if (channel->valueKind != ChannelFolder) return Channel_MainKeyCount(channel) > 1;
  // Relies on a folder's descendants following it directly in the channel list: the scan ends at
  // the first channel that is not below the folder.
  for (Channel* c = Channel_Next(channel); c && Channel_HasAncestor(c, channel); c = Channel_Next(c))
    if (c->valueKind != ChannelFolder && Channel_MainKeyCount(c) > 1) return true;
  return false;
}

bool RowHasSeveralKeys(LayoutModel* model, std::int32_t row) {
  LayoutCell* head = LayoutModel_RowHead(model, row);
  if (!head || !head->object) return false;
  Channel* channels = Element_GetChannels(head->object);
  // Value 0 is the element's own row, so any of its channels may supply the keys. Other rows are
  // judged by the channel id in their triangle, and a row without a triangle answers false.
  if (head->value == 0) {
    for (Channel* c = channels; c; c = Channel_Next(c))
      if (c->valueKind != ChannelFolder && Channel_MainKeyCount(c) > 1) return true;
    return false;
  }
  LayoutCell* triangle = LayoutRow_FindCell(LayoutGrid_Row(&model->grid, 2, row), kCellTriangle);
  return triangle && ChannelHasSeveralKeys(Channel_FindById(channels, triangle->value));
}

}  // namespace

void Layout_OpenAll(std::int32_t command) {
  LayoutModel* model = Layout_Model();
  if (!model || command <= 0) return;
  // Commands come in pairs, the second limited to selected elements: 1 and 2 open top-level rows,
  // 4 and 5 rows with several keys, 7 and 8 every row, 10 and 11 close top-level rows.
  const bool selectedOnly = command == 2 || command == 5 || command == 8 || command == 11;
  // The row count is read again on each pass, so rows that an opening inserts are visited too;
  // that is how commands 7 and 8 reach the deeper levels.
  for (std::int32_t row = 1; row <= model->grid.rowCount; ++row) {
    LayoutRow* nameRow = LayoutGrid_Row(&model->grid, 2, row);
    LayoutCell* head = LayoutModel_RowHead(model, row);
    if (!nameRow || !head) continue;
    if (selectedOnly && !Element_IsSelected(head->object)) continue;
    switch (command) {
      case 1: case 2:
        if (nameRow->depth == 0) LayoutModel_OpenRows(model, row);
        break;
      case 4: case 5:
        if (RowHasSeveralKeys(model, row)) LayoutModel_OpenRows(model, row);
        break;
      case 7: case 8:
        LayoutModel_OpenRows(model, row);
        break;
      case 10: case 11:
        if (nameRow->depth == 0) LayoutModel_CloseRows(model, row);
        break;
      default:
        return;
    }
  }
  Layout_RefreshAll();
  Element_PostChange(29, nullptr, kScrollMask);
}

// Rows from the toggled one down are marked only when something changed, but the refresh and both
// notices follow in either case.
bool LayoutModel_ToggleRowAndRefresh(LayoutModel* model, std::int32_t row, std::int32_t mode) {
  if (!model) return false;
  const bool changed = LayoutModel_ToggleRow(model, row, mode);
  if (changed)
    for (std::int32_t slot : {1, 2, 3}) LayoutModel_MarkRows(model, slot, row, model->grid.rowCount);
  Layout_RefreshAll();
  Element_PostChange(19, nullptr, kRowMask);
  Element_PostChange(29, nullptr, kScrollMask);
  return changed;
}

void Layout_SetViewMode() {
  LayoutViewState* view = Layout_ViewState();
  LayoutModel* model = view ? view->model : nullptr;
  if (!model) return;
  static constexpr std::int32_t kPaneOfMode[5] = {0, kPaneTimeBar, kPaneSheetA, kPaneSheetC, kPaneSheetB};
  // Clamped to 1 to 4 so that it indexes the table; entry 0 is only a filler.
  const std::int32_t mode = std::clamp<std::int32_t>(view->thirdColumnMode, 1, 4);
  LayoutGrid& grid = model->grid;
  const std::int32_t shownId = grid.panes[3].id;
  const std::int32_t wantedId = kPaneOfMode[mode];
  // Sheets A and C share one selection: the hidden one takes the shown one's.
  if ((shownId == kPaneSheetA && wantedId == kPaneSheetC) || (shownId == kPaneSheetC && wantedId == kPaneSheetA)) {
    LayoutPane& from = grid.panes[3];
    LayoutPane& to = grid.panes[LayoutGrid_PaneIndexOf(&grid, wantedId)];
    // Must precede the swap below, while slot 3 still holds the pane that was shown.
    to.selection = from.selection;
  }
  if (shownId != wantedId) LayoutModel_SwapPanes(model, 3, LayoutGrid_PaneIndexOf(&grid, wantedId));
  // The mode goes into the bits above the low 16: mode 2 gives 2 * 65536 + 524 = 131596.
  if (LayoutCell* header = LayoutGrid_FindHeaderCell(&grid, 2, kCellNameHeader)) header->value = mode * 65536 + 524;
  for (std::int32_t slot : {1, 2, 3}) {
    LayoutModel_MarkRows(model, slot, 1, grid.rowCount);
    LayoutModel_MarkHeader(model, slot);
  }
  Layout_RecomputeScrollers();
}

std::int32_t Layout_RecomputeScrollers() {
  LayoutModel* model = Layout_Model();
  if (!model) return 0;
  LayoutGrid_UpdateScrollers(&model->grid);
  return model->grid.topRow;
}

std::int32_t Layout_RowCount() {
  LayoutModel* model = Layout_Model();
  return model ? model->grid.rowCount : 0;
}

void Layout_SetViewFlag(std::uint8_t flag) {
  if (LayoutViewState* view = Layout_ViewState()) view->flag = flag;
}

std::uint8_t Layout_GetViewFlag() {
  LayoutViewState* view = Layout_ViewState();
  return view ? view->flag : 0;
}

std::int32_t Layout_TimeDisplayMode() { return Layout_ViewState() ? Layout_ModuleState().timeDisplayMode : 0; }

void Layout_DeleteAllRows() {
  LayoutModel* model = Layout_Model();
  if (!model) return;
  for (std::int32_t r = model->grid.rowCount; r >= 1; --r) LayoutModel_DeleteRow(model, r);
}

void Layout_FreeModel() {
  LayoutViewState* view = Layout_ViewState();
  if (!view) return;
  // The view state outlives the model. Clearing the pointer makes Layout_Model answer null, which
  // turns the entry points into no-ops.
  LayoutModel_Free(view->model);
  view->model = nullptr;
}

Element* LayoutGrid_RowElement(LayoutModel* model, std::int32_t slot, std::int32_t row) {
  if (!model) return nullptr;
  for (std::int32_t r = row; r >= 1; --r) {
    LayoutCell* first = LayoutGrid_Cell(&model->grid, slot, r, 1);
    if (first && first->Type() == kCellRowHead) return first->object;
  }
  return nullptr;
}

void Layout_FindElementRows(LayoutModel* model, Element* element, std::int32_t* first, std::int32_t* last) {
  std::int32_t a = -1, b = -1;
  if (model)
    for (std::int32_t r = 1; r <= model->grid.rowCount; ++r) {
      LayoutCell* cell = LayoutGrid_Cell(&model->grid, 2, r, 1);
      // Rows between the first and last match are not required to match. Either result pointer may
      // be null.
      if (!cell || cell->object != element) continue;
      if (a < 0) a = r;
      b = r;
    }
  if (first) *first = a;
  if (last) *last = b;
}

void Layout_ChangeNotice(std::int32_t code, const void* object) {
  if (!Layout_Model()) return;
  // The object argument is a small slot number for codes 23, 26, 27 and 28, and an element for
  // code 33. The cast is harmless for the others, which ignore it.
  const auto slot = std::int32_t(reinterpret_cast<std::intptr_t>(object));
  switch (code) {
    case 20: Layout_ApplyDisplayMode(); break;
    case 25:
      Layout_RedrawAll();
      Layout_RefreshAll();
      Layout_RecomputeScrollers();
      break;
    case 21: Layout_CheckOpenRows(); break;
    case 23:
      if (slot == 1) Layout_ScrollToSelection();
      else Layout_ScrollToCurrent();
      break;
    case 24: Layout_FollowCurrentTime(); break;
    case 32: Layout_UpdateTimeRange(); break;
    case 26: Layout_SelectionChanged(slot); break;
    case 27: Layout_MarkHeader(slot); break;
    case 29: Layout_RecomputeScrollers(); break;
    case 30: Layout_FrameCountChanged(); break;
    case 31: Layout_KeyCountChanged(); break;
    case 33: Layout_FitNames(static_cast<Element*>(const_cast<void*>(object))); break;
    case 34:
      Layout_SelectionChanged(3);
      Layout_MarkHeader(3);
      break;
    case 19:
      // The rows under the sheets' anchor changed: the editor follows it.
      ValueSheet_SyncEditor(Layout_Model(), nullptr);
      if (LayoutWindowServices* window = LayoutWindowDrawing::Get()) window->LayoutWindow_Repaint(0);
      break;
    case 28:
      if (LayoutWindowServices* window = LayoutWindowDrawing::Get()) window->LayoutWindow_Repaint(slot);
      break;
    default: break;
  }
}
