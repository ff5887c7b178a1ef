/*
 * Picks, selects, moves and rescales curve keys in the time bar. A press or rectangle is placed on
 * a cell, the cell gives its channels, and ChannelOp applies one operation to each; the results
 * are joined into one answer. A drag records each channel for undo once, moves keys step by step
 * and ends in TimeBar_FinishKeyMove, which keeps the move or undoes it as a whole. The visited bit
 * in the channel flags is shared by picking and dragging, so marks left from one pass would make
 * the next skip channels.
 */
#include "animator/layout/layout_keys.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/curve_block.h"
#include "animator/channels/curves/curve_key.h"
#include "animator/channels/curves/project_time.h"
#include "animator/dialogs/collision_channels_dialog.h"
#include "animator/layout/layout_model.h"
#include "animator/layout/layout_ruler.h"
#include "animator/layout/layout_time_bar.h"
#include "animator/layout/layout_time_drag.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/dirty_channels.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/element_removal.h"
#include "animator/scene/undo_ring.h"
#include "animator/scene/undo_services.h"
#include "animator/views/time_drag_services.h"
#include "framework/platform_utilities.h"
#include "framework/window_system.h"

namespace {

constexpr std::uint32_t kKeysChangedMask = 0x7fffff00;
// In pixels to either side: a key drawn at 100 is picked from 96 to 104.
constexpr std::int32_t kPickRadius = 4;

bool IsValue(const Channel* c) { return c && c->valueKind != ChannelFolder; }
bool Visited(const Channel* c) { return c->flags & ChannelMarkedBit; }
void SetVisited(Channel* c, bool on) { c->flags = on ? c->flags | ChannelMarkedBit : c->flags & ~ChannelMarkedBit; }


using CellPlace = TimeBarCellPlace;

bool Place(LayoutModel* model, std::int32_t slot, std::int32_t row, std::int32_t cell, CellPlace& out) {
  return TimeBar_PlaceCell(model, slot, row, cell, out);
}

// The channels a time-bar cell stands for: an element row's every value
// channel, a folder row's channels, or a channel row's own.
std::vector<Channel*> CellChannels(const LayoutCell& cell) {
  std::vector<Channel*> out;
  if (!cell.object) return out;
  Channel* head = Element_GetChannels(cell.object);
  if (cell.SubCode() == 3) {
    for (Channel* c = head; c; c = Channel_Next(c))
      if (IsValue(c)) out.push_back(c);
  } else if (cell.SubCode() == 1) {
    // The last decimal digit of the cell's value is not part of the channel id: 237 looks up
    // channel 230.
    Channel* channel = Channel_FindById(head, cell.value / 10 * 10);
    if (IsValue(channel)) {
      out.push_back(channel);
    } else if (channel) {
      // A folder's descendants follow it directly in the list, so the walk can end at the first
      // channel that does not have it as an ancestor.
      for (Channel* c = Channel_Next(channel); c && Channel_HasAncestor(c, channel); c = Channel_Next(c))
        if (IsValue(c)) out.push_back(c);
    }
  }
  return out;
}

// A curve counts as selected when at least one of its keys is. On a curve without keys this would
// clear the flag, so callers use it only after testing firstKey.
void SetCurveSelectedFromKeys(CurveBlock* curve) {
  bool any = false;
  for (CurveKey* k = curve->firstKey; k; k = NextKey(k)) any = any || (k->flags & KeySelectedBit);
  curve->flags = std::uint16_t(any ? curve->flags | CurveSelectedBit : curve->flags & ~CurveSelectedBit);
}

// The hit codes are ordered by strength, which lets Press compare them. The key number counts from
// 1.
struct OpResult {
  std::int32_t hit = 0;  // 0, 2 key bar, 3 key
  double time = 0;
  std::int32_t number = 0;
  bool changed = false;
};

// Applies one pick operation to the channel's main curve; a channel without one gives an empty
// result. A curve without keys is treated as a single point at its start time, and its selection
// lives in the curve's own flag.
OpResult ChannelOp(Channel* channel, std::int32_t op, FWPoint point, const CellPlace& place, const FWRect* rect) {
  OpResult result;
  CurveBlock* curve = Channel_GetMainCurve(channel);
  if (!curve) return result;
  const auto x = [&](double t) { return TimeBar_X(place.view, t, place.rect.left); };
  const auto near = [&](double t) { return std::abs(point.h - x(t)) <= kPickRadius; };
  const bool onRow = std::abs(point.v - place.middle) <= 3;
  switch (op) {
    case kPickDeselect: result.changed = Channel_ClearSelection(channel); break;
    case kPickHitTest:
      if (curve->firstKey) {
        std::int32_t count = 0;
        CurveKey* last = nullptr;
        // Finds the last key and, on the way, its number, since the list can only be walked
        // forward.
        for (CurveKey* k = curve->firstKey; k; k = NextKey(k)) ++count, last = k;
        // The last key first: it lies on top where the last two overlap.
        if (near(last->time)) {
          result = {3, last->time, count, false};
          break;
        }
        std::int32_t n = 0;
        // After the last key, the earliest match wins. With keys drawn at 100, 105 and 110, a
        // press at 104 misses the last and answers key 1, though key 2 is nearer.
        for (CurveKey* k = curve->firstKey; k; k = NextKey(k)) {
          ++n;
          if (near(k->time)) {
            result = {3, k->time, n, false};
            return result;
          }
        }
        // The bar between the keys is hit only within 3 pixels of the row's middle, and only when
        // no key was near.
        if (onRow && point.h >= x(curve->startTime) && point.h <= x(curve->endTime)) result.hit = 2;
      } else if (near(curve->startTime)) {
        result = {3, curve->startTime, 1, false};
      }
      break;
    case kPickToggle:
      // A second flip would undo the first, so a channel already handled in this pass is skipped.
      // The caller clears the marks when the pass is over.
      if (Visited(channel)) break;
      if (curve->firstKey) {
        for (CurveKey* k = curve->firstKey; k; k = NextKey(k))
          if (near(k->time)) {
            // Every key within the radius is flipped, so keys that overlap on screen change
            // together.
            k->flags ^= KeySelectedBit;
            result.changed = true;
          }
        SetCurveSelectedFromKeys(curve);
      } else if (near(curve->startTime) && onRow) {
        curve->flags ^= CurveSelectedBit;
        result.changed = true;
      }
      Channel_SyncSelection(channel);
      SetVisited(channel, true);
      break;
    case kPickAddUnderPoint: {
      const bool had = curve->flags & CurveSelectedBit;
      bool added = false;
      for (CurveKey* k = curve->firstKey; k; k = NextKey(k))
        if (near(k->time) && !(k->flags & KeySelectedBit)) {
          // The second bit marks a key that this press has added. Keys selected before do not get
          // it, so ClearPickMarks can later take back just the added ones.
          k->flags |= KeySelectedBit | KeySelected2Bit;
          added = true;
        }
      if (!curve->firstKey && near(curve->startTime)) added = true;
      // The curve gets its own added mark only if it was not selected before, for the same reason.
      if (added && !had) curve->flags |= CurveSelectedBit | CurveSelected2Bit;
      result.changed = added;
      Channel_SyncSelection(channel);
      break;
    }
    case kPickRect:
    case kPickRectToggle: {
      if (Visited(channel) || !rect) break;
      // The rectangle reaches 6 pixels further on each side: one from 50 to 60 takes rows whose
      // middle lies from 44 to 66.
      const bool rowInside = place.middle >= rect->top - 6 && place.middle <= rect->bottom + 6;
      const auto inside = [&](double t) { return rowInside && x(t) >= rect->left - 6 && x(t) <= rect->right + 6; };
      const std::uint16_t before = curve->flags;
      for (CurveKey* k = curve->firstKey; k; k = NextKey(k)) {
        const std::uint32_t old = k->flags;
        // The plain rectangle replaces the selection, clearing keys outside it; the toggling one
        // flips the keys inside and leaves the rest.
        if (op == kPickRect) k->flags = inside(k->time) ? k->flags | KeySelectedBit : k->flags & ~KeySelectedBit;
        else if (inside(k->time)) k->flags ^= KeySelectedBit;
        result.changed = result.changed || k->flags != old;
      }
      if (curve->firstKey) {
        SetCurveSelectedFromKeys(curve);
      } else if (op == kPickRect) {
        curve->flags = std::uint16_t(inside(curve->startTime) ? curve->flags | CurveSelectedBit
                                                              : curve->flags & ~CurveSelectedBit);
      } else if (inside(curve->startTime)) {
        curve->flags ^= CurveSelectedBit;
      }
      // The curve's flags are compared as well, because they are all that changes on a curve
      // without keys.
      result.changed = result.changed || curve->flags != before;
      Channel_SyncSelection(channel);
      SetVisited(channel, true);
      break;
    }
    default: break;
  }
  return result;
}

std::int32_t PressAnswer(const OpResult& r) {
  if (r.hit == 3) {
    const LayoutModuleState& m = Layout_ModuleState();
    // Scaling needs a selected time range to scale; with an empty range, Control on a key answers
    // as a plain key press.
    return FWIsKeyDown(FWKey::kControl) && m.selectionLast != m.selectionFirst ? kPressScaleKey : kPressKey;
  }
  return r.hit == 2 ? kPressKeyBar : kPressNothing;
}

std::int32_t Press(const std::vector<Channel*>& channels, FWPoint point, std::int32_t op, const CellPlace& place,
                   double* keyTime, std::int32_t* keyNumber, std::int32_t* keyChannel) {
  // Set before any test, so the caller gets the current time when no key is hit.
  if (keyTime) *keyTime = gProjectTime.currentTime;
  if (op == kPickDeselectAll) {
    Element_ClearKeyMarksAll();
    Element_PostChange(51, nullptr, kKeysChangedMask);
    return kPressSelectionChanged;
  }
  if (op == kPickHitTest) {
    OpResult best;
    Channel* bestChannel = nullptr;
    for (Channel* c : channels) {
      const OpResult r = ChannelOp(c, op, point, place, nullptr);
      // Only a stronger hit replaces the best one, so a key beats a bar and the first of several
      // bars stays. A key ends the search.
      if (r.hit > best.hit) best = r, bestChannel = c;
      if (r.hit == 3) break;
    }
    if (best.hit == 3) {
      if (keyTime) *keyTime = best.time;
      if (keyNumber) *keyNumber = best.number;
    }
    // The channel is reported for a bar too, while time and number are given only for a key.
    if (keyChannel && bestChannel) *keyChannel = bestChannel->id;
    return PressAnswer(best);
  }
  bool changed = false;
  // The call stands left of the || so that it runs for each channel, even after one has changed.
  for (Channel* c : channels) changed = ChannelOp(c, op, point, place, nullptr).changed || changed;
  // Cleared in a second loop, since the marks must last until the whole list has been handled.
  for (Channel* c : channels) SetVisited(c, false);
  if (!changed) return kPressNothing;
  Element_PostChange(51, nullptr, kKeysChangedMask);
  return op == kPickToggle ? kPressToggled : kPressSelectionChanged;
}

bool SelectRect(LayoutModel* model, std::int32_t slot, std::int32_t row, std::int32_t cell, const FWRect& rect) {
  CellPlace place;
  if (!Place(model, slot, row, cell, place)) return false;
  const std::int32_t op = FWIsKeyDown(FWKey::kShift) ? kPickRectToggle : kPickRect;
  bool changed = false;
  const std::vector<Channel*> channels = CellChannels(*place.cell);
  for (Channel* c : channels) changed = ChannelOp(c, op, FWPoint(), place, &rect).changed || changed;
  for (Channel* c : channels) SetVisited(c, false);
  Element_PostChange(51, nullptr, kKeysChangedMask);
  return changed;
}

// Clears the marks of keys picked by the drag's press: they lose their
// selection again.
void ClearPickMarks(Channel* channel) {
  CurveBlock* curve = Channel_GetMainCurve(channel);
  if (!curve) return;
  // Only keys carrying the added mark lose their selection; the user's earlier selection stays.
  for (CurveKey* k = curve->firstKey; k; k = NextKey(k))
    if (k->flags & KeySelected2Bit) k->flags &= ~(KeySelectedBit | KeySelected2Bit);
  if (curve->flags & CurveSelected2Bit) curve->flags &= std::uint16_t(~(CurveSelectedBit | CurveSelected2Bit));
  Channel_SyncSelection(channel);
}

template <class Each>
void ForValueChannels(Element* element, Each&& each) {
  for (Channel* c = Element_GetChannels(element); c; c = Channel_Next(c))
    if (IsValue(c)) each(c);
}

template <class Each>
void ForSceneChannels(Each&& each) {
  for (Element* e = Element_FirstAnimated(); e; e = Element_NextAnimated(e)) ForValueChannels(e, each);
}

// Records a channel before its first change and skips it on later steps, so undo returns to the
// state before the drag and not to one of its steps. The marks must be clear when the drag begins.
// They also tell TimeBar_FinishKeyMove which channels were touched.
void RecordOnce(Channel* channel) {
  if (Visited(channel)) return;
  // The negative id stands for every part: key times move on all of them.
  if (UndoServices* undo = Undo::Get()) undo->Undo_RecordChannel(channel->element, -channel->id);
  SetVisited(channel, true);
}

// The drag itself, shared by both entries: `one` is the channel of a row of
// one curve (TimeBar_DragKey), null for element, folder and channel rows.
bool RunDrag(LayoutModel* model, FWDrawContext* context, FWWindow* window, std::int32_t type, std::int16_t snapMode,
             std::int32_t slot, std::int32_t row, std::int32_t cellIndex, Channel* one, std::int32_t keyNumber,
             FWPoint press, double* keyTime) {
  CellPlace place;
  if (!Place(model, slot, row, cellIndex, place)) return false;
  TimeDragServices* views = TimeDragViews::Get();
  // A press released without moving ends here, before keys are picked or anything is recorded.
  if (!views || !views->FWWaitMouseMoved(window, press)) return false;
  LayoutPane& pane = *model->grid.Pane(slot);
  const bool alt = FWIsKeyDown(FWKey::kAlt) != 0;
  // Read before the press adds keys of its own; afterwards the test would find those too and take
  // them for an earlier selection.
  const bool sceneSelection = Element_AnyChannelFlagged();
  Channels_ClearVisitedAll();
  const std::vector<Channel*> rowChannels = one ? std::vector<Channel*>{one} : CellChannels(*place.cell);
  TimeDragSession session(model, context, slot, true);

  // A drag on an element, folder or channel row picks the keys under the press unless it shifts
  // everything. A drag on a single curve does so only when keys were already selected or Alt is
  // held.
  if (!one ? type != kDragShiftAll : (sceneSelection || alt))
    for (Channel* c : rowChannels) ChannelOp(c, kPickAddUnderPoint, press, place, nullptr);
  session.BeginStep();
  const bool selectedMode = one ? (sceneSelection || alt) : sceneSelection || type != kDragShiftAll;
  // With Alt the selected keys are duplicated before the drag. Each channel is recorded first, so
  // that undo takes the duplicates away as well.
  if (alt && (one || type != kDragShiftAll)) {
    ForSceneChannels([](Channel* c) {
      if (!Channel_IsEditable(c) || !Channel_IsCurveSelected(c)) return;
      RecordOnce(c);
      Channel_DuplicateSelectedKeys(c);
    });
    Element_PostChange(31, nullptr, 0x4ffffff);
  }
  // The scale is pixels per unit of time, and this is its inverse: scale 50 gives 0.02 per pixel.
  const double perPixel = pane.scroller.scale > 0 ? 1 / pane.scroller.scale : 0;
  const bool empty = snapMode == kSnapKeys && Layout_SceneKeySpanEmpty();
  // Put back after tracking, so the current time ends as it began whatever the steps do to it.
  const double savedCurrent = gProjectTime.currentTime;
  LayoutModuleState& module = Layout_ModuleState();
  KeyScaleSettings& scale = Layout_KeyScaleSettings();
  double anchor = keyTime ? *keyTime : 0;
  // Shifting everything has no one key to hold on to, so it starts from the snapped time under the
  // mouse.
  if (type == kDragShiftAll) anchor = Layout_SnapTime(Ruler_Time(pane, press.h), perPixel, snapMode, empty);
  if (type == kDragScaleSelected) {
    scale.pivotFirst = module.selectionFirst;
    scale.pivotLast = module.selectionLast;
    // A key outside the selected range decides the mode by its side. Inside the range the first
    // movement decides: to the right gives 3, otherwise 2.
    if (anchor < module.selectionFirst) scale.mode = 3;
    else if (anchor > module.selectionLast) scale.mode = 2;
    else scale.mode = TimeDrag_ReadMouse(window).h > press.h ? 3 : 2;
  } else {
    session.SetDragging();
  }
  module.trackingTime = anchor;
  module.trackingShown = true;
  const std::int32_t anchorX = TimeBar_X(place.view, anchor, place.rect.left);
  // The mouse rarely meets the key exactly. With the key at 100 and the press at 103, a mouse at
  // 150 is read as 147, so the key does not jump.
  const std::int32_t offset = press.h - anchorX;
  session.ShowLine(anchorX);
  session.BeginScrub();

  double previous = anchor;
  session.Track(window, press, [&](FWPoint mouse) {
    const double now = Layout_SnapTime(Ruler_Time(pane, mouse.h - offset), perPixel, snapMode, empty);
    // Snapping gives the same time for many mouse positions; such steps change nothing and draw
    // nothing.
    if (now == previous) return;
    module.trackingTime = now;
    // Measured from the last step, not from the start, because the keys have already moved. Going
    // from 2 to 2.5 to 3 applies 0.5 twice.
    const double dt = now - previous;
    const auto apply = [&](Channel* c, bool selectedOnly) {
      if (!Channel_IsEditable(c)) return;
      if (selectedOnly && !Channel_IsCurveSelected(c)) return;
      // Shifting everything passes over channels with fewer than two main keys.
      if (!selectedOnly && type == kDragShiftAll && Channel_MainKeyCount(c) < 2) return;
      RecordOnce(c);
      if (type == kDragScaleSelected)
        Channel_RemapKeyTimes(c, KeySelected, scale.mode, scale.pivotFirst, scale.pivotLast, previous, now);
      else
        Channel_OffsetKeyTimes(c, selectedOnly ? KeySelected : KeyAll, dt);
    };
    // An earlier selection or Alt moves selected keys throughout the scene. Failing that, a row
    // drag works on the row's channels, and a single curve moves either whole or by its one key.
    if (selectedMode && (sceneSelection || alt)) {
      ForSceneChannels([&](Channel* c) { apply(c, true); });
    } else if (!one) {
      for (Channel* c : rowChannels) apply(c, type != kDragShiftAll);
    } else if (type == kDragShiftAll) {
      apply(one, false);
    } else if (Channel_IsEditable(one)) {
      RecordOnce(one);
      // This sets the time itself rather than an offset, so nothing adds up from step to step.
      Channel_SetKeyTime(one, keyNumber, now);
    }
    // Updated only after the keys have moved, since the remap needs both the old and the new time.
    previous = now;
    session.Redraw();
    session.MoveLine(TimeBar_X(place.view, now, place.rect.left));
    session.Step();
  });
  session.Finish();
  gProjectTime.currentTime = savedCurrent;
  module.trackingShown = false;
  // The keys picked by the press were selected only for the drag.
  for (Channel* c : rowChannels) ClearPickMarks(c);
  if (!one && place.cell->object) ForValueChannels(place.cell->object, ClearPickMarks);

  // Which channels to test: the whole scene when keys were selected there,
  // else the row's element, or the one-curve row's channel.
  std::vector<Channel*> tested;
  const auto add = [&](Channel* c) { tested.push_back(c); };
  if (sceneSelection) {
    ForSceneChannels(add);
  } else if (one) {
    add(one);
  } else if (place.cell->object) {
    ForValueChannels(place.cell->object, add);
  }
  // The answer is not passed on: the drag returns true once it has run, even if colliding keys
  // caused it to be undone.
  TimeBar_FinishKeyMove(tested);
  if (keyTime) *keyTime = previous;
  return true;
}

}  // namespace

