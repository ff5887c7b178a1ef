#pragma once
// A started scene with a layout window double that holds the model, and
// helpers that read the grid back.
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "animator/handoff/light_render_services.h"
#include "animator/layout/layout_entry.h"
#include "animator/layout/layout_model.h"
#include "animator/scene/sound_element_services.h"
#include "animator/scene/tests/scene_test_support.h"
#include "animator/views/time_drag_services.h"
#include "framework/draw/image_buffer.h"
#include "framework/headless/headless_window_system.h"

namespace layout_test {

// What the grid sees of the layout window: its view state.
struct LayoutWindowDouble {
  LayoutViewState state;
};

// Sound elements of a fixed channel layout, start, length, cues and
// selection, whose facade paints a fixed waveform: a black line along the
// middle of the slot image with a tooth every 4 pixels.
class SoundLayoutDouble : public SoundElementServices, public TW_Sound {
 public:
  SoundLayoutDouble();
  ~SoundLayoutDouble() override;
  std::int32_t SoundElement_ChannelLayout(const Element*) override { return layout; }
  double SoundElementStartTime(const Element*) override { return start; }
  double SoundElement_Length(const Element*) override { return length; }
  void SoundElement_GetSelection(const Element*, double& in, double& out) override;
  std::int32_t SoundElementCueCount(const Element*) override { return std::int32_t(cues.size()); }
  double SoundElementCueStart(const Element*, std::int32_t n) override;
  double SoundElementCueLength(const Element*, std::int32_t n) override;
  TW_Sound* SoundElementFacade(const Element*) override { return hasFacade ? this : nullptr; }
  void SoundElementSetStartTime(Element*, double t) override;
  void SoundElement_SetSelection(Element*, double in, double out) override;
  // The layout window never sets these.
  void SoundElementSetSoundFlags(Element*, std::int32_t) override {}
  void SoundElementSetVolumeFraction(Element*, float) override {}
  void SoundElementSetRateFraction(Element*, float) override {}
  bool SoundFacade_IsActive(const Element*) override { return active; }
  void SoundFacade_SetActive(Element*, bool on) override;
  void DrawWaveform(std::int32_t slot, double firstOffset, double lastOffset) override;
  void ResetSlotImage(std::int32_t slot, const FWRect& rect, double firstOffset, double lastOffset) override;
  ImageBuffer* SlotImage(std::int32_t slot) override;
  void DrawSlotImage(FWDrawContext& context, const FWRect& rect, std::int32_t slot) override;

  std::int32_t layout = 1;
  double start = 0, length = 1;
  double selectionIn = 0, selectionOut = 0;
  std::vector<std::pair<double, double>> cues;  // offset, length
  bool hasFacade = true;
  bool active = false;
  int activations = 0;
  bool failOnStart = false;  // setting the start time throws
  std::int32_t lastSlot = -1;
  double lastFirst = -1, lastLast = -1;
  std::unique_ptr<ImageBuffer> slots[7];
};

// Lights that answer nothing but whether they carry a plug-in and use a
// shadow map.
class LightsDouble final : public LightRenderServices {
 public:
  bool LightPlugIn(const Element*, Atlas::FS_Locator*, std::int32_t*, std::uint32_t*) override { return attached; }
  Element* LightGetAttributeSource(const Element*, std::int32_t) override { return nullptr; }
  LightSettings GetLightSettings(const Element*) override { return {}; }
  bool LightUsesShadowMap(const Element*) override { return shadowMap; }
  bool LightReachesGroup(const Element*, const Element*) override { return false; }
  bool LightPortalHolds(const Element*, const Element*) override { return false; }
  void LightTubeEnds(const Element*, double, double[3], double[3]) override {}
  bool LightPlugInData(const Element*, double, std::vector<std::uint8_t>*, bool*) override { return false; }
  StageSettings GetStageSettings(const Element*) override { return {}; }
  Element* LightingStageGetLinkedLight(const Element*, std::int32_t) override { return nullptr; }
  Element* LightingStageShadowLight(const Element*) override { return nullptr; }
  std::int32_t LightingStageShadowKind(const Element*) override { return -1; }
  bool StageReachesGroup(const Element*, const Element*) override { return false; }
  void LightingStageLightPosition(const Element*, std::int32_t, double, double[3]) override {}
  void LightingStageLightAim(const Element*, std::int32_t, double, double[3]) override {}
  void LightingStageLightMatrix(const Element*, std::int32_t, double, Atlas::Matrix4*) override {}
  Atlas::ColorARGB LightingStageLightColor(const Element*, std::int32_t, double) override { return {}; }
  double LightingStageLightIntensity(const Element*, std::int32_t, double) override { return 0; }
  double LightingStageConeValue(const Element*, std::int32_t, double) override { return 0; }
  double LightConeToLens(double) override { return 0; }
  bool attached = false;
  bool shadowMap = false;
};

// Works the change queue off through the layout, as the idle handler does.
void WorkOffLayoutChanges();

// A channel of the value kind added to the element's list (under the folder
// when one is given).
inline Channel* MakeChannel(Element* e, std::int32_t id, std::int16_t kind, Channel* parent = nullptr) {
  ChannelDeclaration d;
  d.valueKind = kind;
  d.id = id;
  d.element = e;
  d.parent = parent;
  d.nameIndex = 12;
  Channel* c = Channel_Create(d);
  Channel* head = Element_GetChannels(e);
  head = ChannelList_Append(head, c, Channel_InsertionPoint(head, parent, nullptr));
  Element_SetChannels(e, head);
  Channel_ResetRefCounts(head);
  return c;
}

// The frames (at 30 per second, counted from 1) of the channel's main keys,
// and whether each is selected, both in time order.
std::vector<double> KeyFrames(Channel* c);
std::vector<bool> KeySelection(Channel* c);

class LayoutTest : public scene_test::SceneTest {
 protected:
  LayoutTest();
  ~LayoutTest() override;
  void SetUp() override;
  void TearDown() override;

