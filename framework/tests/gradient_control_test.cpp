// The gradient control: its layout, drawing, the mouse (adding keys through
// the picker, dragging markers along and off the bar), the stored record and
// the plug-in request.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "base/custom_data_requests.h"
#include "base/files/serial_stream.h"
#include "framework/color_picker_services.h"
#include "framework/controls/gradient_control.h"
#include "framework/controls/group.h"
#include "framework/tests/controls_test_support.h"
#include "framework/tests/tracking_recorder.h"

namespace {

class ScriptedPicker : public ColorPickerServices {
 public:
  bool FWRunColorPicker(FWPickerColor& color, const FWString* prompt, bool showAlpha) override {
    prompts.push_back(prompt ? prompt->CString() : "");
    alphaShown = showAlpha;
    if (accept) color = answer;
    return accept;
  }
  bool accept = true;
  bool alphaShown = false;
  FWPickerColor answer{0.25f, 0.5f, 0.75f, 1};  // blue, green, red, alpha
  std::vector<std::string> prompts;
};

class Gradients : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    gradient = Add(new GradientControl(control, FWRect(100, 100, 300, 140)));
    gradient->SetCommandTarget(&recorder);
    ColorPicker::Install(&picker);
  }
  void TearDown() override {
    ColorPicker::Install(nullptr);
    ControlsTest::TearDown();
  }
  GradientData& G() { return gradient->Gradient(); }
  void SetKeys(std::vector<float> positions) {
    ASSERT_TRUE(G().SetCount(std::int32_t(positions.size())));
    for (std::size_t i = 0; i < positions.size(); ++i) G().keys[i] = GradientKey{positions[i], {1, 1, 0, 0}, 0};
  }
  // A window point on the bar at a position, or on the marker row above it.
  FWPoint OnBar(float x) const {
    const GradientLayout l = gradient->Layout();
    return FWPoint(std::int16_t((l.bar.top + l.bar.bottom) / 2), std::int16_t(l.bar.left + x * l.bar.Width()));
  }
  FWPoint OnMarkers(float x) const {
    const GradientLayout l = gradient->Layout();
    return FWPoint(std::int16_t((l.strips[0].top + l.strips[0].bottom) / 2),
                   std::int16_t(l.bar.left + x * l.bar.Width()));
  }
  bool Press(FWPoint where, std::vector<FWPoint> path, std::uint32_t modifiers = 0) {
    std::vector<FWPointerState> then;
    then.push_back(At(where.h, where.v, true));
    for (FWPoint p : path) then.push_back(At(p.h, p.v, true));
    then.push_back(At(path.empty() ? where.h : path.back().h, path.empty() ? where.v : path.back().v, false));
    ws->ScriptPointer(std::move(then));
    FWEvent e;
    e.kind = kMouseDownEvent;
    e.where = where;
    e.modifiers = modifiers;
    const bool taken = gradient->DoMouseDown(&e);
    ws->EndPointerScript();
    return taken;
  }
  // A press on the control away from the bar and the markers: the next press
  // on a marker is not taken as a double click.
  void PressAside() { Press(FWPoint(std::int16_t(gradient->GetFrame().bottom - 1), gradient->GetFrame().left), {}); }
  std::vector<float> Positions() {
    std::vector<float> p;
    for (std::int32_t i = 0; i < G().count; ++i) p.push_back(G().keys[i].position);
    return p;
  }

  GradientControl* gradient = nullptr;
  TrackingRecorder recorder;
  ScriptedPicker picker;
};

TEST_F(Gradients, LayoutOfBothOrientations) {
  // Markers 9 x 8, thick frame, the row before the bar.
  GradientLayout l = gradient->Layout();
  EXPECT_TRUE(l.horizontal);
  EXPECT_EQ(l.markerWidth, 9);
  EXPECT_EQ(l.markerHeight, 8);
  EXPECT_EQ(l.bar, FWRect(104 + 3, 104 + 8 + 3, 296 - 3, 136 - 3));
  EXPECT_EQ(l.strips[0], FWRect(103, 104, 297, 112));
  EXPECT_TRUE(l.strips[1].IsEmpty());
  gradient->SetMarkerRows(7);
  EXPECT_EQ(gradient->GetMarkerRows(), 3);
  gradient->SetThickFrame(false);
  l = gradient->Layout();
  EXPECT_EQ(l.bar, FWRect(104 + 1, 112 + 1, 296 - 1, 128 - 1));
  EXPECT_EQ(l.strips[1], FWRect(101, 128, 299, 136));

  gradient->SetFrame(FWRect(100, 100, 140, 300));
  gradient->SetMarkerRows(0);
  l = gradient->Layout();
  EXPECT_FALSE(l.horizontal);
  EXPECT_EQ(l.bar, FWRect(104 + 9 + 1, 104 + 1, 136 - 1, 296 - 1));
  EXPECT_EQ(l.strips[0], FWRect(104, 101, 113, 299));
  // The first key's marker centred on the bar's top, left of the bar.
  EXPECT_EQ(gradient->MarkerRect(0, 0, l), FWRect(104, 105 - 4, 113, 105 - 4 + 8));
  EXPECT_FLOAT_EQ(gradient->PointToPosition(FWPoint(std::int16_t(l.bar.top + l.bar.Height() / 2), 0), l), 0.5f);
}