// Covers folders as well as value channels, on all animated elements.
void Channels_ClearVisitedAll() {
  for (Element* e = Element_FirstAnimated(); e; e = Element_NextAnimated(e))
    for (Channel* c = Element_GetChannels(e); c; c = Channel_Next(c)) SetVisited(c, false);
}

// Moves the selected keys by one step and leaves the channel marked as visited. Clear the marks
// before the first step and call TimeBar_FinishKeyMove after the last, which rebuilds the marked
// channels and clears their marks.
void TimeBar_MoveSelectedKeys(Channel* channel, double dt) {
  if (!Channel_IsEditable(channel)) return;
  RecordOnce(channel);
  Channel_OffsetKeyTimes(channel, KeySelected, dt);
}

// Closes a move. If even one channel has colliding keys, the whole step is undone and the
// collisions are reported; otherwise the touched curves are rebuilt. Only channels in the given
// list are looked at, so it must hold all that were moved.
bool TimeBar_FinishKeyMove(const std::vector<Channel*>& channels) {
  CollidingChannels collided;
  std::vector<Channel*> touched;
  for (Channel* c : channels) {
    if (Channel_HasCollidingKeys(c)) collided.push_back({c->element, c->id});
    if (Visited(c)) touched.push_back(c);
  }
  if (!collided.empty()) {
    Channels_ClearVisitedAll();
    // The move's own step is undone now: a step recorded before an idle
    // undo ran would be undone in its place.
    Undo_PerformStep();
    if (CollisionDialogServices* dialogs = CollisionDialogs::Get()) dialogs->DFWModalCollisionChannels(collided);
    return false;
  }
  // Curves are rebuilt only here, after the collision test, so a move that is undone costs no
  // rebuild.
  for (Channel* c : touched) {
    Channel_RebuildCurve(c);
    DirtyChannels_Add(c, 0);
    SetVisited(c, false);
  }
  return true;
}

