/*
 * Puts the layout grid's rows into the element order of the view's order mode and fills the cells
 * of each element's own row for the display mode. A full redraw builds the element sequence, adds
 * rows for elements that have none, permutes all panes alike and then applies the display mode.
 * The display mode works in two steps: a per-element decision about what to show, then the writing
 * of that decision into the cells of the time bar and the three sheets. The functions share the
 * view state and its model, and return without effect when there is none.
 */
#include "animator/layout/layout_order.h"

#include <algorithm>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/handoff/light_render_services.h"
#include "animator/layout/layout_entry.h"
#include "animator/layout/layout_rows.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/element_removal.h"
#include "animator/scene/elements_services.h"
#include "animator/scene/group_element.h"
#include "animator/scene/layout_filter.h"

bool Layout_FillOrder(std::int16_t orderMode, ElementStack& stack) {
  return ElementStack_FillInLayoutOrder(stack, orderMode);
}

namespace {

// Reorders all six panes at once by the new order of old row numbers.
void Permute(LayoutModel* model, const std::vector<std::int32_t>& order) {
  // The order must name every old row once: {3, 1, 2} puts the old third row first. A number left
  // out would lose its row, and one given twice would move from a pointer that is already empty.
  for (std::int32_t slot = 1; slot <= kLayoutPaneCount; ++slot) {
    LayoutRowVector& rows = model->grid.panes[slot].rows;
    LayoutRowVector moved;
    moved.reserve(rows.size());
    for (std::int32_t old : order) moved.push_back(std::move(rows[std::size_t(old - 1)]));
    rows = std::move(moved);
  }
}

// Selections, the in-place edit and the click memory hold positions in the grid, which mean other
// rows once the rows have moved.
void ClearSelections(LayoutModel* model) {
  for (std::int32_t slot = 1; slot <= kLayoutPaneCount; ++slot) {
    LayoutPane& pane = model->grid.panes[slot];
    pane.selection = LayoutSelection{};
    LayoutPane_SetAllMarks(&pane, 0, false);
    LayoutPane_SetAllMarks(&pane, 1, false);
  }
  model->edit = LayoutEditState{};
  model->grid.clicks = LayoutClickMemory{};
}

bool LightLinkedToMaster(Element* e) {
  ElementsServices* elements = Elements::Get();
  if (!elements) return false;
  if (e->kind == kKindLight) {
    Element* source = elements->LightGetAttributeSource(e, 0);
    // A light that is its own attribute source counts as not linked.
    return source && source != e;
  }
  return e->kind == kKindLightingStage && elements->LightingStageGetLinkedLight(e, 0);
}

// Indent width of an element's name: 16 for each level of depth in mode 2, so depth 3 gives 48,
// and one step of 16 for a linked element in modes 5, 6 and 8. Other modes, and a cell without an
// object, give 0.
std::int32_t IndentOf(std::int16_t orderMode, Element* e) {
  if (!e) return 0;
  switch (orderMode) {
    case 2: return Element_IsFull(e) ? 16 * ObjectNodeDepth(e) : 0;
    case 5: return e->kind == kKindGroup && Group_GetLinkedMaterial(e) ? 16 : 0;
    case 6: {
      Element* first = nullptr;
      Element_GetDeformLinks(e, &first, nullptr, nullptr, nullptr);
      return first ? 16 : 0;
    }
    case 8: return LightLinkedToMaster(e) ? 16 : 0;
    default: return 0;
  }
}

}  // namespace

