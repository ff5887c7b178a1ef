/*
 * Turns sampled frame values into curve keys, deletes the frame keys of selected cells, and sets
 * or clears temporary marks on the keys or channels behind a selection. The sheet functions read a
 * pane's rows one by one and use each row's high code and kind to find the channels or curves to
 * work on. Channel_FitSamples does the fitting for both the sheet command and the whole-element
 * command. The recorded and handled flags on the curves are shared state: they let a channel
 * reached through several rows be recorded and fitted once, so the walks that use them hold a
 * SheetMarksScope.
 */
#include "animator/layout/value_sheet_fit.h"

#include <algorithm>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curve_fit.h"
#include "animator/channels/curves/curve_block.h"
#include "animator/channels/curves/curve_evaluate.h"
#include "animator/channels/curves/project_time.h"
#include "animator/channels/frame_marks.h"
#include "animator/feedback/busy_cursor_services.h"
#include "animator/layout/layout_draw_grid.h"
#include "animator/layout/layout_entry.h"
#include "animator/layout/layout_feedback.h"
#include "animator/layout/layout_model.h"
#include "animator/layout/layout_sheet_cells.h"
#include "animator/layout/value_sheet_walk.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/dirty_channels.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/undo_part_records.h"
#include "animator/scene/undo_services.h"
#include "base/env_exception.h"

namespace {

constexpr std::int16_t kStatusList = 25107, kFittingStatus = 39;
constexpr std::int16_t kPhaseList = 25109, kFittingPhase = 6;
constexpr std::int16_t kUnitList = 25108, kChannelUnit = 16;
constexpr std::int32_t kStatusTicks = 30;
constexpr std::int32_t kSheetCursorTicks = 60, kElementCursorTicks = 120;
constexpr std::uint32_t kLayoutMask = 0x4fffff0;

// The channels a row of sheet A or C stands for as a whole: the element's,
// the channel's (a folder's run) or, for a part row, its channel.
template <class F>
bool ForRowChannels(const SheetRow& row, F f) {
  if ((row.high == 1 || row.high == 5) && row.kind == kRowElement) {
    Sheet_ForElementChannels(row.element, f);
    return true;
  }
  // A part row (2 or 6) widens to its whole channel here. ValueSheet_DeleteSelectedKeys therefore
  // treats 2 and 6 in a branch of its own, to touch one component curve.
  if ((row.high == 1 || row.high == 5 || row.high == 2 || row.high == 6) && SheetRow_IsChannelKind(row.kind)) {
    Sheet_ForValueChannels(row.group, f);
    return true;
  }
  // False means the row's kind stands for no channels. True says that the kind matched, not that f
  // changed something.
  return false;
}

// Marks the curves that Channel_AllCurves lists, so that a test on the main curve can answer for
// the channel.
void SetMarks(Channel* channel, std::uint16_t mark) {
  CurveBlock* curves[5];
  const int n = Channel_AllCurves(channel, curves);
  for (int i = 0; i < n; ++i) curves[i]->flags |= mark;
}

}  // namespace

// The order matters: refuse, record for undo, drop the speed curve, fit into a separate block,
// then replace the main curve.
void Channel_FitSamples(Channel* channel, std::int32_t firstFrame, std::int32_t lastFrame, double tolerance,
                        bool withMarks) {
  // A locked channel takes no keys, as the frame sheets leave it alone.
  if (!channel || channel->valueKind != ChannelScalar || !Channel_IsEditable(channel)) return;
  CurveBlock* main = Channel_GetMainCurve(channel);
  // A second row leading to the same channel ends here, before a second undo record or a fit of
  // already fitted keys.
  if (withMarks && (main->flags & kCurveHandledMark)) return;
  if (!withMarks || !(main->flags & kCurveRecordedMark)) {
    // The whole channel: its speed curve goes, and a record of the curves
    // alone would not bring the speed flag back.
    Undo_RecordChannelContents(channel->element, channel->id);
    if (withMarks) SetMarks(channel, kCurveRecordedMark);
  }
  if (Channel_HasSpeedCurve(channel)) {
    Channel_SetSpeedOn(channel, false);
    Element_PostChange(21, nullptr, kLayoutMask);
    Element_PostChange(26, ChangeNumber(1), kLayoutMask);
  }
  // In a project of 100 frames, a request for -5 to 500 fits 1 to 100. A request for 120 to 150
  // becomes 120 to 100, which the first <= last test below turns away.
  const std::int32_t first = std::max(firstFrame, 1), last = std::min(lastFrame, Time_FrameCount());
  // The speed curve is asked for again after the switch-off: a channel that still has one is not
  // fitted.
  if (!Channel_HasSpeedCurve(channel) && Channel_SampleCount(channel) > 0 && first <= last) {
    // The fit writes here while main is its source, so a fit that answers false leaves main's keys
    // as they were.
    CurveBlock fitted;
    if (Curve_FitKeys(main, &fitted, first, last, tolerance, false)) {
      // The keys stand for the range now; frame keys outside it still hold.
      Curve_FrameTableRemoveRange(&fitted, first, last);
      // The frame table is trimmed before this copy, so main gets the new keys and the remaining
      // frame keys together. The rebuild has to follow, since it works on what main now holds.
      Curve_CopyFrom(main, &fitted);
      Channel_RebuildCurve(channel);
      DirtyChannels_Add(channel, 0);
    }
  }
  // Set even when nothing was fitted, so a channel without samples is not tried again from another
  // row.
  if (withMarks) SetMarks(channel, kCurveHandledMark);
}