// One set of settings shared by all drags; a scaling drag overwrites its pivots and mode at the
// start.
KeyScaleSettings& Layout_KeyScaleSettings() {
  static KeyScaleSettings settings;
  return settings;
}

std::int32_t TimeBar_PressChannel(LayoutModel* model, std::int32_t slot, std::int32_t row, std::int32_t cell,
                                  FWPoint point, std::int32_t op, double* keyTime, std::int32_t* keyNumber) {
  CellPlace place;
  // Place must succeed before the cell pointer is read, so the order of the two tests matters.
  if (!Place(model, slot, row, cell, place) || place.cell->SubCode() != 1) return kPressNothing;
  Channel* channel = Channel_FindById(Element_GetChannels(place.cell->object), place.cell->value / 10 * 10);
  if (!IsValue(channel)) return kPressNothing;
  return Press({channel}, point, op, place, keyTime, keyNumber, nullptr);
}

std::int32_t TimeBar_PressRow(LayoutModel* model, std::int32_t slot, std::int32_t row, std::int32_t cell,
                              FWPoint point, std::int32_t op, double* keyTime, std::int32_t* keyNumber,
                              std::int32_t* keyChannel) {
  CellPlace place;
  if (!Place(model, slot, row, cell, place)) return kPressNothing;
  const std::int32_t result = Press(CellChannels(*place.cell), point, op, place, keyTime, keyNumber, keyChannel);
  if (op == kPickToggle) Channels_ClearVisitedAll();
  return result;
}

