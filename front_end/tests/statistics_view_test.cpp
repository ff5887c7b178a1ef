// The statistics window drawn from a known record, headless.
#include <algorithm>
#include <bit>
#include <cstring>

#include "base/byte_order.h"
#include "framework/application.h"
#include "framework/draw_context.h"
#include "framework/draw/image_buffer.h"
#include "framework/event_manager.h"
#include "framework/headless/headless_window_system.h"
#include "framework/tests/golden_image.h"
#include "framework/view_manager.h"
#include "framework/window.h"
#include "front_end/cam_app.h"
#include "front_end/host_record_state.h"
#include "front_end/render_run.h"
#include "front_end/statistics_view.h"
#include "renderer/Source/StatusReport.h"

namespace {

using namespace Radeda;

// Gives each test a fresh host record and a shown window whose view draws from it; tests write the
// record, then paint or refresh and read pixels back.
class StatisticsViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto system = std::make_unique<FWHeadlessWindowSystem>();
    // Taken before the move below, which leaves the unique_ptr empty; WindowPixel needs the
    // headless system later to reach its surfaces.
    ws = system.get();
    FWSetWindowSystem(std::move(system));
    new FWApp;
    InitHostRecord("/nowhere/Radeda", "12/18/2026");
    window = new Cam_FWWindow;
    // 690 - 50 by 530 - 50 gives a 640 x 480 rectangle.
    ASSERT_TRUE(window->CreateInRect(nullptr, FWRect(50, 50, 690, 530)));
    window->SetBackgroundColor(FWColor::RGB(50, 100, 150));
    view = new Cam_InterfaceRecView(window);
    window->ViewMngr().GetViewTree()->AddLastChild(view);
    window->Show();
  }
  // The application goes first, while the window system its windows belong to still exists. The
  // three raw pointers must not be used after this.
  void TearDown() override {
    FWDeleteApp();
    FWSetWindowSystem(nullptr);
  }
  // The record holds 32-bit words, so the float's bit pattern is stored unchanged: 0.25f goes in
  // as 0x3E800000, not as a rounded integer.
  static void SetFloat(std::uint32_t offset, float v) { RecordSet32(offset, std::bit_cast<std::int32_t>(v)); }
  static void SetColour(int index, std::uint16_t r, std::uint16_t g, std::uint16_t b) {
    // A colour is three 16-bit channels, 6 bytes, so index 2 starts 12 bytes into the table.
    unsigned char* p = CurrentHostRecord() + kSRColours + 6 * index;
    Atlas::StoreLE16(p, r);
    Atlas::StoreLE16(p + 2, g);
    Atlas::StoreLE16(p + 4, b);
  }
  // A record as the renderer leaves it in the middle of a frame.
  void KnownRecord() {
    SetTextSlot(6, "512.0 M");
    SetTextSlot(8, "640 x 480");
    SetTextSlot(25, "3");
    SetTextSlot(41, "1234");
    SetTextSlot(45, "0:01:02");
    SetTextSlot(56, "12.5 G");
    SetTextSlot(43, "Status: Rendering Frame");
    SetTextSlot(44, "cube.png");
    SetTextSlot(57, "8");
    SetTextSlot(58, "32 bits");
    RecordSetText(kSRTitle1, "Rendering Facets");
    RecordSetText(kSRTitle2, "Facet");
    RecordSet32(kSRStartNumber, 0);
    RecordSet32(kSREndNumber, kNoValue);
    RecordSet32(kSRCurrentNumber, 812);
    SetFloat(kSRSubStart, 0.25f);
    SetFloat(kSRSubEnd, 0.75f);
    SetFloat(kSRLevel1, 0.5f);
    SetFloat(kSRLevel2, 0.5f);
    // As the pixels checked in AKnownRecord show, index 0 is the done part of the band, 1 its
    // rest, 2 the finished rows and 3 the pending ones. A channel of 0xFF00 is drawn as byte 0xFF,
    // and 0x8000 as 0x80.
    SetColour(0, 0, 0xFF00, 0);
    SetColour(1, 0xFF00, 0xFF00, 0);
    SetColour(2, 0, 0, 0xFF00);
    SetColour(3, 0x8000, 0x8000, 0x8000);
    // Frame 6 of 1 to 11 gives (6 - 1) / (11 - 1), the half-filled frame bar the test expects.
    RecordSet32(kSRFirstFrame, 1);
    RecordSet32(kSRLastFrame, 11);
    RecordSet32(kSRCurrentFrame, 6);
    // A red square in the preview.
    ImageBuffer* preview = view->Preview();
    for (int y = 60; y < 100; ++y)
      for (int x = 80; x < 120; ++x) preview->Row32(y)[x] = 0xFFFF0000u;
  }
  // A pixel at a point of the view (window units), as drawn on the surface.
  std::uint32_t WindowPixel(int x, int y) {
    // The surface includes the window's frame, so a view point has to be converted to device
    // coordinates before it can index the pixels. The mask drops the top byte and leaves red,
    // green and blue for comparison.
    FWDrawContext context(view);
    const FWPixelPoint p = context.DevicePoint(x, y);
    const FWSurface s = ws->GetSurface(window->GetNativeWindow());
    return reinterpret_cast<const std::uint32_t*>(s.pixels + p.y * s.rowBytes)[p.x] & 0xFFFFFF;
  }
  void Paint() { FWUpdateWindowNow(window->GetNativeWindow()); }

  FWHeadlessWindowSystem* ws = nullptr;
  Cam_FWWindow* window = nullptr;
  Cam_InterfaceRecView* view = nullptr;
};

