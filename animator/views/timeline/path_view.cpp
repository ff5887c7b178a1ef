/*
 * Lays out, draws and operates the path window: a button strip, a channel list, a splitter bar and
 * a curve area, working on one shared FCurveView state. Relayout derives the state's rectangles
 * from the frame and the splitter position, and drawing, hit testing and dragging then read them.
 * A press is sorted by area first, then by held keys and the current tool, into a scroll, a zoom,
 * a ruler action or a curve edit. Curve drags run through a pointer object that supplies the
 * mouse, repaints and records undo; ruler drags change the project time or a marker inside their
 * own undo step.
 */
#include "animator/views/timeline/path_view.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <utility>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/curve_block.h"
#include "animator/channels/fcurve_track.h"
#include "animator/channels/curves/project_time.h"
#include "animator/channels/path_window_commands.h"
#include "animator/dialogs/ask_for_name_services.h"
#include "animator/feedback/user_feedback_services.h"
#include "animator/layout/layout_markers.h"
#include "animator/layout/layout_model.h"
#include "animator/layout/layout_ruler.h"
#include "animator/layout/layout_time_drag.h"
#include "animator/layout/layout_undo_step.h"
#include "animator/palettes/timing_palette.h"
#include "animator/palettes/tools_palette_command_services.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_removal.h"
#include "animator/scene/layout_filter.h"
#include "animator/scene/project_time_ops.h"
#include "animator/scene/selection.h"
#include "animator/scene/undo_records.h"
#include "animator/shell/tool_cursor_services.h"
#include "animator/shell/tool_modes.h"
#include "animator/views/time_drag_services.h"
#include "animator/views/timeline/layout_tool_strip.h"
#include "animator/views/timeline/path_channels.h"
#include "animator/views/timeline/path_curve_edits.h"
#include "animator/views/timeline/path_popups.h"
#include "animator/views/timeline/path_window.h"
#include "animator/views/view_mouse_tracking.h"
#include "base/counted_alloc.h"
#include "base/fw_string.h"
#include "framework/draw/disk_image.h"
#include "framework/draw/image_buffer.h"
#include "framework/controls/outline_view.h"
#include "framework/draw_context.h"
#include "framework/event.h"
#include "framework/platform_utilities.h"
#include "framework/window.h"
#include "framework/window_system.h"

namespace {

constexpr std::int16_t kPathHelpList = 25604;
constexpr std::int16_t kFolderNameList = 30010;
constexpr std::int16_t kPathQuestionList = 25103;
constexpr std::int32_t kZoomTool = 110, kHandTool = 150;
constexpr int kMinimumSide = 100;

std::int32_t Tool() { return App_ToolState().current; }
// Without a tool cursor service the answer is 0, which PathView_CursorFor treats like no axis and
// passes on to its later cases.
std::int32_t Axis() { return ToolCursor::Get() ? ToolCursor::Get()->AxisConstraint() : 0; }

// The press test, RulerHit and DrawTimeLine all measure with this height, so what is drawn and
// what can be hit stay together.
constexpr int kRulerHeight = 20;
constexpr FWColor kFocusColour = FWColor::RGB(90, 110, 200);
// Toggle n's bit of the display flags.
constexpr std::int32_t kToggleBits[9] = {0, 1, 8, 3, 4, 2, 7, 5, 6};

// The live update of a time drag: begun once, ended on every path.
class ScrubScope {
 public:
  // A null service is allowed: each method tests for it and then does nothing.
  explicit ScrubScope(TimeDragServices* drag) : drag_(drag) {
    if (drag_) drag_->ScrubBegin();
  }
  ~ScrubScope() {
    if (drag_) drag_->ScrubEnd();
  }
  // A copy would call ScrubEnd a second time from its own destructor.
  ScrubScope(const ScrubScope&) = delete;
  ScrubScope& operator=(const ScrubScope&) = delete;
  void Step() {
    if (drag_) drag_->ScrubStep();
  }
  void Finish() {
    if (drag_) drag_->ScrubFinish();
  }

 private:
  TimeDragServices* drag_;
};

void PostTimeChanged() {
  Element_PostChange(23, nullptr, 0x4fffff0);
  Element_PostChange(39, nullptr, 0x7fffffff);
  Element_PostChange(50, nullptr, 0x7ffff000);
}

}  // namespace

// The bits do not follow the toggles' order: toggle 3 answers bit 8 and toggle 9 bit 6. The -1 for
// other numbers must not reach a shift, so callers limit the number to 1-9 first.
std::int32_t PathView_ToggleBit(std::int32_t toggle) {
  return toggle >= 1 && toggle <= 9 ? kToggleBits[toggle - 1] : -1;
}

// The columns where x is a multiple of 16 and the gap between the two groups answer 0, as does the
// strip's top row. With x = 40 the result is 1 + 2 = button 3; with x = 200 it is 11 + 24 / 16 =
// button 12.
std::int32_t PathView_StripButtonAt(const FWRect& r, FWPoint point) {
  if (point.v <= r.top || point.v >= r.top + 16) return 0;
  const int x = point.h - r.left;
  if (x > 0 && x < 160 && x % 16 != 0) return 1 + x / 16;
  if (x > 176 && x < 176 + 9 * 16 && (x - 176) % 16 != 0) return 11 + (x - 176) / 16;
  return 0;
}

// The splitter position counts from the frame's left edge. For a frame from 0 to 400 and a
// splitter at 100, the list spans 4 to 100, the splitter bar 100 to 106 and the curves 106 to 396.
PathViewLayout PathView_Layout(const FWRect& r, std::int32_t splitter) {
  PathViewLayout l;
  l.strip = FWRect(r.left, r.top, r.right, r.top + 16);
  const int listRight = r.left + splitter;
  l.list = FWRect(r.left + 4, r.top + 20, listRight, r.bottom - 4);
  l.curves = FWRect(listRight + 6, r.top + 21, r.right - 4, r.bottom - 4);
  l.splitter = FWRect(listRight, r.top + 16, listRight + 6, r.bottom);
  return l;
}