bool TimeBar_SelectRectChannel(LayoutModel* model, std::int32_t slot, std::int32_t row, std::int32_t cell,
                               const FWRect& rect) {
  return SelectRect(model, slot, row, cell, rect);
}

bool TimeBar_SelectRectRow(LayoutModel* model, std::int32_t slot, std::int32_t row, std::int32_t cell,
                           const FWRect& rect) {
  return SelectRect(model, slot, row, cell, rect);
}

// The element and channel id are ignored. Passing null as the single channel makes the drag take
// its channels from the cell.
bool TimeBar_DragKeys(LayoutModel* model, FWDrawContext* context, FWWindow* window, std::int32_t dragType,
                      std::int16_t snapMode, std::int32_t slot, std::int32_t row, std::int32_t cell, Element*,
                      std::int32_t, std::int32_t keyNumber, FWPoint press, double* keyTime) {
  return RunDrag(model, context, window, dragType, snapMode, slot, row, cell, nullptr, keyNumber, press, keyTime);
}

bool TimeBar_DragKey(LayoutModel* model, FWDrawContext* context, FWWindow* window, std::int32_t dragType,
                     std::int16_t snapMode, std::int32_t slot, std::int32_t row, std::int32_t cell, Element* element,
                     std::int32_t channelId, std::int32_t keyNumber, FWPoint press, double* keyTime) {
  Channel* channel = element ? Channel_FindById(Element_GetChannels(element), channelId) : nullptr;
  // A folder or an unknown id is refused, since a null channel would turn this into a drag of the
  // whole row.
  if (!IsValue(channel)) return false;
  return RunDrag(model, context, window, dragType, snapMode, slot, row, cell, channel, keyNumber, press, keyTime);
}