TEST_F(StatisticsViewTest, AKnownRecord) {
  KnownRecord();
  Paint();
  const FWSurface s = ws->GetSurface(window->GetNativeWindow());
  ASSERT_NE(s.pixels, nullptr);
  // The view's own drawing, without the window's frame around it.
  const FWPixelPoint origin = FWDrawContext(view).DevicePoint(0, 0);
  // Limits the compared area to what the surface holds beyond the view's origin, so the comparison
  // does not read past its edge.
  const int width = std::min(640, s.width - origin.x), height = std::min(480, s.height - origin.y);
  EXPECT_TRUE(MatchesGolden("statistics", s.pixels + origin.y * s.rowBytes + origin.x * 4, width, height,
                            s.rowBytes));
  // The preview at (375, 266), the band picture's parts, the frame bar half done.
  EXPECT_EQ(WindowPixel(375 + 90, 266 + 70), 0xFF0000u);
  // Inside the preview but outside the red square, which starts at column 80 and row 60.
  EXPECT_EQ(WindowPixel(375 + 10, 266 + 10), 0x000000u);
  EXPECT_EQ(WindowPixel(100, 266), 0x0000FFu);  // finished rows
  EXPECT_EQ(WindowPixel(60, 300), 0x00FF00u);   // done part of the band
  EXPECT_EQ(WindowPixel(250, 300), 0xFFFF00u);  // rest of the band
  EXPECT_EQ(WindowPixel(100, 355), 0x808080u);  // pending rows
  EXPECT_EQ(WindowPixel(100, 412), 0x000000u);  // frame bar, done
  EXPECT_NE(WindowPixel(250, 412), 0x000000u);  // frame bar, to come
  // Labels and values sit where they belong.
  EXPECT_EQ(view->TextSlotItem(6)->rect, FWRect(103, 125, 183, 137));
  EXPECT_EQ(view->TextSlotItem(56)->rect, FWRect(556, 100, 653, 112));
  EXPECT_EQ(view->TextSlotItem(2), nullptr);
  EXPECT_EQ(view->TextSlotItem(42), nullptr);
}