std::int32_t PathView_ClampSplitter(const FWRect& r, std::int32_t position) {
  // The list's right edge at least left + 100; the curve area's left edge
  // (6 units after it) at most right - 100.
  const std::int32_t highest = std::max(kMinimumSide, r.Width() - kMinimumSide - 6);
  return std::clamp(position, kMinimumSide, highest);
}

// The tests stand in order of precedence: splitter, outside the curves, held space, held alt,
// tool, and last the edit mode. Space together with alt therefore gives 3003, and the axis counts
// only when neither the zoom nor the hand tool is chosen.
std::int32_t PathView_CursorFor(const PathViewLayout& layout, FWPoint point, bool space, bool alt, bool shift,
                                std::int32_t tool, std::int32_t editMode, std::int32_t axis) {
  if (layout.splitter.Contains(point)) return 3006;
  if (!layout.curves.Contains(point)) return 1;
  if (space) return 3003;
  if (alt) return 3002;
  if (tool == kZoomTool) return shift ? 3001 : 3000;
  if (tool == kHandTool) return 3003;
  if (editMode == kPathEditKeys) {
    switch (axis) {
      case 1: return 3014;
      case 2: return 3013;
      case 3: return 3015;
      default: break;
    }
  }
  if (editMode == kPathEditTool2) return 3054;
  if (editMode == kPathEditTool3) return 3055;
  return 1;
}

// Button 4 gives item 2 and button 2 gives item 3, while toggle buttons keep their own number. A
// miss stays 0, which GetHelp reports as no help.
std::int32_t PathView_HelpItem(const FWRect& r, FWPoint point) {
  // First group: ten buttons, their texts not in button order; then the
  // toggles' items 11-19.
  static const std::int32_t kFirst[10] = {1, 3, 4, 2, 5, 6, 7, 8, 9, 10};
  const std::int32_t button = PathView_StripButtonAt(r, point);
  return button >= 1 && button <= 10 ? kFirst[button - 1] : button;
}

// An empty band or area returns before the outputs are written, which also keeps the divisions
// away from zero; the caller must not zoom on false.
bool PathView_BandFactors(const FWRect& area, const FWRect& band, double* horizontal, double* vertical) {
  if (band.IsEmpty() || area.IsEmpty()) return false;
  *horizontal = double(area.Width()) / band.Width();
  *vertical = double(area.Height()) / band.Height();
  return std::isfinite(*horizontal) && std::isfinite(*vertical);
}

// The row callbacks capture this and work on state_, so they may run only while the view exists.
TWWindowPathView::TWWindowPathView() {
  PathChannelList::RowActions actions;
  // A selected row's channel becomes the edited one, fitted vertically when
  // the preference asks.
  actions.selected = [this](std::int32_t key) {
    FCurveView_SelectSetEntry(state_, key);
    if (state_.active && PathWindow_AutoFit()) FCurveView_Zoom(state_, 3, 1, FWPoint(), kCurveAxisValue);
  };
  actions.ticked = [this](std::int32_t key, bool on) {
    // The other flag bits of the entry are read first and written back, so ticking a row changes
    // nothing but its shown bit.
    const std::uint32_t flags = CurveSet_Flags(state_.curveSet, key);
    CurveSet_SetFlags(state_.curveSet, key, on ? flags | kCurveEntryShown : flags & ~kCurveEntryShown);
  };
  actions.coloured = [this](std::int32_t key, const FWColor& colour) {
    CurveSet_SetColour(state_.curveSet, key, colour);
  };
  channels_.SetRowActions(std::move(actions));
}
// The list's outline view lets go of the tree when it is still a sub-view.
TWWindowPathView::~TWWindowPathView() { channels_.Detach(this); }

void TWWindowPathView::SetWindow(FWWindow* window) {
  FWView::SetWindow(window);
  // A null window ends here, with the state kept and nothing attached.
  if (!window) return;
  Register();
  state_ = FCurveView{};
  channels_.Attach(this, window, Layout().list);
  window->ViewMngr().SetFocusView(this);
  // Replacing state_ above dropped its rectangles, so they are filled in again here, and the list
  // gets the frame that follows from the limited splitter.
  Relayout();
}

void TWWindowPathView::SetFrame(const FWRect& frame) {
  FWView::SetFrame(frame);
  Relayout();
}

void TWWindowPathView::Relayout() {
  // A window shrunk past the splitter keeps the splitter's limits, or the
  // curve area and the splitter strip would lie outside the view.
  state_.splitter = PathView_ClampSplitter(GetFrame(), state_.splitter);
  // Taken after the clamp, so that the stored list and curve rectangles agree with the limited
  // splitter position.
  const PathViewLayout l = Layout();
  state_.rect = GetFrame();
  state_.listRect = l.list;
  state_.curveRect = l.curves;
  channels_.SetFrame(l.list);
}

bool TWWindowPathView::PrepareLayout() {
  Relayout();
  state_.buffersBuilt = true;
  return true;
}

// The active channel's selection is cleared while the pointer is still held, and the pointer is
// dropped before the curve set is emptied. The time scale, the offsets, the display flags and the
// edit mode are not reset here, and the caller sees to the repaint.
void TWWindowPathView::Reset() {
  if (!GetWindow()) return;
  if (state_.active) Channel_ClearSelection(state_.active);
  state_.active = nullptr;
  state_.channelScale = 1;
  CurveSet_Clear(state_.curveSet);
  channels_.Clear();
  state_.splitter = 100;
  state_.focus = kCurveFocusList;
  Relayout();
}

