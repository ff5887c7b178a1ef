/*
 * Turns presses in the layout window's grid into edits of the scene. HandleGridClick tests what
 * lies under the mouse in a fixed order (cell editor, header, cell, pane divider, tool strip,
 * empty pane) and passes the pane slot, row and cell on to a handler; HandleContextClick uses the
 * same hit tests to open menus or set keys. Handlers look the cell up again from that address and
 * work on the element or channel it names. A scoped LayoutUndoStep groups the edits of a click,
 * and keys are recorded for undo before they are altered.
 */
#include "animator/views/timeline/layout_grid_clicks.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "animator/channels/channel.h"
#include "animator/channels/channel_edit.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/curve_key.h"
#include "animator/channels/curves/project_time.h"
#include "animator/channels/element_channels.h"
#include "animator/deformers/morph_dialog_services.h"
#include "animator/dialogs/channel_value_dialog_services.h"
#include "animator/feedback/user_feedback_services.h"
#include "animator/layout/layout_edit.h"
#include "animator/layout/layout_entry.h"
#include "animator/layout/layout_hits.h"
#include "animator/layout/layout_model.h"
#include "animator/layout/layout_order.h"
#include "animator/layout/layout_ruler.h"
#include "animator/layout/layout_sheet_cells.h"
#include "animator/layout/layout_sheet_select.h"
#include "animator/layout/layout_time_drag.h"
#include "animator/layout/layout_undo_step.h"
#include "animator/materials/material_dialog_services.h"
#include "animator/rigging/constraint_dialog_services.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/dirty_channels.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/element_removal.h"
#include "animator/scene/element_stack.h"
#include "animator/scene/linking.h"
#include "animator/scene/selection.h"
#include "animator/scene/undo_records.h"
#include "animator/scene/undo_ring.h"
#include "animator/scene/undo_services.h"
#include "animator/shell/element_editor_services.h"
#include "animator/shell/element_menu_services.h"
#include "animator/shell/layout_context_menu_services.h"
#include "animator/views/timeline/layout_time_edit.h"
#include "animator/views/timeline/layout_tool_strip.h"
#include "animator/views/timeline/layout_window.h"
#include "animator/views/view_mouse_tracking.h"
#include "base/string_lists.h"
#include "framework/draw_context.h"
#include "framework/event.h"
#include "framework/platform_utilities.h"