void Layout_RedrawAll() {
  LayoutViewState* view = Layout_ViewState();
  LayoutModel* model = view ? view->model : nullptr;
  if (!model) return;
  ElementStack stack;
  // Without a sequence the grid is left exactly as it was.
  if (!Layout_FillOrder(view->orderMode, stack)) return;
  std::vector<Element*> sequence;
  for (std::int32_t i = 0; i <= IntStack_TopIndex(stack); ++i) {
    Element* e = IntStack_At(stack, i);
    if (!e) continue;
    // An element in a marked branch loses its rows here and stays out of the sequence, or the
    // batch below would give it new ones.
    if (Element_InMarkedBranch(e)) {
      Layout_RemoveObjectRows(e);
      continue;
    }
    sequence.push_back(e);
  }
  // Elements of the sequence without a row get one at the end.
  bool added = false;
  {
    // The new rows go in after the last row. The batch is committed before the row count is read
    // again for the reordering.
    LayoutRowBatch batch;
    if (batch.Begin(model, 4, model->grid.rowCount + 1)) {
      batch.keyColumnCount = model->keyColumnCount;
      for (Element* e : sequence)
        if (!LayoutModel_FindChannelRow(model, e, 0, 1)) LayoutModel_BuildElementRows(batch, e);
      added = batch.Commit() > 0;
    }
  }
  // Each element's subtree in sequence order; rows of elements outside it
  // stay behind, in their order.
  std::vector<std::int32_t> order;
  // Row numbers start at 1, so the vector has one entry more than there are rows and entry 0 goes
  // unused.
  std::vector<bool> taken(std::size_t(model->grid.rowCount + 1), false);
  for (Element* e : sequence) {
    for (std::int32_t r = 1; r <= model->grid.rowCount; ++r) {
      LayoutRow* row = LayoutGrid_Row(&model->grid, 2, r);
      LayoutCell* head = LayoutModel_RowHead(model, r);
      // Only a row of depth 0 starts a subtree. The taken test keeps a row from entering the order
      // twice, even if its element comes twice in the sequence. With A in row 1, its child in row
      // 2 and B in row 3, the sequence B, A gives the order 3, 1, 2.
      if (taken[std::size_t(r)] || row->depth != 0 || !head || head->object != e) continue;
      for (std::int32_t s = r; s <= LayoutModel_SubtreeEnd(model, r); ++s) {
        order.push_back(s);
        taken[std::size_t(s)] = true;
      }
    }
  }
  // The rows left over complete the order, so that it names each row once, as Permute needs.
  for (std::int32_t r = 1; r <= model->grid.rowCount; ++r)
    if (!taken[std::size_t(r)]) order.push_back(r);
  bool moved = false;
  // Entry i of an unchanged order is i + 1; one difference is enough to count as moved.
  for (std::size_t i = 0; i < order.size(); ++i) moved |= order[i] != std::int32_t(i + 1);
  if (moved) Permute(model, order);
  // When nothing moved and nothing was added, the selections and an edit in progress survive the
  // redraw.
  if (moved || added) {
    model->keyColumnCount = Element_CountKeyed();
    // The upper bound is held at 1 or more, because an empty grid would otherwise give clamp a
    // range whose end lies before its start.
    model->grid.topRow = std::clamp(model->grid.topRow, 1, std::max(model->grid.rowCount, 1));
    ClearSelections(model);
  }
  // This runs even when the order did not change, since new rows and a changed mode both need
  // their cells filled.
  Layout_ApplyDisplayMode();
  LayoutGrid_UpdateScrollers(&model->grid);
  for (std::int32_t slot : {1, 2, 3}) LayoutModel_MarkRows(model, slot, 1, model->grid.rowCount);
}

void Layout_RefreshAll() {
  LayoutViewState* view = Layout_ViewState();
  LayoutModel* model = view ? view->model : nullptr;
  if (!model) return;
  LayoutPane& names = model->grid.panes[2];
  for (auto& row : names.rows) {
    for (std::int32_t n = 1; n <= row->CellCount(); ++n) {
      LayoutCell& cell = row->cells[std::size_t(n - 1)];
      // The first indent cell of a row decides; the row is marked for drawing only when its width
      // really changes.
      if (cell.Type() != kCellIndent) continue;
      const std::int32_t width = IndentOf(view->orderMode, cell.object);
      if (cell.rect.Width() != width) {
        LayoutRow_SetCellWidth(row.get(), n, width);
        row->flags |= kRowDirty;
      }
      break;
    }
  }
}