// A null name asks for a default one: the prefix text followed by a running number. The number
// rises with each unnamed folder, and Reset does not set it back.
void TWWindowPathView::NewFolder(const char* name) {
  std::string label;
  if (name) {
    label = name;
  } else {
    FWDynamicString prefix;
    prefix.SetFromStringList(kFolderNameList, 3);
    label = std::string(prefix.CString()) + std::to_string(++unnamedFolders_);
  }
  channels_.AddFolder(label);
}

namespace {

// One key is only the channel's value; animation takes two.
bool AnimatedScalar(const Channel* c) { return c->valueKind == ChannelScalar && Channel_MainKeyCount(c) > 1; }

// A scalar with keys, or a folder holding one in its run.
bool Animated(const Channel* c) {
  if (AnimatedScalar(c)) return true;
  if (c->valueKind != ChannelFolder) return false;
  // A folder's descendants follow it directly in channel order, so descendantCount steps cover its
  // run, nested folders included. The test of d stops the walk should the list end sooner.
  const Channel* d = Channel_Next(c);
  for (std::int32_t n = c->descendantCount; n > 0 && d; --n, d = Channel_Next(d))
    if (AnimatedScalar(d)) return true;
  return false;
}

// The groups of option bits 31, 30, 28, 29, 27 and 26.
struct GroupBit {
  int bit;
  std::int32_t id;
};
// Each row ties an option bit to a top-level channel id. The table also decides what counts as
// ungrouped for bit 25, so a group added here leaves that remainder as well.
constexpr GroupBit kGroupBits[6] = {{31, 1000}, {30, 1970}, {28, 2000}, {29, 30000}, {27, 1000000}, {26, 20000}};

}  // namespace

// The two low option bits choose the test: 1 takes any animated scalar, 2 the animated channels
// that the layout filter lets through, 3 the groups named by the high bits. With 0, or for an
// element without channels, nothing matches.
bool PathWindow_ElementMatches(Element* element, std::uint32_t options) {
  Channel* head = element ? Element_GetChannels(element) : nullptr;
  if (!head) return false;
  switch (options & 3u) {
    case 1:
      for (const Channel* c = head; c; c = Channel_Next(c))
        if (AnimatedScalar(c)) return true;
      return false;
    case 2: {
      const LayoutViewState* view = LayoutWindowState::Get();
      if (!view) return false;
      // Finds the filter set that belongs to the element's kind; a kind missing from the table has
      // no set and does not match.
      std::int32_t set = -1;
      for (int i = 0; i < 11; ++i)
        if (kLayoutFilterKinds[i] == element->kind) set = i;
      if (set < 0) return false;
      for (const Channel* c = head; c; c = Channel_Next(c))
        if (Animated(c) && LayoutFilter_IsEnabled(element->kind, view->filter.sets[set], c->id)) return true;
      return false;
    }
    case 3: {
      for (const GroupBit& g : kGroupBits) {
        // With bits 31 and 28 set, for instance, the channels 1000 and 2000 are looked up, and one
        // of them being animated is enough. A group the element lacks is passed over.
        if (!(options & (1u << g.bit))) continue;
        const Channel* c = Channel_FindById(head, g.id);
        if (c && Animated(c)) return true;
      }
      if (!(options & (1u << 25))) return false;
      for (const Channel* c = head; c; c = Channel_Next(c)) {
        // A channel inside a folder is skipped, because Animated on its top-level folder already
        // looks through the whole run.
        if (c->parent) continue;
        bool grouped = false;
        for (const GroupBit& g : kGroupBits) grouped = grouped || c->id == g.id;
        if (!grouped && Animated(c)) return true;
      }
      return false;
    }
    default: return false;
  }
}

// One set of options serves every path view and lasts as long as the program. The reference is
// writable, and AddChannelsOfSelection stores the dialog's choice through it.
std::uint32_t& PathView_ChannelOptions() {
  static std::uint32_t options = kPathChannelOptionsDefault;
  return options;
}

// The dialog, the question and the folder name come before the undo step is opened, so cancelling
// any of them adds no channels. Options accepted in the dialog are remembered even when a later
// prompt is cancelled.
void TWWindowPathView::AddChannelsOfSelection() {
  PathWindowCommandServices* commands = PathWindowCommands::Get();
  if (!commands) return;
  // The dialog works on a copy, so cancelling it leaves the remembered options alone.
  std::uint32_t options = PathView_ChannelOptions();
  if (!commands->PathChannels_AddDialog(options)) return;
  PathView_ChannelOptions() = options;
  std::vector<Element*> selected;
  for (SelectionNode* n = Selection_Head(); n; n = static_cast<SelectionNode*>(n->next))
    if (n->element) selected.push_back(n->element);
  bool replace = false;
  // The question comes up once, at the first element that matches, and its answer holds for the
  // whole selection; without a match it is skipped and replace stays false. A missing feedback
  // service counts as cancel.
  for (Element* e : selected) {
    if (!PathWindow_ElementMatches(e, options)) continue;
    UserFeedbackServices* user = UserFeedback::Get();
    FWDynamicString question;
    question.SetFromStringList(kPathQuestionList, 15);
    const ThreeWayAnswer answer = user ? user->AskThreeWay(question) : kAnswerCancel;
    if (answer == kAnswerCancel) return;
    replace = answer == kAnswerSecond;
    break;
  }
  // Bits 16 and 17 choose the folders: 2 asks for one name and puts everything under it, 1 makes a
  // folder for each element, named after the element.
  const std::uint32_t folders = (options >> 16) & 3;
  std::string folder;
  if (folders == 2) {
    AskForNameServices* ask = AskForNameDialogs::Get();
    if (!ask || !ask->AskForName(folder, 255)) return;
    // A folder name holds 255 bytes whatever the dialog gave.
    if (folder.size() > 255) folder.resize(255);
    NewFolder(folder.c_str());
  }
  bool added = false;
  {
    // One step spans all elements, so a single undo takes back the whole addition. It closes at
    // the end of this block, before the view is laid out again.
    LayoutUndoStep step;
    for (Element* e : selected) {
      if (folders == 1) {
        FWStr<255> name;
        Element_GetName(e, name);
        folder = name.CString();
        NewFolder(folder.c_str());
      }
      if (commands->PathWindow_AddElementChannels(state_, e, options, replace, folder)) added = true;
    }
  }
  if (!added) return;
  Relayout();
  Invalidate();
}