// The answer is true when a row of a fitting kind was met, even if its channels were locked or had
// no samples.
bool ValueSheet_CurveFit(LayoutPane* pane, std::int32_t firstFrame, std::int32_t lastFrame, double tolerance) {
  LayoutFeedbackScope feedback(kStatusList, kFittingStatus);
  BusyCursorScope cursor(kSheetCursorTicks);
  SheetMarksScope marks(kCurveHandledMark | kCurveRecordedMark);
  SheetRectangle rect;
  if (!Sheet_SelectedRectangle(pane, &rect)) return false;
  // A reversed range is turned round here, whereas Element_CurveFitChannels fits nothing for one.
  if (firstFrame > lastFrame) std::swap(firstFrame, lastFrame);
  // One step per row, the last row ending the phase.
  feedback.StartPhase(kPhaseList, kFittingPhase, kUnitList, kChannelUnit, rect.r2 - rect.r1 + 1, kStatusTicks);
  bool handled = false;
  try {
    for (std::int32_t r = rect.r1; r <= rect.r2; ++r) {
      cursor.Animate();
      // Counted before the row is read, so unreadable rows advance the display too: rows 3 to 7
      // give 1 to 5, matching the total of 7 - 3 + 1.
      feedback.Progress(r - rect.r1 + 1);
      PollUserCancel();
      SheetRow row;
      if (!SheetRow_Read(pane, r, &row)) continue;
      // The |= calls ForRowChannels for each row read; a short-circuiting || after handled would
      // stop fitting at the first match.
      handled |= ForRowChannels(row, [&](Channel* c) { Channel_FitSamples(c, firstFrame, lastFrame, tolerance, true); });
    }
  } catch (const User_KeyCancelX&) {
    // A quiet end: what was fitted stays in the step.
  }
  return handled;
}

// Passes withMarks as false and opens no marks scope: each channel the walk visits is recorded by
// its own call.
void Element_CurveFitChannels(Element* element, std::int32_t firstFrame, std::int32_t lastFrame, double tolerance) {
  if (!element) return;
  LayoutFeedbackScope feedback(kStatusList, kFittingStatus);
  BusyCursorScope cursor(kElementCursorTicks);
  std::int32_t count = 0;
  // A first walk just counts, to give the phase its total. It includes channels the fit will
  // refuse, because the second walk advances for those as well.
  Sheet_ForElementChannels(element, [&](Channel*) { ++count; });
  feedback.StartPhase(kPhaseList, kFittingPhase, kUnitList, kChannelUnit, count, kStatusTicks);
  std::int32_t done = 0;
  try {
    Sheet_ForElementChannels(element, [&](Channel* c) {
      cursor.Animate();
      feedback.Progress(++done);
      PollUserCancel();
      if (firstFrame <= lastFrame) Channel_FitSamples(c, firstFrame, lastFrame, tolerance, false);
    });
  } catch (const User_KeyCancelX&) {
  }
}

