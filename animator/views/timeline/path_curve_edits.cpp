/*
 * Runs the edits of whole curves and time ranges, from the Edit menu, the curve and reference
 * menus and single-key calls. Channel changes go through one helper that edits a copy, records
 * undo and only then replaces the channel's curve, so a refused edit leaves the channel alone.
 * Cut, copy, crop and bake fill the view's clip; the clipboard routines carry that clip to and
 * from the program clipboard by way of a scratch file. The reference curve is a separate copy that
 * a revert can return to. At the end, an installed service object lets the Edit menu reach the
 * open path window.
 */
#include "animator/views/timeline/path_curve_edits.h"

#include <exception>
#include <optional>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/curves/curve_block.h"
#include "animator/channels/curves/curve_edits.h"
#include "animator/channels/curves/curve_evaluate.h"
#include "animator/channels/curves/project_time.h"
#include "animator/channels/fcurve_edit.h"
#include "animator/dialogs/single_value_dialogs.h"
#include "animator/files/envelope_stream.h"
#include "animator/files/scratch_file.h"
#include "animator/layout/layout_undo_step.h"
#include "animator/scene/change_queue.h"
#include "animator/feedback/busy_cursor_services.h"
#include "animator/feedback/user_feedback_services.h"
#include "animator/shell/app_services.h"
#include "animator/views/timeline/layout_tool_strip.h"
#include "animator/views/timeline/path_channel_list.h"
#include "animator/views/timeline/path_channels.h"
#include "animator/views/timeline/path_dialogs.h"
#include "animator/views/timeline/path_popups.h"
#include "animator/views/timeline/path_window.h"
#include "base/counted_alloc.h"
#include "base/env_exception.h"
#include "base/files/fs_exceptions.h"
#include "base/files/strm_file_stream.h"
#include "base/fw_string.h"
#include "framework/channel_tree.h"
#include "framework/program_clipboard.h"