namespace {

enum IconSubtype : std::int32_t { kIconVisible = 1, kIconLock = 2, kIconLink = 3 };

// Whether `e` lies in the subtree of `root`.
bool InSubtree(const Element* e, const Element* root) {
  // The walk starts at `e` itself, so an element counts as part of its own subtree; a null `e`
  // gives false.
  for (const Element* p = e; p; p = Element_GetParent(p))
    if (p == root) return true;
  return false;
}

void RedrawPane(LayoutModel* model, std::int32_t slot) {
  // Rows are numbered from 1, so 1 to rowCount covers the pane. The whole pane is marked because
  // one toggle can change the icons of rows far from the clicked one.
  if (model) LayoutModel_MarkRows(model, slot, 1, model->grid.rowCount);
}

// Switches visibility or lock for the elements the click reaches. The new state is worked out
// once, before the loop, because the clicked element is itself a target and changes on the way.
// With a visible element clicked in a mixed selection, the whole selection ends up hidden instead
// of each element flipping on its own.
void ToggleElements(Element* clicked, FWEvent* event, std::int16_t orderMode, bool lock) {
  std::vector<Element*> targets;
  LayoutToggle_Targets(clicked, event->IsAltDown(), event->IsControlDown(), orderMode, targets);
  // Every target takes the negation of the clicked element's state.
  const bool on = lock ? !Element_IsLocked(clicked) : !Element_IsVisible(clicked);
  {
    // The step lives only for this block, so the changes of all targets undo together and the step
    // is closed before the messages below go out.
    LayoutUndoStep step;
    for (Element* e : targets) {
      if (lock) Element_SetLockedWithUndo(e, on);
      else Element_SetVisibleWithUndo(e, on);
    }
  }
  if (!lock) {
    Element_PostChange(9, nullptr, 0x7ffff000);
    Element_PostChange(1, nullptr, 0x7fffff00);
  }
}

// The question before animation is dropped; no answer is No.
bool Confirmed() {
  FWDynamicString question;
  question.SetFromStringList(25103, 14);
  // Without a feedback service the result is false, so callers give up and the animation stays.
  UserFeedbackServices* feedback = UserFeedback::Get();
  return feedback && feedback->AskYesNo(question);
}

// Bit 1 of a channel's flag word: the channel is locked to its value.
constexpr std::uint32_t kChannelLocked = 1u << 1;

bool HasAnimation(Channel* channel) {
  if (!channel) return false;
  // A folder holds no keys of its own; it counts as animated when channels below it are.
  if (channel->valueKind == ChannelFolder) return Element_HasAnimatedChannels(channel);
  return Channel_HasSeveralKeys(channel);
}

// Drops the keys of the channel (each channel of a folder), each recorded
// for undo first.
void DropAnimation(Element* element, Channel* channel) {
  UndoServices* undo = Undo::Get();
  auto drop = [&](Channel* c) {
    // Channels without keys are passed over, so they leave no empty undo record. A folder met
    // inside a folder is skipped here too; its channels come up as entries of their own in the
    // walk below.
    if (c->valueKind == ChannelFolder || Channel_MainKeyCount(c) == 0) return;
    if (undo) undo->Undo_RecordChannel(element, -c->id);
    Channel_DeleteKeys(c, KeyAll, 0);
  };
  if (channel->valueKind != ChannelFolder) {
    drop(channel);
    return;
  }
  // A folder's descendants follow it in the list.
  Channel* c = static_cast<Channel*>(channel->next);
  // The walk ends after descendantCount entries, or earlier at the end of the list. With a count
  // of 3 it visits the three entries after the folder and stops before the folder's next sibling.
  for (std::int32_t n = 0; c && n < channel->descendantCount; ++n, c = static_cast<Channel*>(c->next)) drop(c);
}

void ToggleChannelLock(Element* element, Channel* channel) {
  const bool on = !(channel->flags & kChannelLocked);
  // The question is asked only when the lock goes on and there is animation to lose, and before
  // the undo step opens, so a No leaves neither a change nor a step behind.
  if (on && HasAnimation(channel) && !Confirmed()) return;
  {
    LayoutUndoStep step;
    Channel_SetTiming(channel, gProjectTime.timeMode, gProjectTime.currentFrame, gProjectTime.currentTime);
    if (on) DropAnimation(element, channel);
    // Recorded while the flag word still has its old value; the flip comes after the step.
    // Recording after the flip would make undo restore the new state.
    if (UndoServices* undo = Undo::Get()) undo->Undo_RecordChannelFlags(element, channel->id);
  }
  // Flips bit 1 alone: a word of 5 becomes 7, the next click makes it 5 again, and the other flags
  // are kept.
  channel->flags ^= kChannelLocked;
  DirtyChannels_Add(channel, 0);
  if (on) {
    Element_PostChange(9, nullptr, 0x7ffff000);
    Element_PostChange(1, nullptr, 0x7fffff00);
  }
}

// Whether any of the elements has a channel with keys or samples to lose.
bool AnyAnimated(const std::vector<Element*>& elements) {
  for (Element* e : elements)
    for (Channel* c = Element_GetChannels(e); c; c = Channel_Next(c))
      if (c->valueKind != ChannelFolder && (Channel_MainKeyCount(c) > 1 || Channel_SampleCount(c) > 0)) return true;
  return false;
}

// Flag bit 2 of the element (its channels take no animation), for the
// elements the click reaches; turning it on first drops their animation.
void ToggleFlagBit2(Element* clicked, FWEvent* event, std::int16_t orderMode) {
  std::vector<Element*> targets;
  LayoutToggle_Targets(clicked, event->IsAltDown(), event->IsControlDown(), orderMode, targets);
  const bool on = !Element_FlagBit2(clicked);
  if (on && AnyAnimated(targets) && !Confirmed()) return;
  {
    LayoutUndoStep step;
    for (Element* e : targets) {
      if (on) {
        bool keyed = false;
        for (Channel* c = Element_GetChannels(e); c; c = Channel_Next(c)) {
          if (c->valueKind == ChannelFolder) continue;
          Channel_SetTiming(c, gProjectTime.timeMode, gProjectTime.currentFrame, gProjectTime.currentTime);
          // Read before DropAnimation removes the keys; afterwards the count would be zero and the
          // element would not be notified.
          keyed = keyed || Channel_MainKeyCount(c) > 0;
          DropAnimation(e, c);
        }
        if (keyed) Element_NotifyTransformChanged(e);
      }
      Element_SetFlagBit2WithUndo(e, !on);
    }
  }
  if (on) {
    Element_PostChange(9, nullptr, 0x7ffff000);
    Element_PostChange(1, nullptr, 0x7fffff00);
  }
}

// Animation on or off: off drops the keys (the value stays), on adds a key
// at the current time holding the current value.  The keys are recorded with the flags, so undo
// brings dropped keys back.
void ToggleAnimated(Element* element, Channel* channel) {
  if (channel->valueKind == ChannelFolder) return;
  // A channel with a single key counts as not animated, so a click on it adds a key at the current
  // time instead of deleting the one it has.
  const bool animated = Channel_HasSeveralKeys(channel);
  {
    LayoutUndoStep step;
    if (UndoServices* undo = Undo::Get()) {
      // Both records come before either branch touches the keys, so one undo step covers switching
      // on as well as off.
      undo->Undo_RecordChannel(element, -channel->id);
      undo->Undo_RecordChannelFlags(element, channel->id);
    }
    if (animated) {
      Channel_DeleteKeys(channel, KeyAll, 0);
    } else {
      // Four numbers leave room for the widest value type used here; a plain channel fills only
      // the first. The type chosen below must be the same for reading and for inserting, or the
      // numbers would be taken apart differently.
      double value[4] = {0, 0, 0, 0};
      const std::int16_t type = channel->valueKind == ChannelThree    ? ValueTypeThree
                                : channel->valueKind == ChannelColour ? ValueTypeColour
                                                                      : ValueTypeDouble;
      // The answer tells whether the value changed, not whether it was read.
      Channel_GetCurrentValue(channel, type, value);
      Channel_InsertKey(channel, gProjectTime.currentTime, type, value);
    }
  }
  DirtyChannels_Add(channel, 0);
  Element_PostChange(21, nullptr, 0x4fffff0);
}

void LayoutClick_ChannelIcon(FWEvent* event, const LayoutCell& cell, std::int16_t orderMode) {
  // A cell value of 0 names no channel: the icon then belongs to the element's own row, and the
  // lock icon works on the element's flag while the animation icon does nothing.
  Channel* channel = cell.value ? Channel_FindById(Element_GetChannels(cell.object), cell.value) : nullptr;
  if (cell.SubCode() == 4) {
    if (channel) ToggleAnimated(cell.object, channel);
  } else if (cell.SubCode() == 5) {
    if (channel) ToggleChannelLock(cell.object, channel);
    else ToggleFlagBit2(cell.object, event, orderMode);
  }
}

}  // namespace