std::int32_t TWWindowPathView::CursorAt(FWPoint point) {
  return PathView_CursorFor(Layout(), point, FWIsKeyDown(FWKey::kSpace), FWIsKeyDown(FWKey::kAlt),
                            FWIsKeyDown(FWKey::kShift), Tool(), editMode_, Axis());
}

bool TWWindowPathView::GetHelp(FWPoint point, FWString& text) {
  const std::int32_t item = PathView_HelpItem(GetFrame(), point);
  if (!item) return false;
  text.SetFromStringList(kPathHelpList, std::int16_t(item));
  return true;
}

// The areas are tried from the strip down to the curves, and a press in the margins between them
// answers false. A press on the strip that hits no button is still used up: it passes button 0,
// for which ToolStripClick does nothing.
bool TWWindowPathView::DoMouseDown(FWEvent* event) {
  if (!event) return false;
  const PathViewLayout l = Layout();
  const FWPoint p = event->where;
  if (l.strip.Contains(p)) {
    // FWPoint takes the vertical coordinate first: menus open 3 units below the strip and 2 in
    // from its left edge, in global coordinates.
    FWPoint at(std::int16_t(l.strip.bottom + 3), std::int16_t(l.strip.left + 2));
    if (GetWindow()) GetWindow()->LocalToGlobal(at);
    ToolStripClick(PathView_StripButtonAt(GetFrame(), p), at);
    return true;
  }
  if (l.splitter.Contains(p)) {
    DragSplitter(event);
    return true;
  }
  if (l.list.Contains(p)) {
    state_.focus = kCurveFocusList;
    if (FWOutlineView* list = channels_.Outline()) list->DoMouseDown(event);
    return true;
  }
  if (!l.curves.Contains(p)) return false;
  state_.focus = kCurveFocusCurves;
  // Space is tested before the tool, so it scrolls with whichever tool is chosen.
  if (FWIsKeyDown(FWKey::kSpace)) {
    HandScroll(event);
    return true;
  }
  // Alt turns both the zoom and the hand tool into a band zoom, so it must be tested before their
  // plain actions; F1 makes the zoom tool zoom out. The ruler answers from 16 units right of the
  // area's edge. A press with another nonzero tool, off the ruler, is used up without effect.
  const std::int32_t tool = Tool();
  if ((tool == kZoomTool || tool == kHandTool) && event->IsAltDown()) ZoomToBand(event);
  else if (tool == kZoomTool) ZoomAtPoint(p, FWIsKeyDown(FWKey::kF1));
  else if (tool == kHandTool) HandScroll(event);
  else if (p.v < state_.curveRect.top + kRulerHeight && p.h >= state_.curveRect.left + 16) RulerClick(event);
  else if (tool == 0) TrackCurve(event);
  return true;
}

// The low byte of the message is the key code. Code 9 cycles the axis while tool 0 is current, and
// codes 28 and 29 move the focus to the list and to the curves. With Alt held, those two are left
// to other handlers by answering false.
bool TWWindowPathView::DoKeyDown(FWEvent* event) {
  if (!event) return false;
  const int key = int(event->message & 0xff);
  if (key == 9 && App_ToolState().current == 0) {
    if (ToolsPaletteCommandServices* palette = ToolsPaletteCommands::Get()) palette->ToolsPalette_CycleAxis();
    return true;
  }
  if (key == 28 && !event->IsAltDown()) state_.focus = kCurveFocusList;
  else if (key == 29 && !event->IsAltDown()) state_.focus = kCurveFocusCurves;
  else return false;
  if (GetWindow()) {
    // Both outlines are painted at once through a context of their own, so moving the focus needs
    // no redraw of the curves.
    FWDrawContext context(this);
    DrawFocusFrame(&context);
  }
  return true;
}

namespace {

// The program's mouse for the curve drags.
class PathViewPointer : public FCurvePointer {
 public:
  // The Caps Lock state is passed in by value and stays as it was at the press for the whole drag.
  PathViewPointer(FWWindow* window, bool caps, std::function<void()> redraw)
      : window_(window), caps_(caps), redraw_(std::move(redraw)) {}
  bool WaitMoved(FWPoint press) override { return FWWaitMouseMoved(window_, press); }
  // Waits a tick before each reading so that a drag loop does not spin. On release it answers
  // false and leaves point as it was.
  bool Poll(FWPoint& point) override {
    WaitOneTick();
    if (!FWIsMouseButtonDown()) return false;
    point = TimeDrag_ReadMouse(window_);
    return true;
  }
  void Constrain(FWPoint& point, FWPoint anchor) override { ConstrainDragPoint(window_, point, anchor); }
  bool CapsLockToggled() override { return caps_; }
  void Redraw(FCurveView&) override { redraw_(); }
  // The undo store records a channel as it is: the curve as it was is put
  // back for the record, then the dragged one again (moves, which cannot fail).
  void Commit(FCurveView& view, const CurveBlock& before) override {
    Channel* c = view.active;
    CurveBlock* curve = Channel_EditCurve(c);
    if (!curve) return;
    CurveBlock saved;
    // When the copy fails for lack of memory, or before has no keys, the count of 0 skips the
    // record below; the dragged curve is settled all the same.
    try {
      Curve_CopyFrom(&saved, &before);
    } catch (const Atlas::AllocException&) {
      saved.count = 0;
    }
    LayoutUndoStep step;
    if (saved.count) {
      // The first swap parks the dragged curve in saved while the old one is recorded. The second
      // must come before PathChannel_Settle, which has to work on the dragged keys.
      std::swap(*curve, saved);
      PathChannel_RecordForUndo(c);
      std::swap(*curve, saved);
    }
    PathChannel_Settle(c);
    Element_PostChange(42);
  }
  // The step opened here stays open until EndChannelEdit, so the edits made between the two calls
  // undo together. The keys are recorded before the first of them changes.
  void BeginChannelEdit(FCurveView& view) override {
    if (!view.active) return;
    step_.emplace();
    PathChannel_RecordForUndo(view.active);
  }
  void EndChannelEdit(FCurveView& view) override {
    if (view.active) {
      PathChannel_Settle(view.active);
      Element_PostChange(42);
    }
    // Stands outside the test so that the step closes even if no channel is active any more, and
    // after the settling, which still belongs to it.
    step_.reset();
  }