TEST_F(Gradients, TheBarShowsTheRampOverACheckerboardInsideItsFrame) {
  SetKeys({0, 1});
  G().keys[0] = GradientKey{0, {1, 0, 0, 0}, 0};
  G().keys[1] = GradientKey{1, {0, 1, 1, 1}, 0};  // transparent white
  gradient->Redraw(false);
  const GradientLayout l = gradient->Layout();
  // Black, white, black rings.
  EXPECT_EQ(Pixel(l.bar.left - 1, l.bar.top + 2) & 0xFFFFFF, 0x000000u);
  EXPECT_EQ(Pixel(l.bar.left - 2, l.bar.top + 2) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(Pixel(l.bar.left - 3, l.bar.top + 2) & 0xFFFFFF, 0x000000u);
  // Opaque black at the start; at the transparent end the halves differ.
  EXPECT_EQ(Pixel(l.bar.left, l.bar.top) & 0xFFFFFF, 0x000000u);
  EXPECT_EQ(Pixel(l.bar.left, l.bar.bottom - 1) & 0xFFFFFF, 0x000000u);
  const int x = l.bar.right - 1;
  EXPECT_NE(Pixel(x, l.bar.top), Pixel(x, l.bar.bottom - 1));
  EXPECT_TRUE(recorder.log.empty());

  // Positions a plug-in stored far outside 0..1 still draw.
  G().keys[0].position = std::nanf("");
  G().keys[1].position = 1e9f;
  gradient->Redraw(false);
  EXPECT_EQ(gradient->MarkerRect(0, 0, l).left, l.bar.left);
  EXPECT_GT(gradient->MarkerRect(1, 0, l).left, 30000);

  std::uint32_t pixels[2];
  const float half[4] = {0.5f, 1, 0.5f, 0};
  GradientColorToBytes(half, pixels);
  EXPECT_EQ(pixels[0], 0xFFFFBF7Fu);  // over white
  EXPECT_EQ(pixels[1], 0xFF7F3F00u);  // over black
}

TEST_F(Gradients, AClickOnTheBarAddsAKeyInThePickedColourUnlessFull) {
  ASSERT_TRUE(Press(OnBar(0.5f), {}));
  ASSERT_EQ(G().count, 3);
  const GradientKey& k = G().keys[1];
  EXPECT_NEAR(k.position, 0.5f, 0.01f);
  EXPECT_FLOAT_EQ(k.component[0], 1);
  EXPECT_FLOAT_EQ(k.component[1], 0.75f);  // red
  EXPECT_FLOAT_EQ(k.component[3], 0.25f);  // blue
  EXPECT_EQ(k.flags, kGradientSelected);
  EXPECT_EQ(picker.prompts, std::vector<std::string>{"Create Color Key"});
  EXPECT_TRUE(picker.alphaShown);
  EXPECT_EQ(recorder.log, "C");

  picker.accept = false;
  Press(OnBar(0.25f), {});
  EXPECT_EQ(G().count, 3);
  ASSERT_TRUE(G().SetCount(24));
  picker.prompts.clear();
  Press(OnBar(0.75f), {});
  EXPECT_EQ(G().count, 24);
  EXPECT_TRUE(picker.prompts.empty());
}

TEST_F(Gradients, DraggedMarkersStopAtTheEndAndAKeyDraggedOffComesBackWhereThePointerReenters) {
  SetKeys({0, 0.2f, 0.6f, 1});
  G().keys[2].flags = kGradientSelected;
  // Shift keeps 0.6 selected; dragged left past the bar's end (still on the
  // control), both move by -0.2 only.
  Press(OnMarkers(0.2f), {OnMarkers(0.1f), OnMarkers(-0.04f)}, kShiftModifier);
  std::vector<float> p = Positions();
  ASSERT_EQ(p.size(), 4u);
  EXPECT_NEAR(p[1], 0.0f, 1e-5f);
  EXPECT_NEAR(p[2], 0.4f, 1e-5f);
  EXPECT_EQ(gradient->TrackedKey(), -1);

  // Off the control and back: deleted, then made again at the pointer in
  // its colour.
  SetKeys({0, 0.5f, 1});
  G().keys[1].component[1] = 0.3f;
  const FWPoint away(std::int16_t(OnBar(0.5f).v + 100), OnBar(0.5f).h);
  recorder.log.clear();
  PressAside();
  Press(OnMarkers(0.5f), {away});
  EXPECT_EQ(Positions(), (std::vector<float>{0, 1}));
  SetKeys({0, 0.5f, 1});
  G().keys[1].component[1] = 0.3f;
  PressAside();
  Press(OnMarkers(0.5f), {away, OnMarkers(0.8f)});
  p = Positions();
  ASSERT_EQ(p.size(), 3u);
  EXPECT_NEAR(p[1], 0.8f, 0.01f);
  EXPECT_FLOAT_EQ(G().keys[1].component[1], 0.3f);
  EXPECT_EQ(G().keys[1].flags, kGradientSelected);

  // Two keys: one dragged off stays.
  SetKeys({0, 1});
  PressAside();
  Press(OnMarkers(1.0f), {away});
  EXPECT_EQ(G().count, 2);
}

TEST_F(Gradients, TheStoredRecordKeepsSettingsAndGradient) {
  gradient->SetMarkerRows(2);
  gradient->SetThickFrame(false);
  SetKeys({0, 0.3f, 1});
  GlobalSerialStream out(nullptr, 0, SerialStream::kWriting);
  gradient->WriteTo(out);
  out.FinishWriting();
  FWMemoryStream& bytes = out.Stream();
  GlobalSerialStream in(bytes.Data(), std::uint32_t(bytes.GetSize()), SerialStream::kReading);
  GradientControl read(control, FWRect(0, 0, 10, 10));
  read.ReadFrom(in);
  EXPECT_EQ(read.GetMarkerRows(), 2);
  EXPECT_FALSE(read.HasThickFrame());
  ASSERT_EQ(read.Gradient().count, 3);
  EXPECT_FLOAT_EQ(read.Gradient().keys[1].position, 0.3f);
  EXPECT_EQ(read.GetFrame(), gradient->GetFrame());
}

TEST_F(Gradients, ThePlugInRequest) {
  std::int32_t value = 0;
  FWView* made = nullptr;
  EXPECT_EQ(GradientControlRequest(nullptr, 100, 0, &value, &made), -1);
  EXPECT_EQ(GradientControlRequest(gradient, 100, 0, nullptr, &made), -4);
  EXPECT_EQ(GradientControlRequest(gradient, 100, 1, &value, &made), -3);
  EXPECT_EQ(GradientControlRequest(gradient, 99, 0, &value, &made), -2);

  void* handle = nullptr;
  ASSERT_EQ(GradientControlRequest(gradient, 100, 0, &handle, &made), 0);
  std::int32_t size = 0;
  EXPECT_EQ(TW_GradientDataRequest(handle, 204, 0, &size), 0);
  EXPECT_EQ(size, 104);
  value = 9;
  EXPECT_EQ(GradientControlRequest(gradient, 104, 0, &value, &made), 0);
  EXPECT_EQ(gradient->GetMarkerRows(), 3);
  value = 0;
  EXPECT_EQ(GradientControlRequest(gradient, 103, 0, &value, &made), 0);
  EXPECT_FALSE(gradient->HasThickFrame());
  EXPECT_EQ(GradientControlRequest(gradient, 105, 0, &value, &made), 0);
  EXPECT_EQ(value, -1);

  // 101: a Group is replaced in its place; any other view is refused.
  auto* group = Add(new Group);
  group->SetFrame(FWRect(10, 10, 200, 50));
  group->SetItemId(12);
  FWView* after = Add(new Group);
  EXPECT_EQ(GradientControlRequest(gradient, 101, 0, &handle, &made), -1);
  ASSERT_EQ(GradientControlRequest(group, 101, 0, &handle, &made), 0);
  auto* placed = dynamic_cast<GradientControl*>(made);
  ASSERT_NE(placed, nullptr);
  EXPECT_EQ(placed->GetItemId(), 12);
  EXPECT_EQ(placed->GetFrame(), FWRect(10, 10, 200, 50));
  EXPECT_EQ(placed->NextPeer(), after);
  EXPECT_EQ(placed->GetParent(), Root());
  // No pictures of their own for the first row: it shows the second row's.
  const std::int32_t ids[4] = {0, 0, 3508, 3509};
  EXPECT_EQ(GradientControlRequest(placed, 102, 0, const_cast<std::int32_t*>(ids), &made), 0);
  EXPECT_EQ(placed->Layout().markerHeight, 8);
}

}  // namespace