namespace {

constexpr std::int16_t kLockedChannel = 47, kClipNotPut = 256, kClipNotRead = 257;
constexpr std::int16_t kTitles = 25115, kBakeTitle = 29;
constexpr std::int16_t kPhases = 25109, kBakePhase = 6, kUnits = 25108, kFrameUnit = 4;
constexpr std::int32_t kCurveMenu = 557, kReferenceMenu = 556;
// The values are the item numbers that menu 557 answers, so they must follow the menu. A number
// without a name here reaches the default case of PathCurves_RunItem and does nothing.
enum CurveItem : std::int32_t {
  kItemRange = 1, kItemFitTime = 2, kItemFitValue = 3, kItemMoveToZero = 5, kItemReverse = 7, kItemFlip = 8,
  kItemCrop = 10, kItemBake = 11,
};
// The Clear item's texts of the Edit menu's label list.
constexpr std::int16_t kLabelClearKeys = 33, kLabelClear = 4;
// A clip larger than this is no clip of ours.
constexpr std::uint32_t kClipMaxBytes = 64u << 20;

// A file system failure carries its own reason text, which is preferred to the general what().
const char* ReasonOf(const std::exception& failure) {
  if (const auto* fs = dynamic_cast<const Atlas::FS_Exception*>(&failure)) return fs->Reason();
  return failure.what();
}

// The scratch file goes when a copy or paste is done with it, also after a failure.
struct ScratchUse {
  // Nothing may leave the destructor: it also runs while another exception unwinds, and a throw
  // from it would end the program.
  ~ScratchUse() {
    try {
      DeleteScratchFile();
    } catch (...) {
    }
  }
};

// Made on demand, because FCurveView_SelectSetEntry drops the clip when another channel becomes
// the edited one. The reference is good only until view.clipCurve is next reset or replaced.
CurveBlock& Clip(FCurveView& view) {
  if (!view.clipCurve) view.clipCurve = std::make_shared<CurveBlock>();
  return *view.clipCurve;
}

CurveBlock* Shown(const FCurveView& view) { return view.active ? Channel_EditCurve(view.active) : nullptr; }

// The edit applied to a copy of the channel's edit curve; when it answers
// true the channel is recorded for undo and takes the copy.
template <class Edit>
bool EditChannel(Channel* c, Edit edit) {
  CurveBlock* curve = c ? Channel_EditCurve(c) : nullptr;
  if (!curve) return false;
  // The edit works on this copy, so one that gives up halfway leaves the channel's own curve as it
  // was and no undo record behind.
  CurveBlock work;
  try {
    Curve_CopyFrom(&work, curve);
  } catch (const Atlas::AllocException&) {
    return false;
  }
  if (!edit(&work)) return false;
  LayoutUndoStep step;
  // Recorded while the channel still holds its old keys; after the move below there would be
  // nothing to go back to. The new keys are moved into the same block, so the channel's pointer to
  // its curve stays good.
  PathChannel_RecordCurveForUndo(c);
  *curve = std::move(work);
  PathChannel_Settle(c);
  Element_PostChange(42);
  return true;
}

// Speed curves have no range edits here, and equal edges, such as 2.0 to 2.0, count as no
// selection.
bool RangeEditable(const FCurveView& view) {
  const CurveBlock* shown = Shown(view);
  return shown && shown->type != CurveSpeed && view.timeFrom != view.timeTo;
}

// The keys are deleted last, once the clip is on the clipboard. If any earlier step fails, the
// curve is unchanged and no keys are lost.
bool Cut(FCurveView& view) {
  if (!RangeEditable(view) || !PathWindow_EditableOrSaysSo(view)) return false;
  CurveBlock* shown = Shown(view);
  if (!FCurve_CopySelection(shown, view.timeFrom, view.timeTo, true, &Clip(view))) return false;
  if (!FCurveView_CopyToClipboard(view)) return false;
  return EditChannel(view.active, [&](CurveBlock* w) { return FCurve_DeleteSelection(w, view.timeFrom, view.timeTo, 1); });
}

// The lock is tested before the clipboard is read, so a locked channel gets its note and the
// view's clip is not replaced for nothing.
bool Paste(FCurveView& view) {
  if (!PathWindow_EditableOrSaysSo(view) || !FCurveView_PasteFromClipboard(view)) return false;
  return EditChannel(view.active, [&](CurveBlock* w) { return FCurve_Paste(w, Clip(view), view.timeFrom, view.timeTo); });
}

// The channel rows that are selected or inside a selected folder.
std::vector<FWChannelItem*> SelectedItems(PathChannelList& rows) {
  std::vector<FWChannelItem*> selected;
  for (FWChannelItem* item : rows.Items()) {
    bool on = item->IsSelected();
    // The climb stops at the first selected ancestor, so selecting an outer folder covers rows at
    // any depth below it.
    for (FWChannelNode* up = item->GetParent(); up && !on; up = up->GetParent()) on = up->IsSelected();
    if (on) selected.push_back(item);
  }
  return selected;
}

// The selected rows' entries go with their rows.
bool RemoveSelectedRows(FCurveView& view, PathChannelList& rows) {
  // Channels are gathered before anything goes, so no row pointer is used after the first removal.
  // If one channel stands in two selected rows, the first call removes both and the second answers
  // false, which leaves the result true.
  std::vector<Channel*> gone;
  for (FWChannelItem* item : SelectedItems(rows))
    if (Channel* c = CurveSet_Channel(view.curveSet, item->GetId())) gone.push_back(c);
  bool removed = false;
  for (Channel* c : gone) removed = PathState_RemoveChannel(view, rows, c) || removed;
  return removed;
}

// One undo step spans the loop, so the targets are undone together. The edit is a plain function
// pointer: a lambda passed here cannot capture and gets what it needs from the view.
bool ForTargets(FCurveView& view, PathChannelList& rows, std::int32_t focus, bool (*edit)(CurveBlock*, const FCurveView&)) {
  bool changed = false;
  LayoutUndoStep step;
  for (Channel* c : PathKeys_EditableTargets(view, rows, focus))
    changed = EditChannel(c, [&](CurveBlock* w) { return edit(w, view); }) || changed;
  return changed;
}

bool Bake(FCurveView& view) {
  double tolerance = 1;
  FWDynamicString title;
  title.SetFromStringList(kTitles, kBakeTitle);
  // Leaving the dialog without an answer ends the command before any progress or undo is begun.
  if (!AskForFloat(title, 0, 1e100, tolerance)) return false;
  // The selection's ends become the frames that contain them, while the paste further down still
  // uses the exact times.
  const std::int32_t first = Time_FrameContaining(view.timeFrom), last = Time_FrameContaining(view.timeTo);
  // A frame at a time on the progress line; the cancel keys end the bake
  // with the channel as it was.
  BusyCursorScope busy(120);
  UserFeedbackServices* feedback = UserFeedback::Get();
  if (feedback) {
    FWDynamicString phase, unit;
    phase.SetFromStringList(kPhases, kBakePhase);
    unit.SetFromStringList(kUnits, kFrameUnit);
    feedback->User_PushProgressPhase(phase, unit, first, last, 120);
  }
  const FCurveBakeProgress progress = [&](std::int32_t frame) {
    if (feedback) feedback->User_SetProgress(frame);
    // The cancel exception is turned into false here. If it escaped, the phase pushed above would
    // not be popped.
    try {
      PollUserCancel();
    } catch (const User_KeyCancelX&) {
      return false;
    }
    return true;
  };
  const bool baked = EditChannel(view.active, [&](CurveBlock* w) {
    // The baked keys are built in the view's clip, so a bake replaces what the clip held; the
    // program clipboard is not touched.
    CurveBlock& clip = Clip(view);
    if (!FCurve_BakeAndReduce(w, &clip, first, last, tolerance, progress)) return false;
    // The paste puts a clip in from its time 0, as copies make them.
    Curve_OffsetTimes(&clip, KeyAll, -clip.startTime);
    // Range and segments are worked out again from the shifted keys before the paste reads them. A
    // clip from 2.0 to 5.0 is moved by -2.0 and then runs from 0 to 3.0.
    Curve_UpdateTimeRange(&clip);
    Curve_RebuildSegments(&clip);
    return FCurve_Paste(w, clip, view.timeFrom, view.timeTo);
  });
  if (feedback) feedback->User_PopProgressPhase();
  return baked;
}

}  // namespace