 private:
  FWWindow* window_;
  bool caps_;
  std::function<void()> redraw_;
  std::optional<LayoutUndoStep> step_;
};

// On a TCB curve, T, C or B held while a key or segment is dragged changes
// its tension (1), continuity (2) or bias (3); 0 otherwise.
std::int32_t HeldKeyParameter(const CurveBlock* curve) {
  // Keys held together rank T, then C, then B. A null curve or one of another type answers 0,
  // which leads TrackCurve to its plain drag.
  if (!curve || curve->type != CurveTCB) return 0;
  if (FWIsKeyDown('T')) return 1;
  if (FWIsKeyDown('C')) return 2;
  if (FWIsKeyDown('B')) return 3;
  return 0;
}

}  // namespace

// The branches run from special to general: the scale mode, a press on nothing, Control, Shift,
// then the drags. Control must precede Shift, because Control with Shift deletes a key where Shift
// alone toggles its selection.
void TWWindowPathView::TrackCurve(FWEvent* event) {
  if (!state_.active) return;
  std::int32_t hit = 0, key = 0;
  const FWPoint p = event->where;
  // The redraw callback paints the curves directly, since the tracking functions poll the mouse in
  // a loop and the curve has to follow it meanwhile.
  PathViewPointer pointer(GetWindow(), (event->modifiers & kCapsLockModifier) != 0, [this] {
    FWDrawContext context(this);
    DrawCurves(&context);
  });
  const bool found = FCurveView_HitTest(state_, p, &hit, &key);
  const CurveBlock* edited = Channel_EditCurve(state_.active);
  const bool speed = edited && edited->type == CurveSpeed;
  if (editMode_ == kPathEditTool3) {
    // Scale Curve: a pressed key stretches the keys inside the selections,
    // a press elsewhere draws the time selection, with Shift the value one.
    if (found && hit == kCurveHitKey && !speed) {
      if (PathWindow_EditableOrSaysSo(state_)) FCurveView_TrackStretch(state_, pointer, p, hit, key, nullptr);
    }
    else if (event->IsShiftDown()) FCurveView_TrackValueSelection(state_, pointer, p);
    else FCurveView_TrackTimeSelection(state_, pointer, p);
    Invalidate();
    return;
  }
  if (!found) {
    FCurveView_TrackTimeSelection(state_, pointer, p);
    Invalidate();
    return;
  }
  // Speed curves are left out because Control starts their slide drag further down. A new key goes
  // in at the press's time after snapping, and the Caps Lock state is handed to the snapping.
  if (event->IsControlDown() && !speed) {
    if (event->IsShiftDown()) {
      FCurveView_DeleteKey(state_, hit, key);
    } else {
      double time = FCurveView_PointToTime(state_, p);
      FCurveView_Snap(state_, &time, nullptr, pointer.CapsLockToggled());
      FCurveView_InsertKeyAt(state_, hit, key, time);
    }
    Invalidate();
    return;
  }
  if (event->IsShiftDown() && key > 0) {
    CurveBlock* curve = Channel_EditCurve(state_.active);
    // The curve is copied before the toggle because Commit records the earlier selection flags for
    // undo. If the copy fails, the press ends with the selection unchanged.
    CurveBlock before;
    try {
      Curve_CopyFrom(&before, curve);
    } catch (const Atlas::AllocException&) {
      return;
    }
    if (FCurveView_ToggleKeySelection(state_, hit, key)) pointer.Commit(state_, before);
    Invalidate();
    return;
  }
  // Stands after the Shift branch, so toggling a key's selection does not depend on this check;
  // the drags below do.
  if (!PathWindow_EditableOrSaysSo(state_)) return;
  // On a speed curve Control chooses between the slide and the ordinary speed drag. Other curves
  // get the parameter drag when T, C or B is held over a key or segment with a number above 0, and
  // the plain drag otherwise.
  if (speed && event->IsControlDown()) FCurveView_TrackSpeedSlide(state_, pointer, p, hit, key, nullptr);
  else if (speed) FCurveView_TrackSpeed(state_, pointer, p, hit, key, nullptr);
  else if (const std::int32_t parameter = HeldKeyParameter(edited);
           parameter && key > 0 && (hit == kCurveHitKey || hit == kCurveHitSegment))
    FCurveView_TrackParameter(state_, pointer, p, hit, key, parameter, nullptr);
  else FCurveView_TrackDrag(state_, pointer, p, hit, key, nullptr);
  Invalidate();
}