namespace {

void OpenEditor(Element* element, std::uint32_t request) {
  if (ElementEditorServices* editors = ElementEditors::Get()) editors->Element_OpenEditor(element, request);
}

// The editor a channel of a value row asks for; true when it had one.
bool OpenChannelValueEditor(Element* element, Channel* channel) {
  // The tests run from special to general and the first match wins. A light's channel 3010 that
  // also has flag bit 2 gets the value dialog, not the special editor further down. True means the
  // channel has an editor, even when that dialog's service is absent, so the caller's walk stops
  // here.
  const std::int32_t kind = element->kind, id = channel->id;
  if ((kind == kKindCamera || kind == kKindLight || kind == kKindLightingStage) && (channel->flags & 4u)) {
    ChannelValueDialogServices* dialogs = ChannelValueDialogs::Get();
    if (!dialogs) return true;
    FWDynamicString prompt, name;
    prompt.SetFromStringList(25106, kind == kKindCamera ? 3 : 2);
    ChannelNameTable().Get(channel->nameIndex, name);
    prompt += name;
    // The layout is updated only when the dialog was confirmed; a cancelled one leaves the channel
    // as it was.
    if (dialogs->AskForChannelValue(channel, prompt)) Layout_UpdateElementChannel(element, id);
    return true;
  }
  if (kind == kKindGroup && (id == 2000 || id == 2500 || id == 1000000)) {
    if (MaterialDialogServices* m = MaterialDialogs::Get()) m->OpenMaterialDialogFor(element);
    return true;
  }
  // The channel id is not looked at for this kind, so the first channel of the walk already opens
  // the dialog.
  if (kind == kKindModelFile) {
    if (MorphDialogServices* m = MorphDialogs::Get()) m->OpenMorphDialogFor(element);
    return true;
  }
  if (id == 1960) {
    if (ConstraintDialogServices* c = ConstraintDialogs::Get()) c->ConstraintDialogShow(element);
    return true;
  }
  if (id == 3010 && (kind == kKindEffector || kind == kKindLight)) {
    if (ElementMenuServices* menus = ElementMenus::Get()) menus->Element_OpenSpecialEditor(element, id);
    Layout_UpdateElementChannel(element, id);
    if (kind == kKindLight) Element_PostChange(1, ChangeNumber(4), 0x7fffff00);
    return true;
  }
  return false;
}

// Walks the element's channels from the row's channel to the first that
// has an editor of its own.
bool OpenFromChannel(Element* element, Channel* from) {
  // Earlier channels are not tried, and a null `from` gives false at once, which lets the caller
  // fall back to the element's editor.
  for (Channel* c = from; c; c = Channel_Next(c))
    if (OpenChannelValueEditor(element, c)) return true;
  return false;
}

}  // namespace