bool FCurveView_CopyToClipboard(FCurveView& view) {
  // Held outside the try block, so the scratch file is already gone when the bytes reach the
  // clipboard.
  std::optional<std::vector<std::uint8_t>> bytes;
  try {
    Atlas::FS_Locator scratch;
    if (!EnsureScratchFile(&scratch)) {
      PathWindow_Note(kClipNotPut, "the scratch file could not be made");
      return false;
    }
    ScratchUse use;
    {
      // The inner block ends the stream before the file is read back, so that the read sees the
      // finished file.
      Atlas::Strm_FileStream stream(scratch, Atlas::kStrmWrite);
      EnvelopeStream_Write(stream, &Clip(view));
      stream.Flush();
    }
    bytes = ReadScratchFile();
  } catch (const std::exception& failure) {
    PathWindow_Note(kClipNotPut, ReasonOf(failure));
    return false;
  }
  // An empty result is refused before the clipboard is written, which keeps its earlier contents.
  if (!bytes || bytes->empty()) {
    PathWindow_Note(kClipNotPut, "the scratch file could not be read");
    return false;
  }
  PutClipboardData(kKeyPointsClipType, bytes->data(), std::uint32_t(bytes->size()));
  return true;
}

bool FCurveView_PasteFromClipboard(FCurveView& view) {
  if (!ClipboardHasType(kKeyPointsClipType)) return false;
  const std::uint32_t size = ClipboardDataSize(kKeyPointsClipType);
  // The size is tested before the data is fetched and copied. The limit is 64 << 20, or 67108864
  // bytes; a clip of just that size still passes.
  if (size == 0 || size > kClipMaxBytes) {
    PathWindow_Note(kClipNotRead, "the clipboard holds no key points of this program");
    return false;
  }
  const ClipboardSnapshot data = ClipboardData(kKeyPointsClipType);
  // Read into a block of its own, so a failure at any later step leaves the view's clip as it was.
  CurveBlock loaded;
  try {
    Atlas::FS_Locator scratch;
    if (!WriteScratchFile(std::vector<std::uint8_t>(data.bytes.get(), data.bytes.get() + data.length), &scratch)) {
      PathWindow_Note(kClipNotRead, "the scratch file is in use");
      return false;
    }
    ScratchUse use;
    // Declared after the scratch guard and so destroyed before it: the file is closed by the time
    // it is deleted.
    Atlas::Strm_FileStream stream(scratch, Atlas::kStrmRead);
    if (!EnvelopeStream_Read(stream, &loaded)) {
      PathWindow_Note(kClipNotRead, "they hold no curve");
      return false;
    }
  } catch (const std::exception& failure) {
    PathWindow_Note(kClipNotRead, ReasonOf(failure));
    return false;
  }
  // The clip takes on the unit of the curve it is meant for. The key values are not converted
  // here.
  if (CurveBlock* shown = Shown(view)) loaded.unit = shown->unit;
  Clip(view) = std::move(loaded);
  return true;
}