namespace {

// What a cell is to show. Keep leaves it untouched, and Filter is a request that FilterShow turns
// into Summary, Nothing or Channel.
enum class Show { Keep, Summary, Nothing, Channel, Filter };

// The channel filter's choice for one element, asked of its kind once.
struct FilterChoice {
  std::int32_t count = 0;
  std::int32_t first = 0;
};

// The decision for one element's row. When canOpen is false, keepTriangle says whether the
// triangle stays as it is or is taken away; channel is the id used by cells set to Show::Channel.
struct RowShow {
  bool canOpen = false;
  bool keepTriangle = false;
  Show cells[4] = {Show::Keep, Show::Keep, Show::Keep, Show::Keep};  // time bar, A, B, C
  std::int32_t channel = 0;
  FilterChoice filter;
};

// Takes one four-bit field of the option bits: 0x30 shifted by 4 gives 3, the value mode 4 looks
// for.
std::uint32_t Field(std::uint32_t bits, int shift) { return (bits >> shift) & 0xF; }

// The kind table and the filter sets share their index: kind 4 stands at index 1 and so uses
// sets[1]. A kind outside the table gets a count of 0, which FilterShow reads as nothing to show.
FilterChoice FilterOf(const LayoutViewState& view, std::int32_t kind) {
  for (int i = 0; i < 11; ++i)
    if (kLayoutFilterKinds[i] == kind)
      return {LayoutFilter_Count(kind, view.filter.sets[i]), LayoutFilter_First(kind, view.filter.sets[i])};
  return {};
}

// What the channel filter makes an element's own row show: nothing, the
// summary, or one channel (returned through `channel`).
Show FilterShow(const FilterChoice& f, const Element* e, std::int32_t* channel) {
  if (f.count == 0) return Show::Nothing;
  // A group or material whose first filtered channel is 2000 or 2500 shows that channel even when
  // several are on; other elements with several show the summary.
  const bool ownFirst = (e->kind == kKindGroup || e->kind == kKindMaterial) && (f.first == 2000 || f.first == 2500);
  if (f.count > 1 && !ownFirst) return Show::Summary;
  *channel = f.first;
  return Show::Channel;
}

// Whether the element has what its one filtered channel stands for: a
// light's or group's folder 30000 holds the parameters of its plug-in or
// deformers, which it has only while those are attached.
bool HasFilteredChannel(Element* e, std::int32_t id) {
  // Folder 30000 is answered from the plug-in or the deformer data and not from the channel list.
  // Without the light render service a light counts as not having it.
  if (id == 30000 && e->kind == kKindLight) {
    LightRenderServices* lights = LightRender::Get();
    return lights && lights->LightPlugIn(e, nullptr, nullptr, nullptr);
  }
  if (id == 30000 && e->kind == kKindGroup) return Element_HasDeformerData(e);
  return Channel_FindById(Element_GetChannels(e), id) != nullptr;
}

// Mode 2's name-pane rule: two or more channels open, none closes, one opens
// when the element has it and otherwise keeps the triangle as it was.
void FilterOpening(Element* e, RowShow& s) {
  // A count of 0 leaves both flags false, so the triangle is taken away.
  if (s.filter.count != 1) {
    s.canOpen = s.filter.count > 1;
    return;
  }
  s.canOpen = HasFilteredChannel(e, s.filter.first);
  s.keepTriangle = !s.canOpen;
}

RowShow ShowFor(const LayoutViewState& view, Element* e) {
  const std::int32_t kind = e->kind;
  const bool full = LayoutKind_IsFull(kind), light = LayoutKind_IsLight(kind), sound = kind == kKindSound;
  const std::uint32_t bits = Element_GetOptionBits(e);
  RowShow s;
  // Other kinds keep an empty choice with a count of 0.
  if (full || light) s.filter = FilterOf(view, kind);
  auto all = [&](Show v) { std::fill(std::begin(s.cells), std::end(s.cells), v); };
  switch (view.displayMode) {
    case 1:
      s.canOpen = full || light;
      s.keepTriangle = sound;
      all(Show::Summary);
      break;
    case 2:
      if (full || light) FilterOpening(e, s);
      all(Show::Filter);
      if (sound) s.cells[0] = Show::Keep;
      break;
    case 3: {
      // Field value 1 opens the row and shows channel 1010; 2 opens it with empty cells. Any other
      // value closes it and empties the cells, except that full and light kinds keep their sheet C
      // cell.
      const std::uint32_t p = Field(bits, 0);
      s.canOpen = p == 1 || p == 2;
      all(p == 1 ? Show::Channel : Show::Nothing);
      s.channel = 1010;
      if ((full || light) && p != 1 && p != 2) s.cells[3] = Show::Keep;
      break;
    }
    case 4: {
      // Sheet A follows the channel filter here while the other cells show the summary. Mode 5
      // does the same, but tests the field at bit 12 for 1 or 2.
      const bool on = Field(bits, 4) == 3;
      s.canOpen = on;
      all(on ? Show::Summary : Show::Nothing);
      s.cells[1] = on ? Show::Filter : Show::Nothing;
      if (sound) s.cells[0] = Show::Keep;
      break;
    }
    case 5: {
      const std::uint32_t sc = Field(bits, 12);
      const bool on = sc == 1 || sc == 2;
      s.canOpen = on;
      all(on ? Show::Summary : Show::Nothing);
      s.cells[1] = on ? Show::Filter : Show::Nothing;
      if (sound) s.cells[0] = Show::Keep;
      break;
    }
    case 6:
      s.canOpen = kind == kKindLight || kind == kKindGroup || kind == kKindMaterial || kind == kKindLightingStage;
      if (kind == kKindLight || kind == kKindLightingStage) {
        all(Show::Channel), s.channel = 2050;
      } else if (kind == kKindGroup) {
        all(Show::Channel), s.channel = 2010;
      } else if (kind == kKindMaterial) {
        // A material can be opened in this mode, but its cells stay as they are.
        all(Show::Keep);
      } else {
        all(Show::Nothing);
      }
      break;
    case 7:
      s.canOpen = kind == kKindCamera || kind == kKindLight || kind == kKindGroup || kind == kKindEffector ||
                  kind == kKindIKHandle || kind == kKindLightingStage;
      if (s.canOpen) {
        all(Show::Channel), s.channel = 1000;
      } else if (kind == kKindModelFile || kind == kKindSound || kind == kKindWorld) {
        all(Show::Keep);
      } else {
        all(Show::Nothing);
      }
      break;
    case 8:
      s.canOpen = full;
      all(Show::Summary);
      break;
    default:
      s.keepTriangle = sound;
      all(Show::Nothing);
      break;
  }
  return s;
}

// Sets a time-bar or sheet-values cell; answers the channel the edit slot
// after it then offers (0: none), or -1 when the slot is left as it is.
std::int32_t SetCell(LayoutCell& cell, Show show, std::int32_t channelId, Element* e, std::int32_t index,
                     const FilterChoice& filter) {
  const bool fullOrLight = LayoutKind_IsFull(e->kind) || LayoutKind_IsLight(e->kind);
  // Sub-codes of the summary by pane, in the order time bar, sheet A, B and C.
  static constexpr std::int32_t kSummary[4] = {3, 0x10E, 0x40E, 0x50E};
  const std::int32_t type = cell.Type();
  if (show == Show::Filter) {
    if (!fullOrLight) return -1;
    // FilterShow never returns Filter, so the call to SetCell below goes one level deep at most.
    show = FilterShow(filter, e, &channelId);
    if (show == Show::Channel) {
      SetCell(cell, show, channelId, e, index, filter);
      // Light-weight elements keep their cells, but their one scalar channel
      // is still offered for editing.
      const Channel* c = Channel_FindById(Element_GetChannels(e), channelId);
      return c && c->valueKind == ChannelScalar ? channelId : 0;
    }
  }
  switch (show) {
    case Show::Keep:
      return -1;
    case Show::Summary:
      // The value is cleared for every kind, but the code changes only for full and light kinds; a
      // sound keeps its code.
      cell.value = 0;
      if (fullOrLight) cell.code = RowCode_Make(type, kSummary[index]);
      return 0;
    case Show::Nothing:
      cell.value = 0;
      if (fullOrLight) cell.code = RowCode_Make(type, 0);
      return 0;
    default: {
      // Only full kinds can show a single channel in the cell. For others the result of -1 also
      // leaves the edit slot alone.
      if (!LayoutKind_IsFull(e->kind)) return -1;
      Channel* c = Channel_FindById(Element_GetChannels(e), channelId);
      if (!c) return -1;
      std::int32_t value = channelId, code = 1;
      const bool keyed = Channel_MainKeyCount(c) > 1;  // one key: the constant
      switch (c->valueKind) {
        case ChannelThree:
          // The value names the channel's row plus an offset: 1010 with two keys becomes 1011, and
          // with one key it stays 1010. A colour adds 2 with alpha and 3 without, whatever its key
          // count.
          value += keyed;
          code = index == 0 ? 1 : (index == 1 ? 0x103 : index == 2 ? 0x403 : 0x503);
          break;
        case ChannelColour:
          value += Channel_HasAlpha(c) ? 2 : 3;
          code = index == 0 ? 1 : (index == 1 ? 0x101 : index == 2 ? 0x401 : 0x501);
          break;
        case ChannelScalar:
          value += keyed;
          [[fallthrough]];
        // Other value kinds share the scalar codes but keep the bare id as value, and the return
        // below offers no edit slot for them.
        default:
          code = index == 0 ? 1 : (index == 1 ? 0x102 : index == 2 ? 0x402 : 0x502);
          break;
      }
      cell.value = value;
      cell.code = RowCode_Make(type, code);
      return c->valueKind == ChannelScalar ? channelId : 0;
    }
  }
}

}  // namespace