void TWWindowPathView::DragSplitter(FWEvent* event) {
  FWWindow* window = GetWindow();
  const FWRect r = GetFrame();
  // Keeps the pointer's distance from the splitter, so the bar does not jump when grabbed. With
  // the frame at 0, the splitter at 100 and a press at 103, grab is 3, and a mouse at 150 asks for
  // 147.
  const int grab = event->where.h - (r.left + state_.splitter);
  // The first pass runs even if the button is already up, so a quick flick still moves the
  // splitter.
  for (bool first = true; first || FWIsMouseButtonDown(); first = false) {
    const FWPoint mouse = TimeDrag_ReadMouse(window);
    const std::int32_t next = PathView_ClampSplitter(r, mouse.h - grab - r.left);
    if (next == state_.splitter) continue;
    state_.splitter = next;
    Relayout();
    Invalidate();
  }
}

void TWWindowPathView::ZoomAtPoint(FWPoint point, bool out) {
  FCurveView_Zoom(state_, 0, out ? 0.5 : 2.0, point, kCurveAxesBoth);
  Invalidate();
}

// The starting scales and the whole distance from the press go into each step, so steps do not
// build on one another and rounding cannot accumulate.
void TWWindowPathView::DragZoom(FWPoint press, std::int32_t axes) {
  const double timeScale = state_.timeScale, valueScale = state_.valueScale;
  FWPoint last = press;
  while (FWIsMouseButtonDown()) {
    const FWPoint mouse = TimeDrag_ReadMouse(GetWindow());
    if (mouse.h == last.h && mouse.v == last.v) continue;
    last = mouse;
    FCurveView_DragZoomStep(state_, timeScale, valueScale, mouse.h - press.h, mouse.v - press.v, axes);
    Invalidate();
  }
}

void TWWindowPathView::ZoomToBand(FWEvent* event) {
  FWRect band;
  // The tracker refuses a band under 4 x 4 (a plain click) with an empty one.
  if (!TrackRubberBandInWindow(GetWindow(), event->where, state_.curveRect, band)) band = FWRect();
  // An empty band is turned down by PathView_BandFactors, so a plain click with Alt leaves the
  // zoom alone.
  ZoomToRect(band);
}

// Each axis gets its own factor around the same centre: a band of 150 by 100 in an area of 600 by
// 300 zooms time by 4 and values by 3.
void TWWindowPathView::ZoomToRect(const FWRect& band) {
  double h = 1, v = 1;
  if (!PathView_BandFactors(state_.curveRect, band, &h, &v)) return;
  const FWPoint centre = band.Center();
  FCurveView_Zoom(state_, 0, h, centre, kCurveAxisTime);
  FCurveView_Zoom(state_, 0, v, centre, kCurveAxisValue);
  Invalidate();
}

// Toggle icons come in pairs: button 13 is toggle 3 with bit 8, so it shows 804 while the bit is
// set and 805 while it is clear. Numbers outside 1-19 give 0.
std::int32_t PathView_StripIcon(std::int32_t button, std::uint32_t displayFlags) {
  static const std::int32_t kFirst[10] = {709, 708, 703, 707, 700, 701, 704, 702, 705, 706};
  static const std::int32_t kToggles[9] = {800, 802, 804, 806, 808, 810, 816, 812, 814};
  if (button >= 1 && button <= 10) return kFirst[button - 1];
  if (button < 11 || button > 19) return 0;
  const std::int32_t t = button - 10;
  // The first icon of a pair while its bit is set.
  return kToggles[t - 1] + ((displayFlags >> PathView_ToggleBit(t)) & 1u ? 0 : 1);
}

void TWWindowPathView::Draw(FWDrawContext* context) {
  if (!context) return;
  const FWRect f = GetFrame();
  FWClipSaver clip(context, f);
  context->EraseRectWithColor(&f, FWColor::RGB(255, 255, 255));
  const PathViewLayout l = Layout();
  context->PaintRectWithColor(&l.strip, FWColor::RGB(200, 200, 200));
  for (std::int32_t button = 1; button <= 19; ++button) {
    // An icon that cannot be had leaves its place blank. Each one acquired is released after
    // drawing.
    DiskImage* icon = DiskImage::Acquire(PathView_StripIcon(button, state_.displayFlags), Atlas::MakeFourCC("cicn"));
    if (!icon) continue;
    // Repeats the spacing that PathView_StripButtonAt measures, so both must change together:
    // button 12 is drawn at 176 + 16 = 192.
    const int left = f.left + (button <= 10 ? (button - 1) * 16 : 176 + (button - 11) * 16);
    context->DrawImage(icon, FWRect(left, f.top, left + 16, f.top + 16));
    DiskImage::Release(icon);
  }
  DrawFocusFrame(context);
  DrawCurves(context);
}

void TWWindowPathView::DrawCurves(FWDrawContext* context) {
  const FWRect& area = state_.curveRect;
  if (area.IsEmpty()) return;
  // A resize or a moved splitter leaves the image at its old size, so the bounds are set again
  // before anything is rendered into it.
  if (!state_.image || state_.image->Width() != area.Width() || state_.image->Height() != area.Height())
    FCurveView_SetBounds(state_, area);
  // Gathered anew for each draw, so the current time and markers moved during a ruler drag show up
  // in the next picture.
  FCurveTimeLines lines;
  lines.current = gProjectTime.currentTime;
  lines.markersShown = Layout_ModuleState().markersShown;
  for (const TimeMarker& m : Layout_ModuleState().markers) lines.markers.push_back(m.time);
  FCurveView_RenderBackground(state_);
  FCurveView_RenderAndBlit(*context, state_, lines,
                           [](FWDrawContext& c, const FWRect& strip, double start, double scale, std::int32_t) {
                             TimingPaletteDrawRuler(c, strip, start, scale, std::nullopt);
                           });
}

// Draws both outlines each time, the unfocused one in white, so that it can also be called alone
// after a focus change.
void TWWindowPathView::DrawFocusFrame(FWDrawContext* context) {
  FWColorSaver colours(context);
  const bool list = state_.focus == kCurveFocusList;
  FWRect listFrame = state_.listRect, curveFrame = state_.curveRect;
  listFrame.Inflate(3);
  curveFrame.Inflate(4);
  // The part without the focus loses its outline.
  context->SetForeColor(list ? kFocusColour : kFWWhite);
  context->FrameRect(listFrame);
  context->SetForeColor(list ? kFWWhite : kFocusColour);
  context->FrameRect(curveFrame);
}