void LayoutEdit_OpenCell(LayoutModel* model, std::uint32_t request) {
  if (!model) return;
  LayoutClickMemory& clicks = model->grid.clicks;
  // Cleared before the cell is looked up, so the flag does not linger when the cell is gone or has
  // no element.
  clicks.doubleClick = false;
  // The address comes from the grid's click memory, not from the caller, so the current cell has
  // to be set before this is called.
  LayoutCell* cell = LayoutGrid_Cell(&model->grid, clicks.target[0], clicks.target[1], clicks.target[2]);
  Element* element = cell ? cell->object : nullptr;
  if (!element) return;
  switch (cell->Type()) {
    case kCellChannelName:
      // Integer division drops the last digit of the cell's value to get the channel id: 2013 / 10
      // * 10 gives 2010.
      if (ElementMenuServices* menus = ElementMenus::Get()) menus->Element_OpenChannelEditor(element, cell->value / 10 * 10);
      return;
    case kCellElementName: OpenEditor(element, request); return;
    case kCellTimeBar:
      if (cell->SubCode() == 3) OpenEditor(element, request);
      return;
    case kCellSheetValues: {
      std::int32_t high = 0, kind = 0;
      // The low 16 bits of the sub code hold two parts: `high` tells the sort of row and `kind`
      // the part of it that was hit. Only kinds 1 to 3 open anything.
      Layout_SplitRowCode(cell->SubCode() & 0xFFFF, &high, &kind);
      if (kind < 1 || kind > 3) return;
      Channel* channel = Channel_FindById(Element_GetChannels(element), cell->value / 10 * 10);
      if (high == 256 || high == 1280) {
        OpenFromChannel(element, channel);
      } else if (high == 768 || high == 1024) {
        // A channel with keys to show in the sheet takes the first rule.
        const std::int32_t limit = std::max(model->keyColumnCount, 1);
        if (channel && Channel_HasSeveralKeys(channel) && Channel_MainKeyCount(channel) < limit &&
            OpenFromChannel(element, channel))
          return;
        OpenEditor(element, request);
      }
      return;
    }
    default: return;
  }
}

void LayoutToggle_Targets(Element* clicked, bool alt, bool control, std::int16_t orderMode,
                          std::vector<Element*>& out) {
  out.clear();
  if (!clicked) return;
  if (!alt) {
    // The clicked element goes in first and is left out of the loop below, so it is not listed
    // twice when it is part of the selection.
    out.push_back(clicked);
    if (!Element_IsSelected(clicked)) return;
    for (SelectionNode* n = Selection_Head(); n; n = static_cast<SelectionNode*>(n->next))
      if (n->element && n->element != clicked) out.push_back(n->element);
    return;
  }
  ElementStack stack;
  // When the row order cannot be built, the toggle still reaches the clicked element alone.
  if (!ElementStack_FillInLayoutOrder(stack, orderMode)) {
    out.push_back(clicked);
    return;
  }
  // Stays set once the clicked element is met. For the order A, B, C, D with B clicked the result
  // is B, C, D; the selection plays no part with Alt held.
  bool after = false;
  for (std::int32_t i = 0; i <= IntStack_TopIndex(stack); ++i) {
    Element* e = IntStack_At(stack, i);
    if (e == clicked) after = true;
    if (!after || !e) continue;
    if (control) {
      // A mismatch skips the element but does not end the walk, so matching elements further down
      // are still reached. In modes without a rule here, Control changes nothing.
      if (orderMode == 1 && e->kind != clicked->kind) continue;
      if (orderMode == 4 && Element_GetLabel(e) != Element_GetLabel(clicked)) continue;
      if (orderMode == 2 && Element_IsFull(clicked) && !InSubtree(e, clicked)) continue;
    }
    out.push_back(e);
  }
  stack.ClearAndRelease();
  // Covers a clicked element that is not in the row order, so a non-null click always yields at
  // least one target.
  if (out.empty()) out.push_back(clicked);
}

