/*
 * Builds the state the layout tests run on and takes it down again: a started scene, a view state
 * with its model, and doubles for sound and time drags. Each fixture's SetUp runs its base's
 * first. Much of what they set is global (installed services, module state, project time), so
 * teardown puts it back for the next test. The grid helpers read the open window's model, so
 * OpenWindow has to come before them. In drag tests a scripted pointer feeds the drag double,
 * whose wait ends on a move or a release.
 */
#include "animator/layout/tests/layout_test_support.h"

#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <stdexcept>

#include "animator/channels/channel_values.h"
#include "animator/channels/curves/project_time.h"
#include "animator/files/undo_transfers.h"
#include "animator/layout/layout_batch.h"
#include "animator/scene/labels.h"
#include "animator/scene/undo_records.h"
#include "animator/scene/undo_ring.h"
#include "animator/scene/undo_transfer_services.h"
#include "base/files/fs_folders.h"
#include "base/files/resource_file.h"
#include "framework/platform_utilities.h"

#include "framework/draw/fw_color.h"
#include "framework/draw_context.h"

namespace layout_test {

// Key numbers run from 1. Frames are counted at a fixed 30 per second, whatever the project's
// rate, and rounded to a thousandth so that floating-point noise can't spoil an exact comparison:
// 0.3 s gives 9, and the added 1 makes it frame 10.
std::vector<double> KeyFrames(Channel* c) {
  std::vector<double> out;
  for (std::int32_t n = 1; n <= Channel_MainKeyCount(c); ++n)
    out.push_back(std::round(Channel_KeyTime(c, n) * 30 * 1000) / 1000 + 1);
  std::sort(out.begin(), out.end());
  return out;
}

// Flag bit 4 marks a selected key. Sorting the pairs keeps each flag with its time, so the entries
// line up with those of KeyFrames; at equal times an unselected key comes first.
std::vector<bool> KeySelection(Channel* c) {
  std::vector<std::pair<double, bool>> keys;
  for (std::int32_t n = 1; n <= Channel_MainKeyCount(c); ++n)
    keys.push_back({Channel_KeyTime(c, n), (Channel_KeyFlags(c, n) & (1u << 4)) != 0});
  std::sort(keys.begin(), keys.end());
  std::vector<bool> out;
  for (auto& k : keys) out.push_back(k.second);
  return out;
}

SoundLayoutDouble::SoundLayoutDouble() = default;
SoundLayoutDouble::~SoundLayoutDouble() = default;

void SoundLayoutDouble::SoundElement_GetSelection(const Element*, double& in, double& out) {
  in = selectionIn, out = selectionOut;
}

void SoundLayoutDouble::SoundElement_SetSelection(Element*, double in, double out) {
  selectionIn = in, selectionOut = out;
}

void SoundLayoutDouble::SoundElementSetStartTime(Element*, double t) {
  if (failOnStart) throw std::runtime_error("the sound cannot move");
  start = t;
}

void SoundLayoutDouble::SoundFacade_SetActive(Element*, bool on) {
  if (on && !active) ++activations;
  active = on;
}

// Cues are numbered from 1, and numbers outside the list give 0. Without the n >= 1 test, 0 would
// pass the size check and read before the first cue.
double SoundLayoutDouble::SoundElementCueStart(const Element*, std::int32_t n) {
  return n >= 1 && std::size_t(n) <= cues.size() ? cues[std::size_t(n - 1)].first : 0;
}

double SoundLayoutDouble::SoundElementCueLength(const Element*, std::int32_t n) {
  return n >= 1 && std::size_t(n) <= cues.size() ? cues[std::size_t(n - 1)].second : 0;
}

// The arguments are recorded before the image is looked up, so a test can read the last call even
// for a slot without an image.
void SoundLayoutDouble::DrawWaveform(std::int32_t slot, double firstOffset, double lastOffset) {
  lastSlot = slot, lastFirst = firstOffset, lastLast = lastOffset;
  ImageBuffer* image = SlotImage(slot);
  if (!image) return;
  FWDrawContext& context = *image->GetDrawContext();
  context.SetForeColor(FWColor::RGB(0, 0, 0));
  const int mid = image->Height() / 2;
  context.MoveTo(0, mid);
  context.LineTo(image->Width() - 1, mid);
  for (int x = 0; x < image->Width(); x += 4) {
    context.MoveTo(x, mid - 3);
    context.LineTo(x, mid + 3);
  }
}

void SoundLayoutDouble::ResetSlotImage(std::int32_t slot, const FWRect& rect, double, double) {
  if (slot < 0 || slot > 6) return;
  slots[slot] = std::make_unique<ImageBuffer>(FWRect(0, 0, rect.Width(), rect.Height()));
  slots[slot]->Allocate();
  slots[slot]->Fill(FWColor::RGB(204, 204, 204));
}

ImageBuffer* SoundLayoutDouble::SlotImage(std::int32_t slot) {
  return slot >= 0 && slot <= 6 ? slots[slot].get() : nullptr;
}

void SoundLayoutDouble::DrawSlotImage(FWDrawContext& context, const FWRect& rect, std::int32_t slot) {
  if (ImageBuffer* image = SlotImage(slot)) context.DrawImage(image, rect);
}

LayoutTest::LayoutTest() = default;
LayoutTest::~LayoutTest() = default;

void LayoutTest::SetUp() {
  SceneTest::SetUp();
  Layout_InstallServices(true);
  Layout_ModuleState() = LayoutModuleState{};
}

void LayoutTest::TearDown() {
  CloseWindow();
  LayoutBatch_SetRowAllocator(nullptr);
  Layout_InstallServices(false);
  SceneTest::TearDown();
}

void LayoutTest::OpenWindow() {
  window_.state = LayoutViewState{};
  window_.state.model = LayoutModel_New();
  ASSERT_NE(window_.state.model, nullptr);
  LayoutWindowState::Install(&window_.state);
  open_ = true;
}

// A second call does nothing, so a test may close the window before TearDown does.
// Layout_FreeModel is given no model and runs while the window state is still installed.
void LayoutTest::CloseWindow() {
  if (!open_) return;
  Layout_FreeModel();
  LayoutWindowState::Install(nullptr);
  open_ = false;
}

void LayoutTest::WorkOffChanges() { WorkOffLayoutChanges(); }

void LayoutPictureTest::SetUp() {
  LayoutTest::SetUp();
  // The interface's colours as the application sets them at its start (an
  // earlier test's application leaves them set; none leaves them black).
  FWInitStandardColors();
  resources_ = scene_test::OpenProgramResources();
  ASSERT_NE(resources_, 0);
  ASSERT_TRUE(Label_LoadTables());
  gProjectTime.framesPerSecond = 30;
  gProjectTime.startTime = 0;
}

void LayoutPictureTest::TearDown() {
  image.reset();
  CloseResourceFile(resources_);
  gProjectTime = ProjectTime{};
  Layout_ModuleState() = LayoutModuleState{};
  LayoutTest::TearDown();
}

void LayoutPictureTest::MakeImage(int width, int height) {
  image = std::make_unique<ImageBuffer>(FWRect(0, 0, width, height));
  image->Allocate();
  image->Fill(FWColor::RGB(255, 255, 255));
}

void LayoutTest::OpenSheetWindow(std::int16_t mode, const FWRect& frame) {
  OpenWindow();
  View().thirdColumnMode = mode;
  Layout_RebuildAll();
  Layout_FrameCountChanged();
  Layout_KeyCountChanged();
  Layout_SetViewMode();
  PlaceGrid(frame);
}

// Panes 1 and 2 are 40 and 133 pixels wide. Pane 3 goes into the packing with no width; only then
// is its right edge set to the frame's, so it takes the space that is left.
void LayoutTest::PlaceGrid(const FWRect& frame) {
  LayoutGrid& grid = Model()->grid;
  grid.frame = frame;
  const std::int16_t top = std::int16_t(grid.frame.top + grid.headerHeight);
  grid.panes[1].rect = FWRect(1, top, 41, frame.bottom);
  grid.panes[2].rect = FWRect(0, top, 133, frame.bottom);
  grid.panes[3].rect = FWRect(0, top, 0, frame.bottom);
  Layout_PackPanes();
  grid.panes[3].rect.right = grid.frame.right;
  grid.panes[3].scroller.first = 0;
}

// Codes 19 to 34 go to the layout and the others are dropped. The limit of eight rounds ends the
// loop even if the notices keep posting new changes.
void WorkOffLayoutChanges() {
  // Notices post further changes; a few rounds settle every one of them.
  for (int round = 0; round < 8; ++round) {
    std::vector<ChangeMessage> messages = scene_test::DrainChanges();
    if (messages.empty()) return;
    for (const ChangeMessage& m : messages)
      if (m.code >= 19 && m.code <= 34) Layout_ChangeNotice(m.code, m.object);
  }
}

std::vector<std::size_t> LayoutTest::PaneRowCounts() {
  std::vector<std::size_t> counts;
  for (std::int32_t slot = 1; slot <= kLayoutPaneCount; ++slot) counts.push_back(Model()->grid.panes[slot].rows.size());
  return counts;
}

std::vector<Element*> LayoutTest::ElementRows() {
  std::vector<Element*> out;
  for (std::int32_t r = 1; r <= Model()->grid.rowCount; ++r)
    if (Row(2, r)->depth == 0 && Head(r)) out.push_back(Head(r)->object);
  return out;
}

// Gives true at the first position that differs from the point and false once the button is up.
// Equal positions are passed over, so a script has to end in a release, as LayoutDragTest::Script
// makes it.
bool TimeDragDouble::FWWaitMouseMoved(FWWindow*, FWPoint point) {
  while (FWIsMouseButtonDown()) {
    FWPoint p;
    FWGetGlobalMouse(p);
    if (p.h != point.h || p.v != point.v) return true;
  }
  return false;
}

// The callback runs before the failure, so it still sees the step that throws. With failAtStep 2
// the second call throws and the third does not.
void TimeDragDouble::ScrubStep() {
  ++steps;
  if (onStep) onStep();
  if (failAtStep && steps == failAtStep) throw std::runtime_error("live update failed");
}

// mkdtemp writes the folder's final name over the X's, so the pattern has to be a writable array.
// The folder is registered as Temp before the ring that uses it is created.
ScratchUndoRing::ScratchUndoRing() {
  char pattern[] = "/tmp/layout_undo_XXXXXX";
  if (!mkdtemp(pattern)) throw std::runtime_error("no scratch folder for the undo ring");
  folder_ = pattern;
  Atlas::FS_CreateFolderRegistry();
  Atlas::FS_RegisterFolder(Atlas::kFolderTemp, Atlas::FS_Locator(folder_.c_str()));
  Files_InstallUndoTransfers();
  Undo_InstallStore();
  Undo_CreateRing(8);
}

// The ring goes first, while its folder is still registered and on disk; the folder is removed
// last.
ScratchUndoRing::~ScratchUndoRing() {
  Undo_DestroyRing();
  Undo::Install(nullptr);
  UndoTransfers::Install(nullptr);
  Undo_SetStepReplayer(nullptr);
  Atlas::FS_ClearFolderRegistry();
  std::filesystem::remove_all(folder_);
}

LayoutDragTest::LayoutDragTest() = default;
LayoutDragTest::~LayoutDragTest() = default;

void LayoutDragTest::SetUp() {
  LayoutTest::SetUp();
  auto system = std::make_unique<FWHeadlessWindowSystem>();
  ws = system.get();
  FWSetWindowSystem(std::move(system));
  undo = std::make_unique<ScratchUndoRing>();
  TimeDragViews::Install(&drag);
  Time_ResetDefaults();
  gProjectTime.framesPerSecond = 30;
  gProjectTime.startTime = 0;
  gProjectTime.endTime = 2;
  gProjectTime.currentTime = 0;
  gProjectTime.frameCount = Time_FrameCount();
  OpenWindow();
  LayoutPane& pane = TimeBarPane();
  // 500 pixels at 100 per second show times 0 to 5, so the project's end at 2 s lies at x 400. XOf
  // and RulerY repeat this left edge, top and scale as plain numbers: change them together.
  pane.rect = FWRect(200, 40, 700, 300);
  pane.scroller.first = 0;
  pane.scroller.scale = 100;
}

void LayoutDragTest::TearDown() {
  TimeDragViews::Install(nullptr);
  ws->EndPointerScript();
  undo.reset();
  LayoutTest::TearDown();
  FWSetWindowSystem(nullptr);
  Time_ResetDefaults();
}

// From A through B and C this gives A, B and C pressed, then C released. With no points it is a
// click at `from`.
void LayoutDragTest::Script(FWPoint from, std::initializer_list<FWPoint> through) {
  std::vector<FWPointerState> states;
  states.push_back({{from.h, from.v}, true});
  for (FWPoint p : through) states.push_back({{p.h, p.v}, true});
  const FWPoint last = through.size() ? *(through.end() - 1) : from;
  states.push_back({{last.h, last.v}, false});
  ws->ScriptPointer(states);
}

std::int16_t LayoutDragTest::XOf(double t) { return std::int16_t(200 + std::floor(t * 100)); }
std::int16_t LayoutDragTest::RulerY() { return std::int16_t(40 - Model()->grid.headerHeight / 2); }

}  // namespace layout_test