// Answers false on each path, also after it has zoomed or shown a menu.
bool TWWindowPathView::DoContextClick(FWEvent* event) {
  if (!event || !state_.curveRect.Contains(event->where)) return false;
  if (Tool() == kZoomTool) {
    ZoomAtPoint(event->where, FWIsKeyDown(FWKey::kF1) || event->IsContextClick());
    return false;
  }
  state_.focus = kCurveFocusCurves;
  // The marker menu opens from the current-time handle alone, so RulerHit needs no place to store
  // a marker number.
  if (RulerHit(event->where, nullptr) == kPathRulerCurrent) {
    FWPoint at = event->where;
    if (GetWindow()) GetWindow()->LocalToGlobal(at);
    if (Layout_MarkerMenu(at)) PostTimeChanged();
  }
  return false;
}

void TWWindowPathView::DoIdle() {
  // Requests made between two idle calls collapse into one redraw, because they share this flag.
  if (!redrawPending_) return;
  redrawPending_ = false;
  state_.buffersBuilt = true;
  Invalidate();
}

// Buttons 1, 2 and 11-19 work without the command services; button 4 looks for them itself, and
// the rest do nothing when they are missing. Buttons 8 and 10 refresh through the services, while
// 3, 5, 6 and 7 report whether this view must be redrawn.
void TWWindowPathView::ToolStripClick(std::int32_t button, FWPoint popupPoint) {
  PathWindowCommandServices* commands = PathWindowCommands::Get();
  bool redraw = false;
  if (button == 1) {
    NewFolder(nullptr);
  } else if (button == 2) {
    const std::int32_t choice = LayoutPopup_Show(558, editMode_, popupPoint);
    // An answer outside 1-3, such as a dismissed menu's, keeps the current mode.
    if (choice >= 1 && choice <= 3) editMode_ = choice;
  } else if (button == 4) {
    AddChannelsOfSelection();
  } else if (button >= 3 && button <= 10 && commands) {
    switch (button) {
      case 3: redraw = commands->PathList_CommandMenu(state_, popupPoint); break;
      case 5: redraw = commands->PathCurves_ColorDialog(state_); break;
      case 6: redraw = commands->PathView_OptionsMenu(state_, popupPoint); break;
      case 7: redraw = commands->PathView_GridDialog(state_); break;
      case 8:
        if (commands->PathKeys_Menu559(state_, state_.focus, popupPoint)) commands->PathWindow_Refresh();
        break;
      case 9: commands->PathView_Menu556(state_, popupPoint); break;
      case 10:
        if (commands->PathKeys_Menu557(state_, state_.focus, popupPoint)) commands->PathWindow_Refresh();
        break;
      default: break;
    }
    if (redraw) {
      state_.buffersBuilt = true;
      Invalidate();
    }
  } else if (button >= 11 && button <= 19) {
    // The exclusive or flips one flag: button 13 is toggle 3, so it turns bit 8 on or off.
    state_.displayFlags ^= 1u << PathView_ToggleBit(button - 10);
    state_.buffersBuilt = true;
    Invalidate();
  }
}

// Holding X freezes the values and holding Y freezes the time. The last position advances even
// then, so letting go of the key does not make the view jump by the distance covered meanwhile.
void TWWindowPathView::HandScroll(FWEvent* event) {
  if (!event) return;
  FWPoint last = TimeDrag_ReadMouse(GetWindow());
  while (FWIsMouseButtonDown()) {
    const FWPoint mouse = TimeDrag_ReadMouse(GetWindow());
    const int dh = mouse.h - last.h, dv = mouse.v - last.v;
    last = mouse;
    if (!FWIsKeyDown('X')) state_.valueOffset -= dv;  // values grow upwards
    if (!FWIsKeyDown('Y')) state_.timeOffset += dh;
    if (dh || dv) Invalidate();
  }
}

// Offsets are in pixels and are added after scaling. With a scale of 20, an offset of 5 and the
// area's left edge at 106, time 2 lands at 45 + 106 = 151.
std::int32_t TWWindowPathView::TimeX(double time) const {
  const double x = std::floor(state_.timeScale * time + state_.timeOffset);
  // A damaged scale puts the time far off the area rather than nowhere.
  if (!std::isfinite(x)) return std::numeric_limits<std::int16_t>::min();
  // The clamp comes before the cast, because converting a double beyond the integer's range is
  // undefined.
  return std::int32_t(std::clamp(x, -30000.0, 30000.0)) + state_.curveRect.left;
}

// The inverse of TimeX up to its rounding down: 151 gives (151 - 106 - 5) / 20 = 2. A scale that
// is zero, negative or not a number would spoil the division, so the current time is answered
// instead.
double TWWindowPathView::TimeAt(std::int32_t x) const {
  if (!(state_.timeScale > 0) || !std::isfinite(state_.timeScale)) return gProjectTime.currentTime;
  return (x - state_.curveRect.left - state_.timeOffset) / state_.timeScale;
}