bool Keys_ToggleInTimeRange(Channel* channel, double from, double to) {
  CurveBlock* curve = Channel_GetMainCurve(channel);
  if (!curve || gProjectTime.framesPerSecond <= 0) return false;
  // Half a frame, so the range takes in keys slightly off its ends. At 25 frames per second this
  // is 0.02, and a range from 1 to 2 takes keys between 0.98 and 2.02.
  const double h = 1 / (2 * gProjectTime.framesPerSecond);
  const auto inside = [&](double t) { return t > from - h && t < to + h; };
  bool any = false;
  if (curve->firstKey) {
    for (CurveKey* k = curve->firstKey; k; k = NextKey(k))
      if (inside(k->time)) {
        k->flags ^= KeySelectedBit;
        any = true;
      }
    SetCurveSelectedFromKeys(curve);
  } else if (inside(curve->startTime)) {
    curve->flags ^= CurveSelectedBit;
    any = true;
  }
  Channel_SyncSelection(channel);
  if (any) Element_PostChange(51, nullptr, kKeysChangedMask);
  return any;
}

bool Channel_HasCollidingKeys(Channel* channel) {
  CurveBlock* curves[5];
  const int n = Channel_AllCurves(channel, curves);
  const double tolerance = gProjectTime.timeTolerance / 2;
  for (int i = 0; i < n; ++i) {
    std::vector<double> times;
    for (CurveKey* k = curves[i] ? curves[i]->firstKey : nullptr; k; k = NextKey(k)) times.push_back(k->time);
    // A drag can carry keys past each other, leaving the list out of time order. Once the copied
    // times are sorted, comparing neighbours is enough to find the closest pair.
    std::sort(times.begin(), times.end());
    for (std::size_t j = 1; j < times.size(); ++j)
      if (times[j] - times[j - 1] < tolerance) return true;
  }
  return false;
}
