#pragma once
// The path window's small modal dialogs: its channel options, the graph's
// colours, its grid and snap steps and its selections.  Each loads a copy of
// what it edits, and OK copies the controls back; Cancel leaves everything.
// The runners answer true for OK; a dialog that cannot be made answers
// false and changes nothing.
#include <cstdint>

#include "animator/channels/fcurve_view.h"
#include "framework/dialogs.h"

constexpr std::int32_t kPathColorDialogId = 378, kPathGridDialogId = 379, kPathRangeDialogId = 382,
                       kPathChannelDialogId = 383;

bool PathChannelDialog_Run(std::uint32_t& options);
bool PathColorDialog_Run(FCurveView& view);
bool PathGridDialog_Run(FCurveView& view);
bool PathRangeDialog_Run(FCurveView& view);

// The grid and snap members of the view the grid dialog edits.
struct PathGridSettings {
  double timeGridStep = 0, valueGridStep = 0;
  double timeGridMinPixels = 0, valueGridMinPixels = 0;
  double timeSnapStep = 0, valueSnapStep = 0;
  bool snap = false;
  std::int32_t rulerDivisions = 1, rulerTickStyle = 1;
};
PathGridSettings PathGrid_Of(const FCurveView& view);
void PathGrid_Store(FCurveView& view, const PathGridSettings& grid);

// The dialogs, for their runners and tests: Open makes the window from its
// layout and shows the copy; Accept reads the controls into the copy.
class DFWModalPathChannel : public FWModalDialog {
 public:
  explicit DFWModalPathChannel(std::uint32_t options) : options(options) {}
  bool Open();
  void Accept();
  std::uint32_t options;
};

class DFWModalPathEditColor : public FWModalDialog {
 public:
  DFWModalPathEditColor();
  bool Open(const FCurveView& view);
  void Accept();
  FWColor colours[kCurveColourCount];
};

// Steps and divisions stay positive: a field giving 0 or less keeps the
// value it had and shows it again.
class DFWModalPathEditGrid : public FWModalDialog {
 public:
  explicit DFWModalPathEditGrid(const PathGridSettings& grid) : grid(grid) {}
  bool Open();
  void Accept();
  PathGridSettings grid;
};

// Ends given the wrong way round are exchanged.
class DFWModalPathEditRange : public FWModalDialog {
 public:
  explicit DFWModalPathEditRange(const FCurveView& view);
  bool Open();
  void Accept();
  double timeFrom, timeTo, valueFrom, valueTo;
};