void LayoutClick_IconCell(LayoutModel* model, FWEvent* event, const LayoutCellAddress& at, std::int16_t orderMode) {
  LayoutCell* cell = LayoutGrid_Cell(&model->grid, at.slot, at.row, at.cell);
  if (!cell || !cell->object) return;
  switch (cell->SubCode()) {
    case kIconVisible: ToggleElements(cell->object, event, orderMode, false); break;
    case kIconLock: ToggleElements(cell->object, event, orderMode, true); break;
    case kIconLink: LayoutDrag_Element(model, event, cell->object, orderMode, true); break;
    // Sub codes 4 and 5 belong to channel rows and to the element's flag; other codes fall through
    // the handler without effect.
    default: LayoutClick_ChannelIcon(event, *cell, orderMode); break;
  }
  RedrawPane(model, at.slot);
}

void LayoutClick_NameCell(LayoutModel* model, FWEvent* event, const LayoutCellAddress& at, std::int16_t orderMode) {
  LayoutCell* cell = LayoutGrid_Cell(&model->grid, at.slot, at.row, at.cell);
  Element* element = cell ? cell->object : nullptr;
  if (!element) return;
  static constexpr std::int32_t kNamedKinds[] = {1, 3, 4, 5, 6, 8, 10, 13, 16, 21, 22, 30};
  if (std::find(std::begin(kNamedKinds), std::end(kNamedKinds), element->kind) == std::end(kNamedKinds)) return;
  // Selecting the cell also reports whether this press completes a double-click. Only a single
  // press may go on to drag, otherwise opening the editor would start a drag as well.
  const bool twice =
      LayoutGrid_SelectCell(model, at.slot, at.row, at.cell, std::uint32_t(event->when), std::int16_t(event->modifiers));
  if (twice) {
    LayoutEdit_OpenCell(model, event->modifiers);
  } else {
    LayoutDrag_Element(model, event, element, orderMode, true);
  }
  LayoutModel_MarkRows(model, at.slot, at.row, at.row);
}