  // Opens and closes the window double (the model goes with it).
  void OpenWindow();
  void CloseWindow();
  LayoutModel* Model() { return window_.state.model; }
  LayoutViewState& View() { return window_.state; }
  // Works the change queue off through the layout, as the idle handler does.
  void WorkOffChanges();
  // The grid in the frame: icons, names and the third column side by side
  // below the header strip, the third column scrolled to its start.
  void PlaceGrid(const FWRect& frame);
  // The window open with the sheet of the mode (2 A, 3 C, 4 B) in the third
  // column, every row built with its frame and key columns, in the frame.
  void OpenSheetWindow(std::int16_t mode, const FWRect& frame);

  // Row counts of the six panes.
  std::vector<std::size_t> PaneRowCounts();
  // The name-pane row heads, row by row.
  LayoutCell* Head(std::int32_t row) { return LayoutModel_RowHead(Model(), row); }
  LayoutRow* Row(std::int32_t slot, std::int32_t row) { return LayoutGrid_Row(&Model()->grid, slot, row); }
  // The elements of the element rows, in grid order.
  std::vector<Element*> ElementRows();

  LayoutWindowDouble window_;
  bool open_ = false;
};

// Drawing into a white image of the grid's texts and pictures: the program's
// resources and label tables, and a project at 30 frames per second from 0.
class LayoutPictureTest : public LayoutTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  void MakeImage(int width, int height);
  FWDrawContext& Context() { return *image->GetDrawContext(); }

  int resources_ = 0;
  std::unique_ptr<ImageBuffer> image;
};

// The views' side of a time drag: the wait polls the scripted pointer, and
// the live update counts its calls (and can fail on a step).
class TimeDragDouble : public TimeDragServices {
 public:
  bool FWWaitMouseMoved(FWWindow* window, FWPoint point) override;
  void ScrubBegin() override { ++begun; }
  void ScrubStep() override;
  void ScrubFinish() override { ++finished; }
  void ScrubEnd() override { ++ended; }
  int begun = 0, steps = 0, finished = 0, ended = 0;
  int failAtStep = 0;  // 0: never
  std::function<void()> onStep;
};

// The real undo ring in a scratch Temp folder, for as long as it lives.
class ScratchUndoRing {
 public:
  ScratchUndoRing();
  ~ScratchUndoRing();
  ScratchUndoRing(const ScratchUndoRing&) = delete;
  ScratchUndoRing& operator=(const ScratchUndoRing&) = delete;

 private:
  std::string folder_;
};

// A layout window double on the headless window system, with the real undo
// ring in a scratch Temp folder, the views' drag double, a time bar pane at
// 100 pixels per second from time 0 and a project at 30 frames per second.
class LayoutDragTest : public LayoutTest {
 protected:
  LayoutDragTest();
  ~LayoutDragTest() override;
  void SetUp() override;
  void TearDown() override;
  // Pointer states for the polls: pressed at `from`, through the points,
  // released at the last.
  void Script(FWPoint from, std::initializer_list<FWPoint> through);
  LayoutPane& TimeBarPane() { return Model()->grid.panes[3]; }
  // The x of a time in the time-bar pane.
  std::int16_t XOf(double t);
  std::int16_t RulerY();

  FWHeadlessWindowSystem* ws = nullptr;
  TimeDragDouble drag;
  std::unique_ptr<ScratchUndoRing> undo;
};

}  // namespace layout_test