// Answers whether the command makes sense, not whether it will succeed. A locked channel and the
// clipboard's contents are looked at only when the command runs, which is when the user can be
// told.
bool PathState_CanEditCommand(FCurveView& view, PathChannelList& rows, PathEditMode mode) {
  switch (mode) {
    case PathEditMode::kCut:
    case PathEditMode::kCopy: return RangeEditable(view);
    case PathEditMode::kPaste: return Shown(view) && Shown(view)->type != CurveSpeed;
    case PathEditMode::kDelete:
      // The focus decides what Delete means: rows in the list, keys in the curves, and nothing
      // anywhere else.
      if (view.focus == kCurveFocusList) return !SelectedItems(rows).empty();
      return view.focus == kCurveFocusCurves && RangeEditable(view);
  }
  return false;
}

bool PathState_EditCommand(FCurveView& view, PathChannelList& rows, PathEditMode mode) {
  switch (mode) {
    case PathEditMode::kCut: return Cut(view);
    case PathEditMode::kCopy:
      return RangeEditable(view) &&
             FCurve_CopySelection(Shown(view), view.timeFrom, view.timeTo, true, &Clip(view)) &&
             FCurveView_CopyToClipboard(view);
    case PathEditMode::kPaste: return Paste(view);
    case PathEditMode::kDelete:
      if (view.focus == kCurveFocusList) return RemoveSelectedRows(view, rows);
      if (view.focus != kCurveFocusCurves || !RangeEditable(view) || !PathWindow_EditableOrSaysSo(view)) return false;
      return EditChannel(view.active, [&](CurveBlock* w) {
        const bool done = FCurve_DeleteSelection(w, view.timeFrom, view.timeTo, 2);
        // A clear also empties the view's clip, but only after keys were really deleted. The
        // program clipboard keeps its data.
        if (done) Curve_FreeKeys(&Clip(view));
        return done;
      });
  }
  return false;
}

// The fits, move to zero, reverse and flip run over the targets that the focus gives. Crop and
// bake work on the edited channel whatever the focus, so they test its lock themselves. The range
// item changes only the selection and needs no undo step.
bool PathCurves_RunItem(FCurveView& view, PathChannelList& rows, std::int32_t focus, std::int32_t item) {
  switch (item) {
    case kItemRange: return PathRangeDialog_Run(view);
    case kItemFitTime:
      return ForTargets(view, rows, focus, [](CurveBlock* w, const FCurveView& v) {
        return FCurve_FitTime(w, v.timeFrom, v.timeTo);
      });
    case kItemFitValue:
      return ForTargets(view, rows, focus, [](CurveBlock* w, const FCurveView& v) {
        return FCurve_FitValue(w, v.valueFrom, v.valueTo);
      });
    case kItemMoveToZero:
      return ForTargets(view, rows, focus, [](CurveBlock* w, const FCurveView&) { return FCurve_MoveToZero(w); });
    case kItemReverse:
      return ForTargets(view, rows, focus, [](CurveBlock* w, const FCurveView&) { return FCurve_Reverse(w, nullptr); });
    case kItemFlip:
      return ForTargets(view, rows, focus, [](CurveBlock* w, const FCurveView&) { return FCurve_Flip(w, nullptr); });
    case kItemCrop:
      if (!PathWindow_EditableOrSaysSo(view)) return false;
      return EditChannel(view.active, [&](CurveBlock* w) {
        CurveBlock& clip = Clip(view);
        // The kept range goes out to the clip and comes back over the whole working copy, which
        // drops the keys outside it. The view's clip is left holding the cropped curve.
        if (!FCurve_CopySelection(w, view.timeFrom, view.timeTo, false, &clip)) return false;
        Curve_CopyFrom(w, &clip);
        return true;
      });
    case kItemBake: return PathWindow_EditableOrSaysSo(view) && Bake(view);
    default: return false;
  }
}