namespace {

// A running edit ends before a click elsewhere; what was typed into it is
// written first.  An untyped field only shows its cell's value: writing it
// would put a key there and rebuild the rows the click acts on.
void CommitRunningEdit(LayoutModel* model) {
  if (!model->edit.active) return;
  if (model->edit.typed) {
    LayoutUndoStep step;
    LayoutEdit_Commit(model, nullptr);
  }
  // Ends the edit whether or not anything was written. The commit's undo step has closed by now,
  // so it does not merge with the step of the click that follows.
  LayoutEdit_End(model, nullptr);
}

LayoutCell* HeaderCell(LayoutModel* model, std::int32_t slot, std::int32_t n) {
  LayoutPane* pane = model->grid.Pane(slot);
  LayoutRow* header = pane && !pane->header.empty() ? pane->header[0].get() : nullptr;
  // Cell numbers start at 1 and the vector at 0, so number 1 is cells[0]. Number 0, a number past
  // the last cell and a pane without a header all give null.
  return header && n >= 1 && n <= header->CellCount() ? &header->cells[std::size_t(n - 1)] : nullptr;
}

// Keys at the time under the mouse for the element's channels that take
// them (flag bit 28, or keys already), in one undo step.
void KeyAtMouse(TWWindowLayoutView* view, FWEvent* event, const LayoutCellAddress& at, LayoutCell& cell) {
  LayoutModel* model = view->Model();
  LayoutRow* row = LayoutGrid_Row(&model->grid, at.slot, at.row);
  const LayoutPane& pane = model->grid.panes[at.slot];
  // The scale is a divisor below. The finite test also catches a NaN, which would pass the
  // comparison with 0.
  if (!row || pane.scroller.scale <= 0 || !std::isfinite(pane.scroller.scale)) return;
  Element* element = cell.object;
  const double x = event->where.h - (row->words[1] + cell.rect.left);
  // Scale is units per unit of time: with the pane starting at 2.0, a scale of 50 and the mouse 75
  // units into the cell, the time is 2.0 + 75 / 50 = 3.5.
  double t = pane.scroller.first + x / pane.scroller.scale;
  t = Layout_SnapTime(t, 1 / pane.scroller.scale, view->State().snapMode, Layout_SceneKeySpanEmpty());
  // The upper bound is never below the start, because std::clamp needs ordered bounds. A NaN gets
  // through the clamp, hence the finite test after it.
  t = std::clamp(t, gProjectTime.startTime, std::max(gProjectTime.startTime, gProjectTime.endTime));
  if (!std::isfinite(t)) return;
  {
    LayoutUndoStep step;
    // A first pass marks the channels that are to take a key; the second pass below reads only
    // that mark. Folders may be marked here but are skipped there.
    for (Channel* c = Element_GetChannels(element); c; c = Channel_Next(c))
      if ((c->flags & ChannelOffKeyMarkBit) || (c->valueKind != ChannelFolder && Channel_HasSeveralKeys(c)))
        c->flags |= ChannelOffKeyValueBit;
    // The keys take the values at that time: the project's timing is put
    // there for the call and back afterwards, also when a record fails.
    struct TimeRestore {
      ProjectTime saved = gProjectTime;
      ~TimeRestore() { gProjectTime = saved; }
    } restore;
    gProjectTime.timeMode = 2;
    gProjectTime.currentTime = t;
    gProjectTime.currentFrame = Time_TimeToFrame(t);
    UndoServices* undo = Undo::Get();
    for (Channel* c = Element_GetChannels(element); c; c = Channel_Next(c)) {
      if (c->valueKind == ChannelFolder || !(c->flags & ChannelOffKeyValueBit) || !Channel_IsEditable(c)) continue;
      // Recorded before the insertion, so undo brings back the keys as they were without the new
      // one.
      if (undo) undo->Undo_RecordChannel(element, -c->id);
      double value[4] = {0, 0, 0, 0};
      const std::int16_t type = c->valueKind == ChannelThree ? ValueTypeThree
                                : c->valueKind == ChannelColour ? ValueTypeColour
                                                                 : ValueTypeDouble;
      Channel_GetCurrentValue(c, type, value);
      Channel_InsertKey(c, t, type, value);
    }
  }
  Element_NotifyTransformChanged(element);
}

}  // namespace

