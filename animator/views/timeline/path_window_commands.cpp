/*
 * Carries out the path window commands that other parts of the program ask for, by passing them to
 * the pop-ups, dialogs and channel functions. Commands that work on the channel rows fetch them
 * from the one path window, and those that are also given a curve view return false unless it is
 * that window's own. PathWindowCommands_Install puts the single object in the service's place or
 * empties it.
 */
#include "animator/views/timeline/path_window_commands.h"

#include "animator/channels/path_window_commands.h"
#include "animator/views/timeline/path_channels.h"
#include "animator/views/timeline/path_curve_edits.h"
#include "animator/views/timeline/path_dialogs.h"
#include "animator/views/timeline/path_envelopes.h"
#include "animator/views/timeline/path_popups.h"
#include "animator/views/timeline/path_window.h"
#include "framework/channel_tree.h"

namespace {

using Links = TreeNode<FWChannelNode>;

// The last top-level folder row of that name; none for an empty name.
FWChannelFolder* FolderNamed(PathChannelList& rows, const std::string& name) {
  if (name.empty()) return nullptr;
  // The loop goes on after a match, so of two top-level folders with equal names the later wins.
  // Folders inside folders are not searched.
  FWChannelFolder* found = nullptr;
  for (FWChannelNode* n : rows.TopLevel())
    if (auto* f = dynamic_cast<FWChannelFolder*>(n); f && name == f->GetText().CString()) found = f;
  return found;
}

class PathCommands : public PathWindowCommandServices {
 public:
  bool PathList_CommandMenu(FCurveView& view, FWPoint at) override {
    TWWindowPath* window = GetTWWindowPath();
    // The rows come from the window and the curves from the caller, so both must belong to the
    // same window or the edit would mix two curve sets.
    if (!window || &window->GetPathState() != &view) return false;
    return PathWindow_EditPopup(view, window->View()->Channels(), at);
  }
  bool PathChannels_AddDialog(std::uint32_t& options) override { return PathChannelDialog_Run(options); }
  bool PathWindow_AddElementChannels(FCurveView& view, Element* element, std::uint32_t options, bool replace,
                                     const std::string& folder) override {
    TWWindowPath* window = GetTWWindowPath();
    if (!window || &window->GetPathState() != &view) return false;
    PathChannelList& rows = window->View()->Channels();
    // Removing comes first, as the new rows belong to the same element. The folder is looked up
    // after it, so the pointer comes from the rows that remain.
    if (replace) PathState_RemoveElement(view, rows, element);
    return PathState_AddElementChannels(view, rows, element, options, false, FolderNamed(rows, folder));
  }
  bool PathWindow_AddChannel(Channel* channel, bool replace) override {
    TWWindowPath* window = GetTWWindowPath();
    // No view is passed in here, so the window's own is used, and the channel is added without a
    // folder.
    if (!window || !channel) return false;
    FCurveView& view = window->GetPathState();
    PathChannelList& rows = window->View()->Channels();
    if (replace) PathState_RemoveChannel(view, rows, channel);
    return PathState_AddChannel(view, rows, channel, false, nullptr);
  }
  bool PathCurves_ColorDialog(FCurveView& view) override { return PathColorDialog_Run(view); }
  bool PathView_OptionsMenu(FCurveView& view, FWPoint at) override { return PathWindow_DisplayPopup(view, at); }
  bool PathView_GridDialog(FCurveView& view) override { return PathGridDialog_Run(view); }
  bool PathKeys_Menu559(FCurveView& view, std::int32_t focus, FWPoint at) override {
    TWWindowPath* window = GetTWWindowPath();
    if (!window || &window->GetPathState() != &view) return false;
    return PathWindow_KeyPopup(view, window->View()->Channels(), focus, at);
  }
  void PathView_Menu556(FCurveView& view, FWPoint at) override {
    // The window is redrawn only when the pop-up returns true.
    if (PathWindow_ReferencePopup(view, at)) PathWindow_Refresh();
  }
  bool PathKeys_Menu557(FCurveView& view, std::int32_t focus, FWPoint at) override {
    TWWindowPath* window = GetTWWindowPath();
    if (!window || &window->GetPathState() != &view) return false;
    return PathWindow_CurvePopup(view, window->View()->Channels(), focus, at);
  }
  void PathWindow_Refresh() override {
    if (TWWindowPath* window = GetTWWindowPath()) window->View()->Invalidate();
  }
};

PathCommands gCommands;

}  // namespace

void PathWindowCommands_Install(bool on) { PathWindowCommands::Install(on ? &gCommands : nullptr); }