TEST_F(StatisticsViewTest, AChangedRectangleOutsideThePreviewIsClipped) {
  Paint();
  // Row 0 runs into row 1 beyond column 240: an unclipped rectangle there
  // would make row 1's first pixels opaque.
  ImageBuffer* preview = view->Preview();
  // The test relies on rows without padding: only then does column 240 of row 0 share its address
  // with column 0 of row 1.
  ASSERT_EQ(preview->GetRowBytes(), kPreviewWidth * 4);
  // The top byte is zero, so any write that makes these pixels opaque shows up in the comparison
  // below.
  for (int x = 0; x < 20; ++x) preview->Row32(1)[x] = 0x00123456u;
  // Left, top, right, bottom: columns 230 to 259 of row 0. Unclipped, columns 240 to 259 would
  // land on columns 0 to 19 of row 1.
  const std::int32_t dirty[4] = {230, 0, 260, 1};
  for (int i = 0; i < 4; ++i) RecordSet32(kHRPreviewDirty + 4 * i, dirty[i]);
  view->RefreshChanged();
  for (int x = 0; x < 20; ++x) EXPECT_EQ(preview->Row32(1)[x], 0x00123456u) << x;
  EXPECT_EQ(preview->Row32(0)[235] >> 24, 0xFFu);
  // Negative edges move to 0 and the bottom stops at the preview's 180 rows; a rectangle wholly to
  // the right comes back as all zeros.
  EXPECT_EQ(ClipToPreview(-5, -5, 10, 400), FWRect(0, 0, 10, 180));
  EXPECT_EQ(ClipToPreview(300, 0, 400, 10), FWRect(0, 0, 0, 0));
}

TEST_F(StatisticsViewTest, RefreshDrawsWhatChangedAndClearsTheMarks) {
  Paint();
  // First and last frame are equal, so there is no span to divide by when the bar's filled share
  // is worked out.
  RecordSet32(kSRFirstFrame, 4);
  RecordSet32(kSRLastFrame, 4);
  RecordSet32(kSRCurrentFrame, 4);
  RecordSet32(kSRFrameChanged, 7);
  RecordSet32(kSRProgressChanged, 0x3F);
  RecordSet32(kSREndNumber, kNoValue);
  SetTextSlot(9, "4 x 4");
  view->RefreshChanged();
  EXPECT_EQ(RecordGet32(kSRFrameChanged), 0);
  EXPECT_EQ(RecordGet32(kSRProgressChanged), 0);
  EXPECT_EQ(RecordGet32(TextSlotFlagOffset(9)), 0);
  // One frame: the bar is left as it was drawn (erased).
  EXPECT_NE(WindowPixel(60, 412), 0x000000u);
  EXPECT_EQ(NumberText(kNoValue), "");
  EXPECT_EQ(NumberText(-7), "-7");
}

// With the band's start, end and levels all zero, nothing is finished or in progress, so the top,
// middle and bottom samples must all have the pending colour.
TEST_F(StatisticsViewTest, ABandAtTheTopLeavesOnlyThePendingRows) {
  SetFloat(kSRSubStart, 0);
  SetFloat(kSRSubEnd, 0);
  SetFloat(kSRLevel1, 0);
  SetFloat(kSRLevel2, 0);
  SetColour(1, 0xFF00, 0xFF00, 0);
  SetColour(2, 0, 0, 0xFF00);
  SetColour(3, 0x8000, 0x8000, 0x8000);
  Paint();
  for (int y : {265, 300, 362}) EXPECT_EQ(WindowPixel(100, y), 0x808080u) << y;
}

TEST_F(StatisticsViewTest, AHiddenWindowIsNotRefreshed) {
  Paint();
  SetStatisticsView(view);
  window->Hide();
  SetTextSlot(9, "4 x 4");
  RenderProgressCallback();
  // The flag must survive while the window is hidden; otherwise the new text would be missed when
  // the window is shown again.
  EXPECT_EQ(RecordGet32(TextSlotFlagOffset(9)), 1);
  window->Show();
  RenderProgressCallback();
  EXPECT_EQ(RecordGet32(TextSlotFlagOffset(9)), 0);
  // The callback reaches the view through this shared setting, so it is cleared before TearDown
  // deletes the application and its windows.
  SetStatisticsView(nullptr);
}

}  // namespace