// The handle is tested before the markers and wins where they overlap; among markers the earliest
// in the list wins. With the area's top at 40 the centre is 50, so the handle answers from 43 to
// 53 and a marker from 49 to 57. The marker output is written for a marker hit alone.
std::int32_t TWWindowPathView::RulerHit(FWPoint point, std::int32_t* marker) const {
  const FWRect& area = state_.curveRect;
  const FWRect ruler(area.left, area.top, area.right, area.top + kRulerHeight);
  if (!ruler.Contains(point)) return kPathRulerNone;
  const int centre = ruler.top + kRulerHeight / 2;
  // The handle sits 2 units above the centre, the markers 3 below it.
  if (std::abs(point.h - TimeX(gProjectTime.currentTime)) <= 4 && std::abs(point.v - (centre - 2)) <= 5)
    return kPathRulerCurrent;
  const std::vector<TimeMarker>& markers = Layout_ModuleState().markers;
  for (std::size_t n = 0; n < markers.size(); ++n) {
    if (std::abs(point.h - TimeX(markers[n].time)) > 3 || std::abs(point.v - (centre + 3)) > 4) continue;
    if (marker) *marker = std::int32_t(n);
    return kPathRulerMarker;
  }
  return kPathRulerElsewhere;
}

void TWWindowPathView::RulerClick(FWEvent* event) {
  std::int32_t marker = -1;
  const FWPoint press = event->where;
  const std::int32_t hit = RulerHit(press, &marker);
  if (hit == kPathRulerNone) return;
  ProjectTime& time = gProjectTime;
  std::vector<TimeMarker>& markers = Layout_ModuleState().markers;
  // The time one pixel covers, which makes the snapping distances below equal on screen at any
  // zoom. An unusable scale gives 0.
  const double perPixel = state_.timeScale > 0 ? 1 / state_.timeScale : 0;
  auto snap = [&](double t) { return Layout_SnapTime(t, perPixel, 2, Layout_SceneKeySpanEmpty()); };
  // The max keeps the bounds in order for std::clamp should the end time lie before the start.
  auto inRange = [&](double t) { return std::clamp(t, time.startTime, std::max(time.startTime, time.endTime)); };
  const double before = time.currentTime;
  TimeDragServices* drag = TimeDragViews::Get();
  if (drag && drag->FWWaitMouseMoved(GetWindow(), press)) {
    const double grabbed = hit == kPathRulerMarker ? markers[std::size_t(marker)].time
                           : hit == kPathRulerCurrent ? time.currentTime
                                                      : TimeAt(press.h);
    // Keeps the grabbed handle or marker at its distance from the pointer. A press elsewhere grabs
    // the time under it, so the current time goes to the pointer.
    const int pressOffset = press.h - TimeX(grabbed);
    LayoutUndoStep step;
    Undo_RecordTime();
    if (hit == kPathRulerMarker) state_.dragMarker = marker;
    // The dragged marker is forgotten on every path, a failure included.
    struct MarkerReset {
      std::int32_t& marker;
      ~MarkerReset() { marker = -1; }
    } markerReset{state_.dragMarker};
    {
      // The inner block ends the live update before the final snap and clamp below are applied.
      ScrubScope scrub(drag);
      FWPoint last = press;
      for (bool first = true; first || FWIsMouseButtonDown(); first = false) {
        const FWPoint mouse = TimeDrag_ReadMouse(GetWindow());
        // While the pointer rests, the update is finished instead of stepped, and nothing is
        // recomputed.
        if (!first && mouse.h == last.h) {
          scrub.Finish();
          continue;
        }
        last = mouse;
        const double t = snap(TimeAt(mouse.h - pressOffset));
        if (!std::isfinite(t)) continue;
        if (hit != kPathRulerMarker) {
          const double clamped = inRange(t);
          if (clamped != time.currentTime) {
            time.currentTime = clamped;
            scrub.Finish();
          }
        } else if (std::size_t(marker) < markers.size() && !(markers[std::size_t(marker)].flags & 1u)) {
          // Reached when the marker still exists and its flag bit 0 is clear; a set bit holds it
          // in place. Its time, unlike the current one, is not limited to the project's range.
          markers[std::size_t(marker)].time = t;
          Element_PostChange(13, ChangeNumber(421), 0x7ffff0ff);
          Element_PostChange(34, ChangeNumber(3), 0x4fffff0);
        }
        Invalidate();
        scrub.Step();
      }
    }
    // A marker drag leaves the current time alone and skips this. Otherwise the time settles on a
    // key within two pixels; the clamp must precede the frame update, which follows from the final
    // time.
    if (time.currentTime != before) {
      time.currentTime = Time_SnapToKey(time.currentTime, 2 * perPixel);
      Time_ClampCurrent();
      Time_SyncCurrentFrame();
    }
  } else {
    // A click on the handle without moving asks for the time already current, so it ends before an
    // undo step is made.
    if (hit == kPathRulerCurrent) return;
    const double t = hit == kPathRulerMarker ? markers[std::size_t(marker)].time : snap(TimeAt(press.h));
    const double target = Time_SnapToKey(inRange(t), 2 * perPixel);
    // Leaves before the step opens, so a click that changes nothing adds no entry to the undo
    // history.
    if (!std::isfinite(target) || target == time.currentTime) return;
    LayoutUndoStep step;
    Undo_RecordTime();
    time.currentTime = target;
    Time_ClampCurrent();
    Time_SyncCurrentFrame();
  }
  // Both routes arrive here after their undo step has closed, and a marker drag is announced in
  // the same way.
  PostTimeChanged();
  Invalidate();
}

void TWWindowPathView::DrawTimeLine(FWDrawContext* context, double time) {
  if (!context || state_.curveRect.IsEmpty()) return;
  // Display flag 1 moves the line by the ruler's offsets.
  const bool shifted = (state_.displayFlags & 2u) != 0;
  const int x = TimeX(time) + (shifted ? 16 : 0);
  const int top = state_.curveRect.top + (shifted ? kRulerHeight : 0);
  // Times scrolled out of view are dropped here, so the line cannot run over the list or the
  // splitter; this also catches the far-off answer TimeX gives for a damaged scale.
  if (x < state_.curveRect.left || x >= state_.curveRect.right) return;
  FWPenModeSaver pen(context);
  context->SetPenMode(1);
  context->MoveTo(x, top);
  context->LineTo(x, state_.curveRect.bottom - 1);
}
