/*
 * Saves and restores the path window's state with the project. Reading takes two steps:
 * ReadPathState replaces the rows and curve state, and FinishPathStateRead later binds the entries
 * to their channels, lays the window out and asks for a redraw. The pending_ flag links the two,
 * and without a window neither does anything.
 */
#include "animator/views/timeline/path_window_state.h"

#include <vector>

#include "animator/files/path_editor_chunks.h"
#include "animator/views/timeline/path_channel_list.h"
#include "animator/views/timeline/path_channels.h"
#include "animator/views/timeline/path_window.h"
#include "framework/channel_tree.h"

namespace {

class PathWindowState : public PathEditorStateServices {
 public:
  bool PathWindowOpen() override { return GetTWWindowPath() != nullptr; }
  void WritePathState(Atlas::Strm_Stream& s) override {
    TWWindowPath* window = GetTWWindowPath();
    if (!window) return;
    const FCurveView& state = window->GetPathState();
    const std::vector<FWChannelNode*> top = window->View()->Channels().TopLevel();
    WritePathEditorState(s, state, top.empty() ? nullptr : top.front(), std::int16_t(state.splitter),
                         std::int16_t(state.focus));
  }
  void ReadPathState(Atlas::Strm_Stream& s, std::uint32_t size) override {
    TWWindowPath* window = GetTWWindowPath();
    if (!window) return;
    FCurveView& state = window->GetPathState();
    PathChannelList& rows = window->View()->Channels();
    FCurveView_SelectSetEntry(state, 0);
    rows.Clear();
    FWChannelNode* first = nullptr;
    // Both start from the present values, so a value the reader does not set stays as it was.
    std::int16_t splitter = std::int16_t(state.splitter), focus = std::int16_t(state.focus);
    // Zero means success. Only then are the rows adopted, and a splitter of 0 or less or an
    // unknown focus is ignored.
    if (ReadPathEditorState(s, size, state, &rows, &first, &splitter, &focus) == 0) {
      rows.Adopt(first);
      if (splitter > 0) state.splitter = splitter;
      if (focus == kCurveFocusList || focus == kCurveFocusCurves) state.focus = focus;
    }
    // Set after a failed read too, because the old rows are already cleared and the window must
    // still be updated.
    pending_ = true;
  }
  void FinishPathStateRead() override {
    TWWindowPath* window = GetTWWindowPath();
    if (!pending_ || !window) return;
    pending_ = false;
    PathState_RebindEntries(window->GetPathState(), window->View()->Channels());
    window->LayoutControls();
    window->Redraw();
  }

 private:
  bool pending_ = false;
};

PathWindowState gState;

}  // namespace

void PathWindowState_Install(bool on) { PathEditorStateOwner::Install(on ? &gState : nullptr); }