bool TWWindowLayoutView::HandleGridClick(FWEvent* event) {
  LayoutModel* model = Model();
  if (!model || !event) return true;
  const FWPoint p = event->where;
  // The cell editor takes clicks inside it; the first on a name edit not
  // yet typed in starts it with the whole name selected.
  if (model->editor && model->edit.active && model->editor->GetFrame().Contains(p)) {
    if (model->edit.style == 1 && !model->edit.armed) LayoutEdit_Enter(model, nullptr);
    else model->editor->DoMouseDown(event);
    return true;
  }
  LayoutCellAddress at;
  if (Layout_HitHeader(model, p, &at.slot, &at.cell)) {
    CommitRunningEdit(model);
    LayoutCell* cell = HeaderCell(model, at.slot, at.cell);
    // A header cell that declines the press lets it go on to the empty-area handling at the end.
    if (cell && LayoutHeader_Click(this, event, at.slot, *cell)) return true;
  } else if (Layout_HitCell(model, p, &at.slot, &at.row, &at.cell)) {
    CommitRunningEdit(model);
    // Looked up after the commit, since writing a value can rebuild the rows and a pointer taken
    // earlier could dangle. No cell gives -1, which matches no case and ends in the empty-area
    // handling.
    LayoutCell* cell = LayoutGrid_Cell(&model->grid, at.slot, at.row, at.cell);
    switch (cell ? cell->Type() : -1) {
      case kCellIcon: LayoutClick_IconCell(model, event, at, State().orderMode); return true;
      case kCellChannelName: LayoutClick_ValueCell(this, event, at); return true;
      case kCellElementName: LayoutClick_NameCell(model, event, at, State().orderMode); return true;
      case kCellTimeBar:
        if (cell->SubCode() == 4 || cell->SubCode() == 5) LayoutClick_RangeEnd(this, event, at);
        else LayoutClick_TimeCell(this, event, at);
        return true;
      case kCellSheetValues: LayoutClick_RangeCell(this, event, at); return true;
      case kCellTriangle: LayoutModel_ToggleRowAndRefresh(model, at.row, 0); return true;
      case kCellSoundRange: LayoutClick_RangeEnd(this, event, at); return true;
      default: break;
    }
  } else {
    CommitRunningEdit(model);
    // Between two panes' headers: the divider's drag widens one pane at the
    // other's cost.
    FWWindow* window = GetWindow();
    const std::unique_ptr<FWDrawContext> context = window ? std::make_unique<FWDrawContext>(window) : nullptr;
    bool moved = false;
    Layout_HitHeaderOrDivider(model, context.get(), window, p, &at.slot, &at.cell, &moved);
    if (moved) {
      Invalidate();
      return true;
    }
    FWPoint local = p;
    // The tool strip works in coordinates relative to the view's frame, so the frame's corner is
    // taken off for the test and added back for the popup.
    local.Offset(-GetFrame().left, -GetFrame().top);
    FWRect button;
    if (const std::int32_t n = LayoutToolStrip_ButtonAt(local, &button)) {
      // The vertical part comes first. With the frame at top 40, left 10 and a button with bottom
      // 20, left 30, the popup opens at v = 20 + 40 + 3 = 63 and h = 30 + 10 + 2 = 42, before the
      // change to screen coordinates.
      FWPoint popup(std::int16_t(button.bottom + GetFrame().top + 3), std::int16_t(button.left + GetFrame().left + 2));
      if (FWWindow* w = GetWindow()) w->LocalToGlobal(popup);
      LayoutToolStrip_Click(this, n, popup);
      return true;
    }
  }
  // An empty area: of the names pane a band over the rows, of the time pane
  // a band over the keys.
  if (!Layout_HitPane(model, p, &at.slot)) return true;
  if (model->grid.panes[at.slot].id == kPaneNames) LayoutRows_RubberBand(model, event, at.slot);
  else if (model->grid.panes[at.slot].id == kPaneTimeBar && LayoutKeys_RubberBand(this, event, at.slot))
    LayoutModel_MarkRows(model, at.slot, 1, model->grid.rowCount);
  return true;
}

bool TWWindowLayoutView::HandleContextClick(FWEvent* event) {
  LayoutModel* model = Model();
  if (!model || !event) return true;
  // With a modifier held the press is an ordinary click, so the modifiers keep the meaning they
  // have there and no menu opens.
  if (event->IsShiftDown() || event->IsAltDown() || event->IsControlDown()) return HandleClick(event);
  // Only the menus take the global point; the hit tests below need the window's own coordinates
  // from the event.
  FWPoint global = event->where;
  if (FWWindow* w = GetWindow()) w->LocalToGlobal(global);
  LayoutContextMenuServices* menus = LayoutContextMenus::Get();
  LayoutCellAddress at;
  if (Layout_HitHeader(model, event->where, &at.slot, &at.cell)) {
    // The header cells answer a context click as a click (the ruler's menus).
    if (LayoutCell* cell = HeaderCell(model, at.slot, at.cell)) LayoutHeader_Click(this, event, at.slot, *cell);
    return true;
  }
  if (Layout_HitCell(model, event->where, &at.slot, &at.row, &at.cell)) {
    LayoutCell* cell = LayoutGrid_Cell(&model->grid, at.slot, at.row, at.cell);
    const std::int32_t type = cell ? cell->Type() : -1;
    if ((type == kCellIcon || type == kCellElementName) && cell->object) {
      if (menus) menus->Element_ContextMenu(cell->object, global);
      return true;
    }
    // On this sort of time cell a context click sets keys at the mouse instead of opening a menu.
    // KeyAtMouse relies on the element being non-null, which is tested here.
    if (type == kCellTimeBar && cell->SubCode() == 3 && cell->object) {
      KeyAtMouse(this, event, at, *cell);
      return true;
    }
  }
  // Cells without a menu of their own and empty areas both end at the window's general menu.
  if (menus) menus->Layout_ContextMenu(global);
  return true;
}