bool PathWindow_EditableOrSaysSo(const FCurveView& view) {
  if (!view.active) return false;
  if (Channel_IsEditable(view.active)) return true;
  PathWindow_Note(kLockedChannel);
  return false;
}

std::int32_t FCurveView_InsertKeyAt(FCurveView& view, std::int32_t hit, std::int32_t key, double time) {
  const CurveBlock* shown = Shown(view);
  if (!shown || shown->type == CurveSpeed || !PathWindow_EditableOrSaysSo(view)) return 0;
  std::int32_t position = 0;
  // The position found inside the edit also decides whether the copy is taken. It stays 0 when the
  // curve could not be copied and the edit never ran.
  EditChannel(view.active, [&](CurveBlock* w) { return (position = FCurve_InsertKeyAt(w, hit, key, time)) > 0; });
  return position;
}

bool FCurveView_DeleteKey(FCurveView& view, std::int32_t hit, std::int32_t key) {
  const CurveBlock* shown = Shown(view);
  if (!shown || shown->type == CurveSpeed || !PathWindow_EditableOrSaysSo(view)) return false;
  return EditChannel(view.active, [&](CurveBlock* w) { return FCurve_DeleteKey(w, hit, key); });
}

bool FCurveView_SetReference(FCurveView& view) {
  CurveBlock* shown = Shown(view);
  if (!shown) {
    // Without an edited curve the old reference goes too, so it cannot be put on a channel chosen
    // later.
    view.reference.reset();
    return false;
  }
  auto copy = std::make_shared<CurveBlock>();
  try {
    Curve_CopyFrom(copy.get(), shown);
  } catch (const Atlas::AllocException&) {
    // When memory runs out the previous reference stays, since the new copy is not yet in the
    // view.
    return false;
  }
  view.reference = std::move(copy);
  return true;
}

// Both curves must be free of constant speed, as a reference can be taken from a speed curve too.
// The keys are copied rather than moved, so the reference serves for further reverts.
bool FCurveView_RevertToReference(FCurveView& view) {
  const CurveBlock* shown = Shown(view);
  if (!shown || !view.reference || shown->type == CurveSpeed || view.reference->type == CurveSpeed) return false;
  return EditChannel(view.active, [&](CurveBlock* w) {
    Curve_CopyFrom(w, view.reference.get());
    return true;
  });
}

bool PathWindow_ReferencePopup(FCurveView& view, FWPoint at) {
  const std::int32_t item = LayoutPopup_Show(kReferenceMenu, 0, at);
  if (item == 1) FCurveView_SetReference(view);
  else if (item == 2) FCurveView_RevertToReference(view);
  return item == 1 || item == 2;
}

bool PathWindow_CurvePopup(FCurveView& view, PathChannelList& rows, std::int32_t focus, FWPoint at) {
  const std::int32_t item = LayoutPopup_Show(kCurveMenu, 0, at);
  return item > 0 && PathCurves_RunItem(view, rows, focus, item);
}

namespace {

// The window is looked up on each call and not kept, so a command that comes while no path window
// is open simply does nothing.
class PathEdit : public PathWindowEditServices {
 public:
  bool PathEdit_Can(PathEditMode mode) override {
    TWWindowPath* window = GetTWWindowPath();
    return window && PathState_CanEditCommand(window->GetPathState(), window->View()->Channels(), mode);
  }
  void PathEdit_Run(PathEditMode mode) override {
    TWWindowPath* window = GetTWWindowPath();
    if (!window || !PathState_EditCommand(window->GetPathState(), window->View()->Channels(), mode)) return;
    window->Redraw();
  }
  std::int16_t PathEdit_DeleteLabel() override {
    TWWindowPath* window = GetTWWindowPath();
    // The && binds tighter than the ?:, so having no window gives the plain Clear label as well.
    return window && window->GetPathState().focus == kCurveFocusCurves ? kLabelClearKeys : kLabelClear;
  }
};

PathEdit gEdit;

}  // namespace

// The installed object is a static one that lasts as long as the program; installing null takes
// the service away without destroying it.
void PathWindowEdit_Install(bool on) { PathWindowEdit::Install(on ? &gEdit : nullptr); }