void Layout_ApplyDisplayMode() {
  LayoutViewState* view = Layout_ViewState();
  LayoutModel* model = view ? view->model : nullptr;
  if (!model) return;
  LayoutGrid& grid = model->grid;
  for (std::int32_t r = 1; r <= grid.rowCount; ++r) {
    LayoutCell* head = LayoutModel_RowHead(model, r);
    LayoutRow* nameRow = LayoutGrid_Row(&grid, 2, r);
    // Child rows are skipped: the display mode sets only the rows that stand for an element
    // itself.
    if (!head || !head->object || nameRow->depth != 0) continue;
    Element* e = head->object;
    const RowShow show = ShowFor(*view, e);
    if (LayoutCell* triangle = LayoutRow_FindCell(nameRow, kCellTriangle)) {
      if (show.canOpen) {
        // Only state 0 is raised to 1, so a triangle that already has another state keeps it.
        if (triangle->state == 0) triangle->state = 1;
      } else if (!show.keepTriangle) {
        triangle->state = 0;
      }
    }
    for (std::int32_t id = kPaneTimeBar; id <= kPaneSheetC; ++id) {
      // Panes can be exchanged between slots, so each is looked up by its id.
      LayoutRow* row = LayoutGrid_Row(&grid, LayoutGrid_PaneIndexOf(&grid, id), r);
      if (!row) continue;
      const std::int32_t index = id - kPaneTimeBar;
      for (std::int32_t n = 1; n <= row->CellCount(); ++n) {
        LayoutCell& cell = row->cells[std::size_t(n - 1)];
        if (cell.Type() != kCellTimeBar && cell.Type() != kCellSheetValues) continue;
        const std::int32_t alone = SetCell(cell, show.cells[index], show.channel, e, index, show.filter);
        // The edit slot of a sheet is the cell right after the values cell; the time bar has none.
        // A result of -1 leaves it alone, 0 turns it off and a channel id turns it on for that
        // channel.
        LayoutCell* slot = id != kPaneTimeBar ? LayoutRow_CellAt(row, n + 1) : nullptr;
        if (slot && alone >= 0) {
          const bool edit = alone > 0;
          slot->code = RowCode_Make(edit ? kCellEditSlot : kCellNoEditSlot, slot->SubCode());
          slot->value = edit ? alone : 0;
        }
        row->flags |= kRowDirty;
        break;
      }
    }
  }
  Element_PostChange(26, ChangeNumber(2), 0x7ffff000);
  Element_PostChange(26, ChangeNumber(3), 0x7ffff000);
}

void Layout_SetDisplayMode(bool closeRows) {
  LayoutModel* model = Layout_Model();
  if (!model) return;
  // Counting down keeps the row numbers still to be visited valid when closing a row takes out
  // rows below it.
  if (closeRows)
    for (std::int32_t r = model->grid.rowCount; r >= 1; --r) LayoutModel_CloseRows(model, r);
  Layout_ApplyDisplayMode();
  Element_PostChange(29, nullptr, 0x4ffffff);
}
