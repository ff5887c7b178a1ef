/*
 * Runs the dialog that edits the tracking options. Fill copies the options into the controls, and
 * Read brings them back through ReadSize, which settles each size before anything is stored. Read
 * serves twice: in AcceptOK it fills a scratch copy and its result is the answer to the OK button,
 * and in AskTrackerOptions it fills the caller's options.
 */
#include "animator/palettes/tracker_options.h"

#include "animator/shell/dialog_helpers.h"
#include "base/fw_string.h"
#include "framework/controls/check_box.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/popup.h"

namespace {

// These ids must match the controls of the layout kTrackerOptionsLayout.
constexpr std::int32_t kPatternField = 6, kSmoothPopup = 8, kHorizontalBox = 9, kVerticalBox = 10,
                       kLoupeSizeField = 12, kLoupeSourceField = 13;
constexpr std::int16_t kPromptList = 25105, kPatternPrompt = 14, kLoupeSizePrompt = 15, kLoupeSourcePrompt = 16;
constexpr std::int32_t kWholeNumber = 3;

void SetNumber(FWWindow* dialog, std::int32_t id, std::int32_t value) {
  FWSetEditTextFloat(dialog, id, value, nullptr);
}

// The typed number when it lies in its range; one outside is offered back
// through the range alert, whose answer it takes (false on cancel).
bool ReadSize(FWWindow* dialog, std::int32_t id, std::int16_t prompt, std::int32_t maximum, std::int32_t preset,
              std::int32_t& value) {
  FWDynamicString name;
  name.SetFromStringList(kPromptList, prompt);
  // Starts outside the range, so a read that leaves it untouched goes on to the alert.
  std::int32_t typed = 0;
  Dialog_GetIntField(dialog, id, kWholeNumber, typed, nullptr);
  // In the pattern field 255 is taken as typed, while 300 goes to the alert.
  if (typed >= 1 && typed <= maximum) {
    value = typed;
    return true;
  }
  // The ranged reader asks only for a value that differs from the one it
  // holds: start it from one the field cannot hold.
  std::int32_t checked = -1;
  Dialog_GetRangedIntField(dialog, id, kWholeNumber, checked, 1, maximum, preset, name, nullptr);
  // A -1 still in place here means no number was accepted, which fails the read.
  if (checked < 1 || checked > maximum) return false;
  value = checked;
  return true;
}

}  // namespace

TWTrackerInfo::TWTrackerInfo() : DFWModalBase(kTrackerOptionsLayout) {
  SetTitle(FWDynamicString("Tracking Options"), true);
}

void TWTrackerInfo::Fill(const TrackerOptions& o) {
  SetNumber(this, kPatternField, o.patternSize);
  FWSetPopupValue(this, kSmoothPopup, o.smoothKind, nullptr);
  FWSetCheckBoxValue(this, kHorizontalBox, o.smoothHorizontal, nullptr);
  FWSetCheckBoxValue(this, kVerticalBox, o.smoothVertical, nullptr);
  SetNumber(this, kLoupeSizeField, o.loupeSize);
  SetNumber(this, kLoupeSourceField, o.loupeSource);
}

bool TWTrackerInfo::Read(TrackerOptions& o) {
  // Works on a copy, so a refused size leaves o untouched, and loupeOnDrag, which has no control
  // here, keeps its value. The sizes are read in turn, and the first refusal stops the rest.
  TrackerOptions read = o;
  if (!ReadSize(this, kPatternField, kPatternPrompt, kTrackerPatternMaximum, 15, read.patternSize)) return false;
  if (!ReadSize(this, kLoupeSizeField, kLoupeSizePrompt, kTrackerLoupeMaximum, 63, read.loupeSize)) return false;
  if (!ReadSize(this, kLoupeSourceField, kLoupeSourcePrompt, kTrackerPatternMaximum, 15, read.loupeSource))
    return false;
  // A popup value other than 1 counts as five points.
  read.smoothKind = FWGetPopupValue(this, kSmoothPopup) == 1 ? 1 : 0;
  read.smoothHorizontal = FWGetCheckBoxValue(this, kHorizontalBox);
  read.smoothVertical = FWGetCheckBoxValue(this, kVerticalBox);
  o = read;
  return true;
}

bool TWTrackerInfo::AcceptOK(FWView*) {
  // Only the verdict is wanted here; the values are dropped and read again in AskTrackerOptions.
  TrackerOptions scratch;
  return Read(scratch);
}

bool AskTrackerOptions(TrackerOptions& options) {
  return RunModalAsk<TWTrackerInfo>([&](TWTrackerInfo& d) { d.Fill(options); },
                                    [&](TWTrackerInfo& d) { d.Read(options); });
}