// Goes through all rows of the pane and tests the cell marks, not the selected rectangle, so
// scattered cells work. The answer is true once a row has a selected cell, whether or not a key
// was there.
bool ValueSheet_DeleteSelectedKeys(LayoutPane* pane) {
  if (!pane) return false;
  SheetMarksScope marks(kCurveRecordedMark);
  UndoServices* undo = Undo::Get();
  bool any = false;
  for (std::int32_t r = 1; r <= std::int32_t(pane->rows.size()); ++r) {
    SheetRow row;
    if (!SheetRow_Read(pane, r, &row) || row.length <= 0 || !FrameMarks_Any(pane->frameMarks, row.cell)) continue;
    any = true;
    auto selected = [&](std::int32_t j) { return FrameMarks_Test(pane->frameMarks, row.cell, j); };
    // Records a curve before its first removal and flags it, so that an element row and a part row
    // over the same curve make one record. The removal still runs on each visit, because each row
    // has its own selected cells.
    auto clearFrames = [&](CurveBlock* curve, std::int32_t curveId) {
      if (!curve) return;
      if (!(curve->flags & kCurveRecordedMark)) {
        if (undo) undo->Undo_RecordChannelKeys(row.element, curveId);
        curve->flags |= kCurveRecordedMark;
      }
      if (!Curve_HasFrameTable(curve)) return;
      for (std::int32_t j = 1; j <= row.length; ++j)
        if (selected(j)) Curve_FrameTableRemove(curve, j);
    };
    if ((row.high == 1 || row.high == 5) && (SheetRow_IsChannelKind(row.kind) || row.kind == kRowElement)) {
      ForRowChannels(row, [&](Channel* c) {
        Sheet_ForComponentCurves(c, clearFrames);
        DirtyChannels_Add(c, 0);
      });
    } else if ((row.high == 2 || row.high == 6) && SheetRow_IsChannelKind(row.kind) && row.group) {
      // A part row clears its own component curve and leaves the channel's other components alone.
      clearFrames(Channel_FindComponentCurve(Element_GetChannels(row.element), row.id), row.id);
      DirtyChannels_Add(row.group, 0);
    } else if (row.high == 4 && row.kind == kRowKeyParameterA && row.group) {
      CurveBlock* keys = Channel_FindComponentCurve(Element_GetChannels(row.element), row.id);
      if (!keys || keys->count < 2) continue;
      // Columns are key numbers here, not frames. A row of 10 columns over 4 keys stops at 4.
      for (std::int32_t j = 1; j <= std::min(row.length, keys->count); ++j) {
        if (!selected(j)) continue;
        CurveKey* key = Curve_KeyAt(keys, j);
        if (!key) break;
        if (undo) undo->Undo_RecordKeyChange(row.element, row.id, 8, j);
        // The key itself stays; the selected cell just loses the lowest flag bit, and the segments
        // are rebuilt once after the last key.
        key->flags &= ~1u;
      }
      Curve_RebuildSegments(keys);
      DirtyChannels_Add(row.group, 0);
    }
  }
  return any;
}

bool ValueSheet_HasSelectedCells(LayoutPane* pane) {
  if (!pane || (pane->id != kPaneSheetA && pane->id != kPaneSheetB && pane->id != kPaneSheetC)) return false;
  for (std::int32_t r = 1; r <= std::int32_t(pane->rows.size()); ++r) {
    SheetRow row;
    if (SheetRow_Read(pane, r, &row) && row.length > 0 && FrameMarks_Any(pane->frameMarks, row.cell)) return true;
  }
  return false;
}

// Clearing works from the selection as it stands at that call, so marks set earlier go away only
// if the same cells are still selected.
void ValueSheet_MarkSelection(LayoutPane* pane, std::int32_t channelLevel, bool on) {
  SheetRectangle rect;
  if (!Sheet_SelectedRectangle(pane, &rect)) return;
  for (std::int32_t r = rect.r1; r <= rect.r2; ++r) {
    SheetRow row;
    if (!SheetRow_Read(pane, r, &row) || row.length <= 0) continue;
    // Columns 5 to 12 on a row of 8 become 5 to 8; on a row of 3 nothing is left and the row is
    // skipped.
    const std::int32_t c2 = std::min(rect.c2, row.length);
    if (c2 < rect.c1) continue;
    const bool sheetB = row.high == 4;
    auto mark = [&](Channel* channel) {
      if (channelLevel == 1) {
        channel->flags = on ? (channel->flags | ChannelMarkedBit) : (channel->flags & ~ChannelMarkedBit);
        return;
      }
      CurveBlock* curves[5];
      const int n = Channel_AllCurves(channel, curves);
      for (int i = 0; i < n; ++i) {
        if (curves[i]->count < 2) continue;
        std::int32_t number = 0;
        for (CurveKey* k = curves[i]->firstKey; k; k = NextKey(k)) {
          // On sheet B a column is a key's number, elsewhere its frame: a curve's second key, at
          // frame 12, matches column 2 there and column 12 on the others. The count must advance
          // for keys outside the range too.
          const std::int32_t at = sheetB ? ++number : Time_TimeToFrame(k->time);
          if (at < rect.c1 || at > c2) continue;
          k->flags = on ? (k->flags | KeyMarkedBit) : (k->flags & ~KeyMarkedBit);
        }
      }
    };
    if (row.kind == kRowElement && (row.high == 1 || row.high == 4)) {
      Sheet_ForElementChannels(row.element, mark);
    } else if ((row.high == 1 && SheetRow_IsChannelKind(row.kind)) || row.high == 2 || (row.high == 4 && row.id != 0)) {
      // A part row hands over its group as well, so keys on all the channel's listed curves are
      // marked at these columns, not just the component's.
      Sheet_ForValueChannels(row.group, mark);
    }
  }
}

namespace {

// Does nothing without a layout model, without a third pane, or when that pane shows something
// else.
void MarkThirdPane(std::int32_t level, bool on) {
  LayoutModel* model = Layout_Model();
  LayoutPane* pane = model ? model->grid.Pane(3) : nullptr;
  if (pane && (pane->id == kPaneSheetA || pane->id == kPaneSheetB)) ValueSheet_MarkSelection(pane, level, on);
}

}  // namespace

void Layout_MarkSelectedKeys(bool on) { MarkThirdPane(0, on); }
void Layout_MarkSelectedChannels(bool on) { MarkThirdPane(1, on); }
