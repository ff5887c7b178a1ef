#pragma once
// The tracker display's tracking options and the dialog that edits them.
// Sizes are checked against their ranges when the dialog is confirmed: a
// pattern or loupe source of 0 would leave tracking and the loupe nothing
// to divide by.
#include <cstdint>

#include "animator/dialogs/modal_ask.h"

struct TrackerOptions {
  std::int32_t patternSize = 15;  // for tracks whose own size is 0
  std::int32_t smoothKind = 0;    // 0 five points, 1 seven
  bool smoothHorizontal = false;
  bool smoothVertical = true;
  bool loupeOnDrag = false;
  std::int32_t loupeSize = 63;    // window pixels
  std::int32_t loupeSource = 15;  // image pixels
};

constexpr std::int32_t kTrackerOptionsLayout = 7001;
constexpr std::int32_t kTrackerPatternMaximum = 255, kTrackerLoupeMaximum = 1024;

// A size made odd for the tracking job: an even one is raised by 1.
inline std::int32_t TrackerOddPatternSize(std::int32_t size) { return (size & 1) ? size : size + 1; }

class TWTrackerInfo : public DFWModalBase {
 public:
  TWTrackerInfo();
  void Fill(const TrackerOptions& options);
  // The fields as they stand; true when every size lies in its range (a
  // size outside asks through the range alert first).
  bool Read(TrackerOptions& options);

 protected:
  bool AcceptOK(FWView* button) override;
};

// Runs the dialog on the options; they change only on OK.
bool AskTrackerOptions(TrackerOptions& options);
