// The camera window's rotoscope plate: footage of the view element's
// background source read frame by frame, its frame rules, its jog control
// and what an unreadable file leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>
#include <cmath>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include "animator/channels/channel_reads.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/project_time.h"
#include "animator/elements/records/light_record.h"
#include "animator/elements/records/match_move_record.h"
#include "animator/elements/records/rotoscope_layer_record.h"
#include "animator/handoff/preview_settings.h"
#include "animator/media/vid_engines.h"
#include "animator/media/vid_file_locator.h"
#include "animator/palettes/image_display_services.h"
#include "animator/palettes/projected_image.h"
#include "animator/scene/camera_view_sync_services.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_kind_routines.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/tests/scene_test_support.h"
#include "animator/shell/tool_cursor_services.h"
#include "animator/views/camera_background_services.h"
#include "animator/views/camera_image_frame.h"
#include "animator/views/camera_view_sync.h"
#include "animator/views/cursor_idlers.h"
#include "animator/views/display_settings.h"
#include "animator/views/preview_renderer.h"
#include "animator/views/rotoscope_plate.h"
#include "animator/views/tests/light_record_routines.h"
#include "animator/views/tw_window_view.h"
#include "animator/views/view_colours.h"
#include "animator/views/view_display_services.h"
#include "animator/views/view_element.h"
#include "animator/views/view_preview.h"
#include "animator/views/view_strip_layout.h"
#include "base/files/resource_file.h"
#include "base/math/matrix.h"
#include "base/tests/scratch_folder.h"
#include "framework/application.h"
#include "framework/controls/jog_controller.h"
#include "framework/document.h"
#include "framework/draw/image_buffer.h"
#include "framework/draw_context.h"
#include "framework/event.h"
#include "framework/event_manager.h"
#include "framework/headless/headless_window_system.h"
#include "framework/image_codec/png_file.h"
#include "framework/queued_window_system.h"
#include "framework/window.h"

namespace {

// The camera's background source: a layer, a match-move record, or the
// map behind the view element.
class BackgroundDouble : public CameraBackgroundServices {
 public:
  std::int32_t CameraBackgroundRects(const Element*, double, const FWRect& frame, FWRect* image,
                                     FWRect* placed) override {
    if (!layer && !matchMove && !elementMap) return 0;
    if (!layer && !matchMove) {
      // The map lies over the frame's left half.
      *image = FWRect(0, 0, 4, 2);
      *placed = FWRect(frame.left, frame.top, frame.left + frame.Width() / 2, frame.bottom);
      return kBackgroundMap;
    }
    *image = layer ? layer->imageRect : matchMove->rect;
    *placed = frame;
    return layer ? kBackgroundLayer : kBackgroundMatchMove;
  }
  const MatchMoveRecord* CameraMatchMove(const Element*) override { return matchMove; }
  const RotoscopeLayer* CameraRotoscopeLayer(const Element*) override { return layer; }
  bool CameraBackgroundViewDependent(const Element*) override { return viewDependent; }
  bool CameraBackgroundPlacement(const Element*, double, std::array<double, 9>* out) override {
    if (onPlacement) onPlacement();
    if (!viewDependent) return false;
    *out = placement;
    return true;
  }
  bool CameraBackgroundFillsFrame(const Element*) override { return viewDependent && fillsFrame; }
  bool ViewElementMap(const Element*, VideoImage::Vid_FileLocator* file, std::int32_t* mode,
                      bool* drawnForView) override {
    if (!elementMap) return false;
    *file = *elementMap, *mode = 0, *drawnForView = viewDependent;
    return true;
  }
  // A map looked up by direction: the backdrop given, with what it was
  // asked for.
  bool ViewElementMapBackdrop(const Element*, double, const Atlas::Matrix4& view, double lens, std::int32_t width,
                              std::int32_t height, MapBackdrop* out) override {
    if (!backdrop) return false;
    backdropView = view, backdropLens = lens, backdropSize = {width, height};
    *out = *backdrop;
    return true;
  }
  // The map's frame rule: its frames backwards.
  bool ViewElementMapFrame(const Element*, std::int32_t sceneFrame, std::int32_t frameCount,
                           std::int32_t* imageFrame) override {
    if (!elementMap) return false;
    askedFrameCount = frameCount;
    *imageFrame = frameCount - 1 - ((sceneFrame % frameCount) + frameCount) % frameCount;
    return true;
  }
  bool CameraBackgroundSourceIs(const Element*, const void* record) override {
    return record && (record == map || record == matchMove);
  }
  const RotoscopeLayer* layer = nullptr;
  const MatchMoveRecord* matchMove = nullptr;
  // The camera's background map record.
  const void* map = nullptr;
  // Runs each time the camera window asks where a view-drawn plate lies.
  std::function<void()> onPlacement;
  // A map projected from the view element: drawn for the view.
  bool viewDependent = false;
  bool fillsFrame = false;
  std::array<double, 9> placement{0, 0, 0, 1, 0, 0, 0, 1, 0};
  const VideoImage::Vid_FileLocator* elementMap = nullptr;
  std::int32_t askedFrameCount = 0;
  std::optional<MapBackdrop> backdrop;
  Atlas::Matrix4 backdropView;
  double backdropLens = 0;
  std::array<std::int32_t, 2> backdropSize{};
};

class CameraRotoscopeTest : public scene_test::SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    FWSetWindowSystem(std::make_unique<FWHeadlessWindowSystem>(FWHeadlessScreen(1280, 1024)));
    auto* app = new FWApp();
    document = new FWDocument();
    app->AddDocument(document);
    app->SetCurrentDocument(document);
    resources = scene_test::OpenProgramResources();
    ASSERT_NE(resources, 0);
    DisplaySettings_Init();
    InitViewColors();
    VideoImage::Vid_RegisterEngines();
    ViewElement_Reset();
    camera = Add(kKindCamera);
    SetViewElement(camera);
    CameraBackgrounds::Install(&background);
    ImageDisplay_Install();
    gProjectTime.currentFrame = 1;
    view = new TWWindowView(kCameraView);
    view->MoveTo(10, 10);
    view->SetSize(320, 255);
    view->Resized();
    view->Show();
    Drain();
  }
  void TearDown() override {
    gProjectTime.currentFrame = 1;
    CameraBackgrounds::Install(nullptr);
    ImageDisplay::Install(nullptr);
    FWFlushDeferredDeletes();
    FWGetApp()->SetCurrentDocument(nullptr);
    FWGetApp()->RemoveDocument(document);
    delete document;
    FWDeleteApp();
    if (resources) CloseResourceFile(resources);
    FWSetWindowSystem(nullptr);
    ViewElement_Reset();
    SetCameraImageFrame(FWRect(0, 0, 0, 0));
    Drain();
    SceneTest::TearDown();
  }
  // A 4 x 2 PNG of one colour.
  std::string WritePng(const std::string& name, std::array<std::uint8_t, 3> rgb) {
    std::vector<std::uint8_t> bgra;
    for (int i = 0; i < 8; ++i) bgra.insert(bgra.end(), {rgb[2], rgb[1], rgb[0], 255});
    const std::string path = folder.Path() + "/" + name;
    std::string error;
    EXPECT_TRUE(FWWritePngBGRA(path, bgra.data(), 4, 2, 16, error)) << error;
    return path;
  }
  // Frames 1-3 red, green and blue; the layer shows it.
  void ThreeFrameLayer() {
    WritePng("plate0001.png", {255, 0, 0});
    WritePng("plate0002.png", {0, 255, 0});
    WritePng("plate0003.png", {0, 0, 255});
    layer.source = VideoImage::Vid_FileLocator(Atlas::FS_Locator((folder.Path() + "/plate0001.png").c_str()), true);
    layer.imageRect = FWRect(0, 0, 4, 2);
    layer.sequence.endMode = 2;
    background.layer = &layer;
  }
  // A still of one colour as the camera's layer.
  void StillLayer(std::array<std::uint8_t, 3> rgb) {
    layer.source = VideoImage::Vid_FileLocator(Atlas::FS_Locator(WritePng("still.png", rgb).c_str()));
    layer.imageRect = FWRect(0, 0, 4, 2);
    background.layer = &layer;
  }
  FWJogController* Jog() { return dynamic_cast<FWJogController*>(view->FindControl(kJogControl)); }
  // The colour of the plate's image (blue, green, red) once shown.
  std::array<int, 3> PlateColour() {
    view->DrawRotoscope();
    const ImageBuffer* image = view->GetRotoscope()->Image();
    if (!image) return {-1, -1, -1};
    const std::uint8_t* p = image->GetPixels();
    return {p[0], p[1], p[2]};
  }
  // A one-pass preview of frames 1-3 over the three-frame sequence as a
  // map drawn for the view.
  void ViewDrawnSequenceForAPreview() {
    Time_ResetDefaults();
    gProjectTime.rangeMode = 2;
    gProjectTime.rangeFirst = 1;
    gProjectTime.rangeLast = 3;
    InitPreviewSettings();
    GetPreviewSettings().loop = false;
    ViewPreview_Install(true);
    background.viewDependent = background.fillsFrame = true;
    ThreeFrameLayer();
    background.layer = nullptr;
    sequence = layer.source;
    background.elementMap = &sequence;
    view->RefreshRotoscope(true);
  }
  // A still of one colour as the map behind the view element.
  void StillMap(std::array<std::uint8_t, 3> rgb) {
    still = VideoImage::Vid_FileLocator(Atlas::FS_Locator(WritePng("map.png", rgb).c_str()));
    background.elementMap = &still;
  }
  // The plate's picture at a frame pixel, and the backdrop's.
  static std::array<int, 3> At(const ImageBuffer* image, int x, int y) {
    if (!image) return {-1, -1, -1};
    const std::uint8_t* p = image->GetPixels() + y * image->GetRowBytes() + x * 4;
    return {p[0], p[1], p[2]};
  }
  // A map's placement seen from the window's view: centre (x, y, z) and
  // half-axes along the view's right and up, in the world.
  std::array<double, 9> InView(double x, double y, double z, double halfWidth, double halfHeight) {
    Atlas::Matrix4 back;
    EXPECT_TRUE(Atlas::MatrixInvert(view->GetViewSet().Current().GetMatrix(), back));
    auto map = [&](const double v[3], bool point, double* out) {
      for (int k = 0; k < 3; ++k)
        out[k] = v[0] * back.m[0][k] + v[1] * back.m[1][k] + v[2] * back.m[2][k] + (point ? back.m[3][k] : 0);
    };
    std::array<double, 9> placement{};
    const double centre[3] = {x, y, z}, right[3] = {halfWidth, 0, 0}, up[3] = {0, halfHeight, 0};
    map(centre, true, placement.data());
    map(right, false, placement.data() + 3);
    map(up, false, placement.data() + 6);
    return placement;
  }
  static constexpr std::array<int, 3> kBackdropBGR{216, 209, 206};
  VideoImage::Vid_FileLocator still;
  VideoImage::Vid_FileLocator sequence;

  ScratchFolder folder;
  LightRecordRoutines lightRoutines;
  BackgroundDouble background;
  RotoscopeLayer layer;
  Element* camera = nullptr;
  TWWindowView* view = nullptr;
  FWDocument* document = nullptr;
  int resources = 0;
};

TEST_F(CameraRotoscopeTest, AThreeFrameSequenceRunsTheJogOneToThreeAndThePlateFollowsTheTime) {
  ThreeFrameLayer();
  view->RefreshRotoscope(true);
  ASSERT_NE(view->GetRotoscope(), nullptr);
  ASSERT_TRUE(view->RotoscopeHasPicture());
  EXPECT_EQ(view->GetRotoscope()->FrameCount(), 3);
  ASSERT_NE(Jog(), nullptr);
  EXPECT_TRUE(Jog()->IsVisible());
  EXPECT_EQ(Jog()->GetMinimum(), 1);
  EXPECT_EQ(Jog()->GetMaximum(), 3);
  EXPECT_EQ(Jog()->GetValue(), 1);
  EXPECT_EQ(PlateColour(), (std::array<int, 3>{0, 0, 255})) << "frame 1, red";

  // A time change reaches the camera window as code 7.
  for (const auto& [frame, bgr] : {std::pair{2, std::array<int, 3>{0, 255, 0}}, {3, {255, 0, 0}}, {9, {255, 0, 0}}}) {
    SCOPED_TRACE(frame);
    gProjectTime.currentFrame = frame;
    SyncCameraWindowToViewElement();
    EXPECT_EQ(view->GetRotoscopeFrame(), std::min(frame, 3));
    EXPECT_EQ(Jog()->GetValue(), std::min(frame, 3));
    ASSERT_TRUE(view->DrawRotoscope());
    EXPECT_EQ(PlateColour(), bgr);
  }
  // The backdrop holds the frame's picture where the image frame is.
  const ImageBuffer* backdrop = view->GetShadeRec().GetBackgroundImage();
  ASSERT_NE(backdrop, nullptr);
  const FWRect placed = view->GetRotoscope()->PlacedRect();
  ASSERT_FALSE(placed.IsEmpty());
  EXPECT_EQ(placed, GetCameraImageFrame());

  // Dragging the jog steps the plate to its value.
  Jog()->SetValueNoDraw(2);
  std::int32_t phase = 1;
  EXPECT_TRUE(view->DoControlTracking(Jog(), reinterpret_cast<FWEvent*>(&phase)));
  EXPECT_EQ(view->GetRotoscopeFrame(), 2);
  EXPECT_EQ(PlateColour(), (std::array<int, 3>{0, 255, 0}));
}

TEST_F(CameraRotoscopeTest, AnUnreadableFileLeavesThePlateEmptyAndTheJogHidden) {
  ThreeFrameLayer();
  view->RefreshRotoscope(true);
  ASSERT_TRUE(Jog()->IsVisible());
  struct Case {
    const char* what;
    std::string contents;
  };
  for (const Case& c : {Case{"no file", ""}, Case{"not an image", "this is no picture"},
                        Case{"a cut PNG", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
                        Case{"a PNG header of 40000 x 40000",
                             std::string("\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00"
                                         "\x9c\x40\x00\x00\x9c\x40\x08\x06\x00\x00\x00\x51\x0c\x0e\x05",
                                         33)}}) {
    SCOPED_TRACE(c.what);
    const std::string path = folder.Path() + "/bad" + std::to_string(c.contents.size()) + ".png";
    if (!c.contents.empty()) {
      FILE* f = std::fopen(path.c_str(), "wb");
      ASSERT_NE(f, nullptr);
      std::fwrite(c.contents.data(), 1, c.contents.size(), f);
      std::fclose(f);
    }
    RotoscopeLayer bad;
    bad.source = VideoImage::Vid_FileLocator(Atlas::FS_Locator(path.c_str()));
    background.layer = &bad;
    view->RefreshRotoscope(true);
    EXPECT_FALSE(view->RotoscopeHasPicture());
    EXPECT_FALSE(view->GetRotoscope()->HasSource());
    EXPECT_FALSE(Jog()->IsVisible());
    EXPECT_FALSE(view->DrawRotoscope());
    background.layer = &layer;
    view->RefreshRotoscope(true);
    ASSERT_TRUE(Jog()->IsVisible()) << "good footage again";
  }
}

// A frame file cut short in the middle of the footage blanks that frame
// only: the plate shows the frames after it again.
TEST_F(CameraRotoscopeTest, ADamagedFrameInTheFootageLeavesOnlyThatFrameBlank) {
  ThreeFrameLayer();
  const std::string cut = folder.Path() + "/plate0002.png";
  std::filesystem::resize_file(cut, 30);
  view->RefreshRotoscope(true);
  ASSERT_TRUE(view->RotoscopeHasPicture());
  gProjectTime.currentFrame = 2;
  SyncCameraWindowToViewElement();
  EXPECT_FALSE(view->DrawRotoscope()) << "the cut frame shows the plain backdrop";
  gProjectTime.currentFrame = 3;
  SyncCameraWindowToViewElement();
  ASSERT_TRUE(view->DrawRotoscope());
  EXPECT_EQ(PlateColour(), (std::array<int, 3>{255, 0, 0}));
}

TEST_F(CameraRotoscopeTest, ASingleFrameNeverShowsTheJogAndKeepsItsFrame) {
  layer.source = VideoImage::Vid_FileLocator(Atlas::FS_Locator(WritePng("still.png", {10, 20, 30}).c_str()));
  layer.imageRect = FWRect(0, 0, 4, 2);
  background.layer = &layer;
  view->RefreshRotoscope(true);
  ASSERT_TRUE(view->RotoscopeHasPicture());
  EXPECT_FALSE(Jog()->IsVisible());
  view->GetRotoscope();
  gProjectTime.currentFrame = 5;
  SyncCameraWindowToViewElement();
  EXPECT_EQ(view->GetRotoscope()->LoadedFrame(), 1);
  EXPECT_EQ(PlateColour(), (std::array<int, 3>{30, 20, 10}));
}

// Half-transparent footage: mode 0 shows its colour as read, mode 1 lies
// over the backdrop and mode 2 over black; modes 1 and 2 are opaque.
TEST_F(CameraRotoscopeTest, TheChannelModeShowsFootageOverTheBackdropOrTheKeyColour) {
  std::vector<std::uint8_t> bgra;
  for (int i = 0; i < 8; ++i) bgra.insert(bgra.end(), {0, 0, 200, 128});
  std::string error;
  ASSERT_TRUE(FWWritePngBGRA(folder.Path() + "/half.png", bgra.data(), 4, 2, 16, error)) << error;
  layer.source = VideoImage::Vid_FileLocator(Atlas::FS_Locator((folder.Path() + "/half.png").c_str()));
  layer.imageRect = FWRect(0, 0, 4, 2);
  background.layer = &layer;
  struct Case {
    std::int32_t mode;
    std::array<int, 4> bgra;
  };
  // 200 red at alpha 128 over (206, 209, 216) and over black.
  for (const Case& c : {Case{0, {0, 0, 200, 128}}, {1, {108, 105, 203, 255}}, {2, {0, 0, 100, 255}}}) {
    SCOPED_TRACE(c.mode);
    layer.mode = c.mode;
    view->RefreshRotoscope(true);
    ASSERT_TRUE(view->RotoscopeHasPicture());
    const std::uint8_t* p = view->GetRotoscope()->Image()->GetPixels();
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(p[i], c.bgra[i], 1) << i;
  }
}

TEST_F(CameraRotoscopeTest, AMatchMovedCameraShowsItsFootageFromTheFirstImageWithinItsRange) {
  // Start 10, length 5 over a footage of 40 frames.
  struct Case {
    std::int32_t sceneFrame, sourceFrame;
  };
  for (const Case& c : {Case{-3, 11}, {0, 11}, {1, 11}, {3, 13}, {5, 15}, {6, 15}, {500, 15}})
    EXPECT_EQ(MatchMoveSourceFrame(10, 5, 40, c.sceneFrame), c.sourceFrame) << c.sceneFrame;
  EXPECT_EQ(MatchMoveSourceFrame(10, 50, 12, 30), 12) << "never past the footage";
  EXPECT_EQ(MatchMoveSourceFrame(2147483000, 2147483000, 2147483647, 2147483000), 2147483647) << "no overflow";
  // A damaged record's first image, before the scene's first frame.
  EXPECT_EQ(MatchMoveSourceFrame(std::numeric_limits<std::int32_t>::max(), 5, 40, 0), 40) << "no overflow";
  EXPECT_EQ(MatchMoveSourceFrame(std::numeric_limits<std::int32_t>::min(), 5, 40, -1), 1);

  ThreeFrameLayer();
  MatchMoveRecord record;
  record.file = layer.source;
  record.rect = FWRect(0, 0, 4, 2);
  record.frames[0] = 1, record.frames[1] = 1;
  background.layer = nullptr;
  background.matchMove = &record;
  view->RefreshRotoscope(true);
  ASSERT_TRUE(view->RotoscopeHasPicture());
  EXPECT_EQ(PlateColour(), (std::array<int, 3>{0, 255, 0})) << "scene frame 1 shows image 2";
  gProjectTime.currentFrame = 3;
  SyncCameraWindowToViewElement();
  ASSERT_TRUE(view->DrawRotoscope());
  EXPECT_EQ(PlateColour(), (std::array<int, 3>{0, 255, 0})) << "the range holds one image";
}

// A preview over a plate draws the window's marks itself, with the image
// frame's outline; without a plate the window's own overlay draws first.
TEST_F(CameraRotoscopeTest, APreviewOverAPlateOutlinesTheImageFrameAndWithoutOneDrawsTheWindowsOverlay) {
  view->PrepareDisplay();
  view->FitCameraImage();
  const FWRect frame = GetCameraImageFrame();
  ASSERT_FALSE(frame.IsEmpty());
  const FWRect port(0, 0, 320, 255);
  // The overlay of a preview drawn over grey: the pixel on the frame's top
  // edge, halfway along it.
  const auto edge = [&] {
    PreviewRenderer renderer(view, view->GetViewArea(), view->GetDrawArea(), 8, 0, 0);
    ImageBuffer image(port, 32);
    FWDrawContext pen(&image);
    pen.PaintRectWithColor(nullptr, FWColor::RGB(128, 128, 128));
    view->GetShadeRec().GetOverlayProc()->Draw(&pen, port);
    const std::uint8_t* p = image.GetPixels() + frame.top * image.GetRowBytes() + (frame.left + frame.right) / 2 * 4;
    return std::array<int, 3>{p[0], p[1], p[2]};
  };
  EXPECT_EQ(edge(), (std::array<int, 3>{128, 128, 128})) << "no plate: the window's overlay leaves the edge";
  ThreeFrameLayer();
  view->RefreshRotoscope(true);
  ASSERT_TRUE(view->RotoscopeHasPicture());
  EXPECT_EQ(edge(), (std::array<int, 3>{0, 0, 0})) << "the plate's preview outlines the frame";
  EXPECT_EQ(view->GetShadeRec().GetOverlayProc(), &TheReblendFore()) << "the window's overlay is back";
}

// The footage is read again only when what it shows may have changed: the
// still is repainted on disk to see whether the plate read it.
TEST_F(CameraRotoscopeTest, AMovedCameraDrawsAViewDrawnPlateAgainAndAPlainOneNot) {
  background.fillsFrame = true;
  for (const bool drawnForView : {false, true}) {
    SCOPED_TRACE(drawnForView ? "drawn for the view" : "plain map");
    background.viewDependent = drawnForView;
    StillMap({255, 0, 0});
    view->RefreshRotoscope(true);
    ASSERT_TRUE(view->RotoscopeHasPicture());
    EXPECT_EQ(view->GetRotoscope()->ViewDependent(), drawnForView);
    // A view-drawn picture is drawn when the window shows it.
    ASSERT_TRUE(view->DrawRotoscope());
    StillMap({0, 255, 0});
    EXPECT_FALSE(view->UpdateRotoscope()) << "the camera stayed";
    EXPECT_EQ(PlateColour(), (std::array<int, 3>{0, 0, 255}));

    Atlas::Matrix4 moved;
    moved.m[3][0] = 2.5, moved.m[3][2] = -4;
    view->GetViewSet().SetCameraPlacement(moved);
    EXPECT_EQ(view->UpdateRotoscope(), drawnForView);
    EXPECT_EQ(PlateColour(), drawnForView ? (std::array<int, 3>{0, 255, 0}) : (std::array<int, 3>{0, 0, 255}));
    EXPECT_FALSE(view->UpdateRotoscope()) << "drawn for the view where the camera now is";
    view->GetViewSet().SetCameraPlacement(Atlas::Matrix4{});
  }
  // A layer beside a view-drawn map shows as it is.
  StillLayer({255, 0, 0});
  view->RefreshRotoscope(true);
  ASSERT_TRUE(view->RotoscopeHasPicture());
  EXPECT_FALSE(view->GetRotoscope()->ViewDependent());
  EXPECT_EQ(view->GetRotoscope()->Image()->Width(), 4) << "the footage's own picture";
}

TEST_F(CameraRotoscopeTest, ANewLensOrPlacementMarksAViewDrawnPlateStaleAndDrawsItAgain) {
  WithValue(AddChannel(camera, 2000), 1.5);
  background.fillsFrame = true;
  StillMap({255, 0, 0});
  view->RefreshRotoscope(true);
  ASSERT_TRUE(view->DrawRotoscope());
  EXPECT_FALSE(view->RotoscopeLensChanged(5.0)) << "a map not drawn for the view has no lens";

  background.viewDependent = true;
  view->RefreshRotoscope(true);
  ASSERT_TRUE(view->DrawRotoscope());
  ASSERT_TRUE(view->GetRotoscope()->Drawn());
  EXPECT_FALSE(view->RotoscopeLensChanged()) << "the lens it was drawn with";
  EXPECT_FALSE(view->RotoscopeLensChanged(1.5));
  EXPECT_TRUE(view->RotoscopeLensChanged(2.0));
  EXPECT_FALSE(view->GetRotoscope()->Drawn()) << "stale";
  EXPECT_TRUE(view->DrawRotoscope());
  EXPECT_TRUE(view->GetRotoscope()->Drawn());
  EXPECT_FALSE(view->RotoscopeLensChanged(2.0));
  EXPECT_TRUE(view->RotoscopeLensChanged(std::nan(""))) << "a damaged lens once";
  EXPECT_FALSE(view->RotoscopeLensChanged(std::nan("")));

  // Through the camera's own channel, after a time or camera change.
  view->RefreshRotoscope(true);
  ASSERT_TRUE(view->DrawRotoscope());
  StillMap({0, 255, 0});
  EXPECT_FALSE(view->UpdateRotoscope());
  WithValue(Channel_FindById(Element_GetChannels(camera), 2000), 3.0);
  EXPECT_TRUE(view->UpdateRotoscope());
  EXPECT_EQ(PlateColour(), (std::array<int, 3>{0, 255, 0}));

  // The map's placement moved with the view still.
  StillMap({0, 0, 255});
  background.placement[0] = 7;
  EXPECT_TRUE(view->UpdateRotoscope());
  EXPECT_EQ(PlateColour(), (std::array<int, 3>{255, 0, 0}));
  EXPECT_FALSE(view->UpdateRotoscope());
}

// The camera a view-drawn plate was drawn for is deleted: the plate only
// ever compares it, so nothing of it is read after.
TEST_F(CameraRotoscopeTest, AViewDrawnPlateOutlivesItsCamera) {
  background.viewDependent = true;
  background.fillsFrame = true;
  WithValue(AddChannel(camera, 2000), 1.5);
  StillMap({255, 0, 0});
  view->RefreshRotoscope(true);
  ASSERT_TRUE(view->GetRotoscope()->ViewDependent());
  // As the scene's removal does: the view element first moves off it.
  ViewElement_Reset();
  ElementList_Remove(camera);
  Element_Delete(camera);
  camera = nullptr;
  EXPECT_FALSE(view->RotoscopeLensChanged(4.0));
  Atlas::Matrix4 moved;
  moved.m[3][1] = 1;
  view->GetViewSet().SetCameraPlacement(moved);
  view->UpdateRotoscope();
  view->DrawRotoscope();
}

// The map behind the view element: a light's projected map, a camera's
// background map record.
TEST_F(CameraRotoscopeTest, AMapBehindTheViewElementShowsAndADamagedMapLeavesThePlateEmpty) {
  Element_SetKindRoutines(kKindLight, &lightRoutines);
  Element* spot = Add(kKindLight);
  Light_Record(spot)->type = kLightSpot;
  for (Element* element : {spot, camera}) {
    SCOPED_TRACE(element == spot ? "spot light" : "camera");
    SetViewElement(element);
    ASSERT_EQ(GetViewElement(), element);
    background.elementMap = nullptr;
    background.layer = nullptr;
    view->RefreshRotoscope(true);
    EXPECT_FALSE(view->RotoscopeHasPicture()) << "no map";

    const VideoImage::Vid_FileLocator map(Atlas::FS_Locator(WritePng("map.png", {10, 20, 30}).c_str()));
    background.elementMap = &map;
    view->RefreshRotoscope(true);
    ASSERT_TRUE(view->RotoscopeHasPicture());
    EXPECT_TRUE(view->DrawRotoscope());
    EXPECT_EQ(PlateColour(), (std::array<int, 3>{30, 20, 10}));
    EXPECT_FALSE(Jog()->IsVisible());

    const VideoImage::Vid_FileLocator none;
    background.elementMap = &none;
    view->RefreshRotoscope(true);
    EXPECT_FALSE(view->RotoscopeHasPicture()) << "a map record with no file";
    background.elementMap = &map;

    std::filesystem::resize_file(folder.Path() + "/map.png", 30);
    view->RefreshRotoscope(true);
    EXPECT_FALSE(view->RotoscopeHasPicture());
    EXPECT_FALSE(view->GetRotoscope()->HasSource());
    EXPECT_FALSE(view->DrawRotoscope());
    EXPECT_FALSE(Jog()->IsVisible());
  }
}

// A map behind the view element (a camera's background map, a light's
// projected map) shows the frame its own rule gives for the scene frame
// before, over the frames the plate found.
TEST_F(CameraRotoscopeTest, AMapOfANumberedSequenceShowsTheFramesOfItsOwnRule) {
  ThreeFrameLayer();
  background.layer = nullptr;
  const VideoImage::Vid_FileLocator sequence = layer.source;
  background.elementMap = &sequence;
  Element_SetKindRoutines(kKindLight, &lightRoutines);
  Element* spot = Add(kKindLight);
  Light_Record(spot)->type = kLightSpot;
  const std::array<int, 3> red{0, 0, 255}, green{0, 255, 0}, blue{255, 0, 0};
  for (Element* element : {camera, spot}) {
    SCOPED_TRACE(element == spot ? "spot light" : "camera");
    SetViewElement(element);
    gProjectTime.currentFrame = 1;
    background.askedFrameCount = 0;
    view->RefreshRotoscope(true);
    ASSERT_TRUE(view->RotoscopeHasPicture());
    EXPECT_EQ(view->GetRotoscope()->FrameCount(), 3);
    EXPECT_EQ(background.askedFrameCount, 3);
    EXPECT_TRUE(Jog()->IsVisible());
    // Backwards: scene frame 1 shows the last image.
    for (const auto& [frame, shown, bgr] : {std::tuple{1, 3, blue}, {2, 2, green}, {3, 1, red}, {4, 3, blue}}) {
      SCOPED_TRACE(frame);
      gProjectTime.currentFrame = frame;
      SyncCameraWindowToViewElement();
      EXPECT_EQ(view->GetRotoscope()->LoadedFrame(), shown);
      ASSERT_TRUE(view->DrawRotoscope());
      EXPECT_EQ(PlateColour(), bgr);
    }
  }
}

TEST_F(CameraRotoscopeTest, ACamerasMapLandsWhereTheMapPlacesItAndALightsFillsTheFrame) {
  StillMap({10, 20, 30});
  Element_SetKindRoutines(kKindLight, &lightRoutines);
  Element* spot = Add(kKindLight);
  Light_Record(spot)->type = kLightSpot;
  for (Element* element : {camera, spot}) {
    SCOPED_TRACE(element == spot ? "spot light" : "camera");
    SetViewElement(element);
    view->FitCameraImage();
    const FWRect frame = GetCameraImageFrame();
    ASSERT_FALSE(frame.IsEmpty());
    view->RefreshRotoscope(true);
    ASSERT_TRUE(view->DrawRotoscope());
    const FWRect placed = element == camera ? FWRect(frame.left, frame.top, frame.left + frame.Width() / 2, frame.bottom)
                                            : frame;
    EXPECT_EQ(view->GetRotoscope()->PlacedRect(), placed);
    const ImageBuffer* backdrop = view->GetShadeRec().GetBackgroundImage();
    ASSERT_NE(backdrop, nullptr);
    EXPECT_EQ(At(backdrop, placed.left + 1, placed.top + 1), (std::array<int, 3>{30, 20, 10}));
    EXPECT_EQ(At(backdrop, placed.right - 1, placed.bottom - 1), (std::array<int, 3>{30, 20, 10}));
    if (element == camera) {
      EXPECT_EQ(At(backdrop, frame.right - 2, frame.top + 1), kBackdropBGR);
    }
  }
}

TEST_F(CameraRotoscopeTest, AViewDrawnMapIsDrawnThroughItsPlacementAndAgainWhenItOrTheLensMoves) {
  WithValue(AddChannel(camera, 2000), 1.0);
  view->FitCameraImage();
  const FWRect frame = GetCameraImageFrame();
  ASSERT_FALSE(frame.IsEmpty());
  const int W = frame.Width(), H = frame.Height();
  const double f = std::min(W, H), z = 10;
  // A quarter of the frame each way from its centre, through a lens of 1.
  const double hw = W / 4.0 * z / f, hh = H / 4.0 * z / f;
  background.viewDependent = true;
  background.placement = InView(0, 0, z, hw, hh);
  StillMap({255, 0, 0});
  view->RefreshRotoscope(true);
  ASSERT_TRUE(view->DrawRotoscope());
  const std::array<int, 3> red{0, 0, 255};
  auto picture = [&](int x, int y) { return At(view->GetRotoscope()->Image(), x, y); };
  ASSERT_NE(view->GetRotoscope()->Image(), nullptr);
  EXPECT_EQ(view->GetRotoscope()->Image()->Width(), W);
  EXPECT_EQ(view->GetRotoscope()->Image()->Height(), H);
  EXPECT_EQ(picture(W / 2, H / 2), red);
  EXPECT_EQ(picture(W / 4 + 2, H / 4 + 2), red);
  EXPECT_EQ(picture(W / 4 - 2, H / 2), kBackdropBGR);
  EXPECT_EQ(picture(W / 2, H / 4 - 2), kBackdropBGR);
  EXPECT_EQ(view->GetRotoscope()->PlacedRect(), frame) << "the picture is the frame's";
  EXPECT_FALSE(view->UpdateRotoscope()) << "nothing moved";

  // Twice the lens: twice the size, the whole frame.
  WithValue(Channel_FindById(Element_GetChannels(camera), 2000), 2.0);
  EXPECT_TRUE(view->UpdateRotoscope());
  ASSERT_TRUE(view->DrawRotoscope());
  EXPECT_EQ(picture(1, 1), red);
  EXPECT_EQ(picture(W - 2, H - 2), red);

  // The map moved right by half the frame at that lens.
  background.placement = InView(hw, 0, z, hw, hh);
  EXPECT_TRUE(view->UpdateRotoscope());
  ASSERT_TRUE(view->DrawRotoscope());
  EXPECT_EQ(picture(W / 2 - 2, H / 2), kBackdropBGR);
  EXPECT_EQ(picture(W / 2 + 2, H / 2), red);
  EXPECT_EQ(picture(W - 2, 1), red);
  EXPECT_FALSE(view->UpdateRotoscope());
}

// A map looked up by direction is traced through the view, pixel by pixel:
// here the view looks at the map's column a quarter turn round, which a flat
// picture of the image would show at the frame's right edge.
TEST_F(CameraRotoscopeTest, AMapLookedUpByDirectionIsTracedThroughTheView) {
  WithValue(AddChannel(camera, 2000), 1.0);
  view->FitCameraImage();
  const FWRect frame = GetCameraImageFrame();
  ASSERT_FALSE(frame.IsEmpty());
  const int W = frame.Width(), H = frame.Height();
  // Four columns: red, green, blue and white.
  std::vector<std::uint8_t> bgra;
  for (int row = 0; row < 2; ++row)
    for (std::array<std::uint8_t, 4> p : {std::array<std::uint8_t, 4>{0, 0, 255, 255}, {0, 255, 0, 255},
                                          {255, 0, 0, 255}, {255, 255, 255, 255}})
      bgra.insert(bgra.end(), p.begin(), p.end());
  std::string error;
  const std::string path = folder.Path() + "/sphere.png";
  ASSERT_TRUE(FWWritePngBGRA(path, bgra.data(), 4, 2, 16, error)) << error;
  still = VideoImage::Vid_FileLocator(Atlas::FS_Locator(path.c_str()));
  background.elementMap = &still;
  background.viewDependent = true;
  MapBackdrop sphere;
  sphere.code = 3;
  // Ahead of the view is the map's a axis: a quarter turn from its middle.
  const double axes[3][3] = {{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}};
  std::copy(&axes[0][0], &axes[0][0] + 9, &sphere.axes[0][0]);
  sphere.scaleH = 4 / (2 * M_PI), sphere.offsetH = 2;
  sphere.scaleV = 2 / M_PI, sphere.offsetV = 1;
  sphere.wrap = {2, 1};
  background.backdrop = sphere;
  view->RefreshRotoscope(true);
  ASSERT_TRUE(view->DrawRotoscope());
  const ImageBuffer* picture = view->GetRotoscope()->Image();
  ASSERT_NE(picture, nullptr);
  const std::array<int, 3> white{255, 255, 255}, blue{255, 0, 0};
  EXPECT_EQ(At(picture, W / 2, H / 2), white) << "ahead";
  EXPECT_EQ(At(picture, W - 2, H / 2), white);
  EXPECT_EQ(At(picture, 1, H / 2), blue) << "towards the map's middle";
  EXPECT_EQ(background.backdropLens, 1.0);
  EXPECT_EQ(background.backdropSize, (std::array<std::int32_t, 2>{W, H}));
  EXPECT_EQ(std::memcmp(&background.backdropView, &view->GetRotoscope()->GetViewMatrix(), sizeof(Atlas::Matrix4)), 0)
      << "traced for the window's view";

  // A map file that cannot be read leaves the plain backdrop.
  ASSERT_TRUE(std::filesystem::remove(path));
  background.backdrop->offsetH = 1;
  view->RefreshRotoscope(true);
  view->DrawRotoscope();
  EXPECT_EQ(view->GetRotoscope()->Image(), nullptr);
}

// A map projected from the camera itself fills the frame wherever it is
// placed.
TEST_F(CameraRotoscopeTest, AMapProjectedFromTheCameraFillsTheFrame) {
  WithValue(AddChannel(camera, 2000), 1.0);
  view->FitCameraImage();
  const FWRect frame = GetCameraImageFrame();
  background.viewDependent = true;
  background.fillsFrame = true;
  background.placement = {};
  StillMap({255, 0, 0});
  view->RefreshRotoscope(true);
  ASSERT_TRUE(view->DrawRotoscope());
  const ImageBuffer* picture = view->GetRotoscope()->Image();
  const std::array<int, 3> red{0, 0, 255};
  for (const auto& [x, y] : {std::pair{0, 0}, {frame.Width() - 1, 0}, {0, frame.Height() - 1},
                             {frame.Width() - 1, frame.Height() - 1}, {frame.Width() / 2, frame.Height() / 2}})
    EXPECT_EQ(At(picture, x, y), red) << x << ", " << y;
  EXPECT_EQ(view->GetRotoscope()->PlacedRect(), frame);
  EXPECT_EQ(At(view->GetShadeRec().GetBackgroundImage(), frame.left, frame.top), red);
}

TEST_F(CameraRotoscopeTest, AViewDrawnMapThatCannotBeDrawnLeavesThePlainBackdrop) {
  WithValue(AddChannel(camera, 2000), 1.0);
  view->FitCameraImage();
  const FWRect frame = GetCameraImageFrame();
  const int middleX = (frame.left + frame.right) / 2, middleY = (frame.top + frame.bottom) / 2;
  background.viewDependent = true;
  const std::array<double, 9> good = InView(0, 0, 10, 1, 1);
  std::array<double, 9> parallel = good;
  std::copy(good.begin() + 3, good.begin() + 6, parallel.begin() + 6);
  std::array<double, 9> notANumber = good;
  notANumber[1] = std::nan("");
  StillMap({255, 0, 0});
  const VideoImage::Vid_FileLocator readable = still;
  const std::string cut = folder.Path() + "/cut.png";
  std::filesystem::copy_file(folder.Path() + "/map.png", cut);
  std::filesystem::resize_file(cut, 30);
  const VideoImage::Vid_FileLocator unreadable(Atlas::FS_Locator(cut.c_str()));
  struct Case {
    const char* what;
    std::array<double, 9> placement;
    const VideoImage::Vid_FileLocator* file;
  };
  for (const Case& c : {Case{"an image that cannot be read", good, &unreadable},
                        Case{"no file", good, nullptr}, Case{"zero axes", InView(0, 0, 10, 0, 0), &readable},
                        Case{"parallel axes", parallel, &readable}, Case{"no number", notANumber, &readable},
                        Case{"behind the camera", InView(0, 0, -10, 1, 1), &readable}}) {
    SCOPED_TRACE(c.what);
    const VideoImage::Vid_FileLocator none;
    background.elementMap = c.file ? c.file : &none;
    background.placement = c.placement;
    view->RefreshRotoscope(true);
    EXPECT_FALSE(view->DrawRotoscope());
    EXPECT_FALSE(view->RotoscopeHasPicture());
    EXPECT_EQ(At(view->GetShadeRec().GetBackgroundImage(), middleX, middleY), kBackdropBGR);
    // A time change draws nothing either.
    gProjectTime.currentFrame = 2;
    SyncCameraWindowToViewElement();
    EXPECT_FALSE(view->DrawRotoscope());
    gProjectTime.currentFrame = 1;

    background.elementMap = &readable;
    background.placement = good;
    view->RefreshRotoscope(true);
    ASSERT_TRUE(view->DrawRotoscope()) << "a good map again";
    EXPECT_EQ(At(view->GetShadeRec().GetBackgroundImage(), middleX, middleY), (std::array<int, 3>{0, 0, 255}));
  }
}

// A cut frame in a view-drawn map's footage blanks that frame only, and a
// frame fitted anew gets a picture of its new size.
TEST_F(CameraRotoscopeTest, AViewDrawnMapsCutFrameBlanksOnlyThatFrameAndANewFrameSizeGetsItsPicture) {
  WithValue(AddChannel(camera, 2000), 1.0);
  view->FitCameraImage();
  ThreeFrameLayer();
  background.layer = nullptr;
  const VideoImage::Vid_FileLocator sequence = layer.source;
  background.elementMap = &sequence;
  background.viewDependent = background.fillsFrame = true;
  std::filesystem::resize_file(folder.Path() + "/plate0002.png", 30);
  view->RefreshRotoscope(true);
  ASSERT_TRUE(view->DrawRotoscope()) << "frame 1 shows image 3";
  gProjectTime.currentFrame = 2;
  SyncCameraWindowToViewElement();
  EXPECT_FALSE(view->DrawRotoscope()) << "image 2 is cut";
  EXPECT_FALSE(view->RotoscopeHasPicture());
  gProjectTime.currentFrame = 3;
  SyncCameraWindowToViewElement();
  ASSERT_TRUE(view->DrawRotoscope());
  EXPECT_EQ(PlateColour(), (std::array<int, 3>{0, 0, 255})) << "image 1, red";

  // As a resized window fits it.
  const FWRect frame(30, 40, 130, 90);
  SetCameraImageFrame(frame);
  view->RefreshRotoscope(false);
  ASSERT_TRUE(view->DrawRotoscope());
  EXPECT_EQ(view->GetRotoscope()->Image()->Width(), frame.Width());
  EXPECT_EQ(view->GetRotoscope()->Image()->Height(), frame.Height());
  EXPECT_EQ(view->GetRotoscope()->PlacedRect(), frame);
}

}  // namespace

// The layer's sequence rule and the current frame come from a project that
// may be damaged: whatever they hold, the plate shows one of its frames.
TEST_F(CameraRotoscopeTest, AnySequenceRuleAndFrameShowAFrameOfTheFootage) {
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  ThreeFrameLayer();
  struct Case {
    const char* what;
    std::int32_t start, countLimit;
    double rate;
    std::int16_t endMode;
  };
  for (const Case& c : {Case{"plain", 1, 0, 1, 0}, Case{"first step past the end", 9, 0, 1, 0},
                        Case{"first step at the integer limit", kMax, 0, 1, 1},
                        Case{"first step at the negative limit", kMin, 0, 1, 0},
                        Case{"negative count", 1, -5, 1, 1}, Case{"huge rate", 1, 0, 1e300, 0},
                        Case{"rate not a number", 1, 0, std::nan(""), 1}, Case{"negative rate", 2, 2, -3, 1},
                        Case{"unknown end mode", 1, 0, 1, 77}}) {
    layer.sequence.start = c.start, layer.sequence.countLimit = c.countLimit;
    layer.sequence.rate = c.rate, layer.sequence.endMode = c.endMode;
    view->RefreshRotoscope(true);
    for (std::int32_t frame : {kMin, -7, 0, 1, 2, 3, 4, 1000000, kMax}) {
      SCOPED_TRACE(std::string(c.what) + ", frame " + std::to_string(frame));
      gProjectTime.currentFrame = frame;
      SyncCameraWindowToViewElement();
      ASSERT_NE(view->GetRotoscope(), nullptr);
      EXPECT_GE(view->GetRotoscopeFrame(), 1);
      EXPECT_LE(view->GetRotoscopeFrame(), 3);
      EXPECT_TRUE(view->DrawRotoscope());
    }
  }
}

// Numbered footage whose frames differ in size (a frame replaced by hand)
// reads each into the plate's image of the first frame's size.
TEST_F(CameraRotoscopeTest, FramesOfAnotherSizeReadNoPixelOutsideThePlate) {
  ThreeFrameLayer();
  auto write = [this](const char* name, int width, int height) {
    std::vector<std::uint8_t> bgra(std::size_t(width) * height * 4, 200);
    std::string error;
    ASSERT_TRUE(FWWritePngBGRA(folder.Path() + "/" + name, bgra.data(), width, height, width * 4, error)) << error;
  };
  write("plate0002.png", 64, 48);
  write("plate0003.png", 1, 1);
  view->RefreshRotoscope(true);
  ASSERT_TRUE(view->RotoscopeHasPicture());
  for (std::int32_t frame : {2, 3, 1}) {
    SCOPED_TRACE(frame);
    gProjectTime.currentFrame = frame;
    SyncCameraWindowToViewElement();
    view->DrawRotoscope();
    ASSERT_NE(view->GetRotoscope(), nullptr);
  }
  EXPECT_EQ(PlateColour(), (std::array<int, 3>{0, 0, 255})) << "frame 1 again, red";
}

namespace {

// The view drag a press hands on: it zooms the camera (a new channel 2000)
// and redraws the window as an interactive drag does, the camera window
// following its element.
struct LensDragDouble : ViewDisplayServices {
  bool View_DragElement(TWWindowView* view, FWPoint, Element* element, std::int32_t kind) override {
    kinds.push_back(kind);
    WithLens(element, newLens);
    const RotoscopePlate* plate = view->GetRotoscope();
    heldDuring = plate && plate->Held();
    reloadedDuring = view->UpdateRotoscope();
    drawnDuring = plate && plate->Drawn();
    if (throws) throw std::runtime_error("the drag failed");
    return true;
  }
  static void WithLens(Element* camera, double lens) {
    Channel* c = Channel_FindById(Element_GetChannels(camera), 2000);
    Channel_StoreValue(c, KeyAll, ValueTypeDouble, &lens);
    Channel_StoreCurrent(c, ValueTypeDouble, &lens);
  }
  bool View_DragSelection(TWWindowView*, FWPoint, std::int32_t) override { return false; }
  bool View_NudgeSelection(TWWindowView*, std::int16_t) override { return false; }
  bool View_DragDeformerGizmo(TWWindowView*, FWEvent*) override { return false; }
  bool TransRotator_SetMode(std::int32_t) override { return false; }
  void Scene_GetBounds(std::int32_t, std::int32_t, double[3], double[3]) override {}
  void Scene_GetPositionBounds(std::int32_t, std::int32_t, double[3], double[3]) override {}
  std::vector<std::int32_t> kinds;
  double newLens = 1.5;
  bool throws = false, heldDuring = false, reloadedDuring = false, drawnDuring = false;
};

struct CameraModeDouble : ToolCursorServices {
  std::int32_t DragPhase() override { return 0; }
  std::int32_t AxisConstraint() override { return 0; }
  std::int32_t CameraDragMode() override { return mode; }
  std::int32_t RecordedViewKind() override { return 0; }
  bool DialogPreviewContains(FWWindow*, FWPoint) override { return false; }
  std::int32_t mode = 0;
};

// Both ways a lens drag starts hold a view-drawn plate for the drag: the
// new lens the drag makes is taken once it ends, also when it throws.
TEST_F(CameraRotoscopeTest, ALensDragHoldsTheViewDrawnPlateUntilItEnds) {
  LensDragDouble drag;
  CameraModeDouble modes;
  ViewDisplay::Install(&drag);
  ToolCursor::Install(&modes);
  WithValue(AddChannel(camera, 2000), 1.5);
  background.viewDependent = background.fillsFrame = true;
  StillMap({255, 0, 0});
  struct Case {
    const char* what;
    std::uint16_t modifiers;
    std::int32_t mode;
    bool throws;
  } cases[] = {{"space and shift", kSpaceModifier | kShiftModifier, 0, false},
               {"camera control mode 5", 0, 5, false},
               {"a drag that throws", kSpaceModifier | kShiftModifier, 0, true}};
  double lens = 1.5;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    view->RefreshRotoscope(true);
    ASSERT_TRUE(view->DrawRotoscope());
    ASSERT_TRUE(view->GetRotoscope()->Drawn());
    drag.kinds.clear();
    drag.throws = c.throws;
    drag.newLens = lens += 1;
    modes.mode = c.mode;
    FWEvent press(kMouseDownEvent, view, c.modifiers);
    press.where.Set(100, 100);
    if (c.throws)
      EXPECT_THROW(view->DoMouseDown(&press), std::runtime_error);
    else
      view->DoMouseDown(&press);
    EXPECT_EQ(drag.kinds, std::vector<std::int32_t>{43});
    EXPECT_TRUE(drag.heldDuring);
    EXPECT_FALSE(drag.reloadedDuring) << "the lens is not read while the drag runs";
    EXPECT_TRUE(drag.drawnDuring) << "the picture stays";
    EXPECT_FALSE(view->GetRotoscope()->Held());
    if (c.throws) {
      EXPECT_TRUE(view->UpdateRotoscope()) << "the next update reads the lens the drag left";
    } else {
      EXPECT_FALSE(view->GetRotoscope()->Drawn()) << "drawn again with the drag's lens";
      EXPECT_FALSE(view->RotoscopeLensChanged(lens)) << "the lens the drag ended with is taken";
    }
  }
  // Any other camera move reads the lens as it goes.
  drag.throws = false;
  drag.newLens = lens += 1;
  modes.mode = 0;
  FWEvent track(kMouseDownEvent, view, kSpaceModifier);
  view->DoMouseDown(&track);
  EXPECT_EQ(drag.kinds.back(), 47);
  EXPECT_FALSE(drag.heldDuring);
  EXPECT_TRUE(drag.reloadedDuring);
  ToolCursor::Install(nullptr);
  ViewDisplay::Install(nullptr);
}

// While a preview frame is drawn the plate reads the lens at the frame's
// time and leaves the window's frame, its jog and the strip as they are.
TEST_F(CameraRotoscopeTest, APreviewFrameReadsTheLensAtItsTimeAndLeavesTheJogAlone) {
  Channel* lens = AddChannel(camera, 2000);
  for (const auto& [time, value] : {std::pair{0.0, 1.5}, {2.0, 4.0}})
    ASSERT_TRUE(Channel_InsertKey(lens, time, ValueTypeDouble, &value));
  ASSERT_NE(ChannelList_DoubleAt(Element_GetChannels(camera), 2000, 2.0),
            ChannelList_DoubleAt(Element_GetChannels(camera), 2000, gProjectTime.currentTime));
  background.viewDependent = background.fillsFrame = true;
  ThreeFrameLayer();
  background.layer = nullptr;
  const VideoImage::Vid_FileLocator sequence = layer.source;
  background.elementMap = &sequence;
  view->RefreshRotoscope(true);
  ASSERT_TRUE(view->GetRotoscope()->ViewDependent());
  ASSERT_TRUE(Jog()->IsVisible());
  EXPECT_FALSE(view->UpdateRotoscope());

  auto* ws = dynamic_cast<FWQueuedWindowSystem*>(&FWGetWindowSystem());
  ASSERT_NE(ws, nullptr);
  const auto validate = [&] {
    ws->BeginPaint(view->GetNativeWindow());
    ws->EndPaint(view->GetNativeWindow());
  };
  OutputFrame frame;
  frame.frame = 3;
  frame.time = 2.0;
  view->SetRotoscopePreviewFrame(&frame);
  ASSERT_EQ(view->GetRotoscope()->PreviewFrame(), &frame);
  EXPECT_TRUE(view->RotoscopeLensChanged()) << "the lens at the frame's time";
  EXPECT_FALSE(view->RotoscopeLensChanged(ChannelList_DoubleAt(Element_GetChannels(camera), 2000, 2.0)));

  gProjectTime.currentFrame = 3;
  view->UpdateRotoscope();
  EXPECT_EQ(view->GetRotoscopeFrame(), 1) << "the plate stays on its frame";
  EXPECT_EQ(Jog()->GetValue(), 1);
  validate();
  view->ClearRotoscopeJog();
  EXPECT_FALSE(Jog()->IsVisible());
  EXPECT_TRUE(ws->InvalidArea(view->GetNativeWindow()).IsEmpty()) << "hidden without erasing the strip";
  view->LoadRotoscopeFor(camera);
  EXPECT_TRUE(Jog()->IsVisible());
  EXPECT_TRUE(ws->InvalidArea(view->GetNativeWindow()).IsEmpty()) << "shown without drawing the strip";
  EXPECT_EQ(view->GetRotoscope()->PreviewFrame(), &frame) << "kept while the frame is drawn";

  view->SetRotoscopePreviewFrame(nullptr);
  EXPECT_TRUE(view->RotoscopeLensChanged()) << "the current time's lens again";
  view->UpdateRotoscope();
  EXPECT_EQ(view->GetRotoscopeFrame(), 3);
  EXPECT_EQ(Jog()->GetValue(), 3);
  validate();
  view->ClearRotoscopeJog();
  EXPECT_FALSE(ws->InvalidArea(view->GetNativeWindow()).IsEmpty());
}

// A change of what the plate shows makes it take the current frame again;
// a change of anything else leaves it.
TEST_F(CameraRotoscopeTest, AChangedElementThePlateShowsTakesTheCurrentFrame) {
  Element_SetKindRoutines(kKindLight, &lightRoutines);
  Element* spot = Add(kKindLight);
  Light_Record(spot)->type = kLightSpot;
  Element* other = Add(kKindCamera);
  ThreeFrameLayer();
  const VideoImage::Vid_FileLocator footage = layer.source;
  background.layer = nullptr;
  int mapRecord = 0;
  MatchMoveRecord record;
  record.file = footage;
  record.rect = FWRect(0, 0, 4, 2);
  record.frames[0] = 0, record.frames[1] = 3;
  struct Case {
    const char* what;
    Element* viewElement;
    const void* changed;
    bool matchMoved;
    bool follows;
    std::int32_t loadedBefore, loadedAfter;
  } cases[] = {
      // The map's rule runs backwards: scene frame 1 shows image 3, 2 image 2.
      {"the camera's background map", camera, &mapRecord, false, true, 3, 2},
      {"the light looked through", spot, spot, false, true, 3, 2},
      // The record's start moved on by one: scene frame 2 shows image 3.
      {"the match-move record", camera, &record, true, true, 1, 3},
      {"another camera", camera, other, false, false, 3, 3},
      {"the camera itself", camera, camera, false, false, 3, 3},
      {"a map the light does not project", spot, &mapRecord, false, false, 3, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetViewElement(c.viewElement);
    gProjectTime.currentFrame = 1;
    record.frames[0] = 0;
    background.elementMap = c.matchMoved ? nullptr : &footage;
    background.map = c.matchMoved ? nullptr : &mapRecord;
    background.matchMove = c.matchMoved ? &record : nullptr;
    view->RefreshRotoscope(true);
    ASSERT_TRUE(view->RotoscopeHasPicture());
    ASSERT_EQ(view->GetRotoscope()->LoadedFrame(), c.loadedBefore);
    Drain();
    gProjectTime.currentFrame = 2;
    record.frames[0] = 1;
    EXPECT_EQ(view->RotoscopeElementChanged(c.changed), c.follows);
    EXPECT_EQ(view->GetRotoscopeFrame(), c.follows ? 2 : 1);
    EXPECT_EQ(Jog()->GetValue(), c.follows ? 2 : 1);
    EXPECT_EQ(view->GetRotoscope()->LoadedFrame(), c.loadedAfter);
    const std::vector<ChangeMessage> posted = Drain();
    const bool redraw = std::any_of(posted.begin(), posted.end(), [](const ChangeMessage& m) {
      return m.code == 1 && m.object == ChangeNumber(kCameraView) && m.mask == 0x7fffff00u;
    });
    EXPECT_EQ(redraw, c.follows);
    if (!c.follows) {
      EXPECT_TRUE(posted.empty());
    }
  }
  // The scene's change messages reach the window through the camera-sync
  // slot.
  SetViewElement(camera);
  background.elementMap = &footage, background.map = &mapRecord, background.matchMove = nullptr;
  gProjectTime.currentFrame = 1;
  view->RefreshRotoscope(true);
  gProjectTime.currentFrame = 3;
  CameraViewSync_Install(true);
  CameraViewSync::Get()->View_ElementChanged(&mapRecord);
  CameraViewSync_Install(false);
  EXPECT_EQ(view->GetRotoscopeFrame(), 3);

  view->ClearRotoscopeJog();
  Drain();
  EXPECT_FALSE(view->RotoscopeElementChanged(&mapRecord)) << "no plate";
  EXPECT_FALSE(view->RotoscopeElementChanged(nullptr));
}

// A preview in the camera window draws each frame with the plate knowing
// it, and gives the plate back without it.
TEST_F(CameraRotoscopeTest, APreviewFrameIsKnownToThePlateWhileItIsDrawn) {
  ViewDrawnSequenceForAPreview();
  ASSERT_TRUE(view->GetRotoscope()->ViewDependent());
  ASSERT_TRUE(view->RotoscopeHasPicture());
  auto* ws = dynamic_cast<FWHeadlessWindowSystem*>(&FWGetWindowSystem());
  ASSERT_NE(ws, nullptr);
  // The preview frames the plate knew of while the window asked where the
  // map lies, each at the time the scene was set to.
  std::vector<std::int32_t> known;
  int asks = 0, otherTimes = 0;
  background.onPlacement = [&] {
    if (!PreviewRunning()) return;
    if (++asks > 200 && Preview_Window()) Preview_Window()->StopPreview();
    const OutputFrame* frame = view->GetRotoscope() ? view->GetRotoscope()->PreviewFrame() : nullptr;
    if (!frame || (!known.empty() && known.back() == frame->frame)) return;
    otherTimes += frame->time != gProjectTime.currentTime;
    known.push_back(frame->frame);
    if (known.size() == 2) ws->InjectKeyDown('A');
  };
  const auto pump = [&] {
    FWEvent e;
    while (ws->QueuedCount() > 0) PumpMessageNonBlocking(&e);
  };
  pump();  // the window's own move and size, which would end a preview
  EXPECT_TRUE(view->RunPreview(8, 1, 0));
  ws->InjectKeyUp('A');
  pump();
  background.onPlacement = nullptr;
  EndPreviewInAllViews();
  ViewPreview_Install(false);
  EXPECT_EQ(known, (std::vector<std::int32_t>{1, 2}));
  EXPECT_EQ(otherTimes, 0);
  EXPECT_EQ(view->GetRotoscope()->PreviewFrame(), nullptr);
  Time_ResetDefaults();
}

// A frame whose drawing throws ends the preview; the plate is not left
// pointing at the frame.
TEST_F(CameraRotoscopeTest, APreviewFrameThatThrowsLeavesThePlateWithoutIt) {
  ViewDrawnSequenceForAPreview();
  ASSERT_TRUE(view->GetRotoscope()->ViewDependent());
  auto* ws = dynamic_cast<FWHeadlessWindowSystem*>(&FWGetWindowSystem());
  ASSERT_NE(ws, nullptr);
  bool threw = false;
  int asks = 0;
  background.onPlacement = [&] {
    if (!view->GetRotoscope()->PreviewFrame()) return;
    if (++asks > 200 && Preview_Window()) Preview_Window()->StopPreview();
    if (threw) return;
    threw = true;
    throw std::runtime_error("the map cannot be placed");
  };
  FWEvent e;
  while (ws->QueuedCount() > 0) PumpMessageNonBlocking(&e);
  view->RunPreview(8, 1, 0);
  background.onPlacement = nullptr;
  EndPreviewInAllViews();
  ViewPreview_Install(false);
  Time_ResetDefaults();
  EXPECT_TRUE(threw);
  EXPECT_FALSE(PreviewRunning());
  EXPECT_EQ(view->GetRotoscope()->PreviewFrame(), nullptr);
}

// A PNG whose header states a size of `width` x `height` over the pixels of
// a 4 x 2 one: its data ends long before such an image.
std::string StateSize(const std::string& png, std::uint32_t width, std::uint32_t height) {
  std::string bytes;
  {
    std::FILE* in = std::fopen(png.c_str(), "rb");
    EXPECT_NE(in, nullptr);
    char buffer[4096];
    for (std::size_t n; in && (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;) bytes.append(buffer, n);
    if (in) std::fclose(in);
  }
  EXPECT_EQ(bytes.compare(12, 4, "IHDR"), 0);
  auto put = [&](std::size_t at, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) bytes[at + k] = char(v >> (24 - 8 * k));
  };
  put(16, width), put(20, height);
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = 12; i < 12 + 4 + 13; ++i) {
    crc ^= std::uint8_t(bytes[i]);
    for (int b = 0; b < 8; ++b) crc = crc & 1 ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
  }
  put(29, ~crc);
  const std::string path = png.substr(0, png.size() - 4) + "-huge.png";
  std::FILE* out = std::fopen(path.c_str(), "wb");
  EXPECT_NE(out, nullptr);
  if (out) std::fwrite(bytes.data(), 1, bytes.size(), out), std::fclose(out);
  return path;
}

// A view-drawn map that is a folder, that vanishes after it was shown, or
// whose header states an image far larger than its data draws nothing and
// a readable one then draws again.
TEST_F(CameraRotoscopeTest, AViewDrawnMapThatIsAFolderVanishesOrStatesAHugeSizeLeavesThePlainBackdrop) {
  WithValue(AddChannel(camera, 2000), 1.0);
  view->FitCameraImage();
  const FWRect frame = GetCameraImageFrame();
  const int middleX = (frame.left + frame.right) / 2, middleY = (frame.top + frame.bottom) / 2;
  background.viewDependent = background.fillsFrame = true;
  StillMap({255, 0, 0});
  const VideoImage::Vid_FileLocator readable = still;
  const std::string red = folder.Path() + "/map.png";
  std::filesystem::create_directory(folder.Path() + "/folder.png");
  const VideoImage::Vid_FileLocator aFolder(Atlas::FS_Locator((folder.Path() + "/folder.png").c_str()));
  const VideoImage::Vid_FileLocator huge(Atlas::FS_Locator(StateSize(red, 16384, 16384).c_str()));
  const VideoImage::Vid_FileLocator tooHuge(Atlas::FS_Locator(StateSize(red, 30000, 30000).c_str()));
  const std::string gone = folder.Path() + "/gone.png";
  std::filesystem::copy_file(red, gone);
  const VideoImage::Vid_FileLocator vanishing(Atlas::FS_Locator(gone.c_str()));
  struct Case {
    const char* what;
    const VideoImage::Vid_FileLocator* file;
    bool vanishes;
  };
  for (const Case& c : {Case{"a folder", &aFolder, false}, Case{"a huge stated size", &huge, false},
                        Case{"a stated size past the limits", &tooHuge, false},
                        Case{"a file that vanishes", &vanishing, true}}) {
    SCOPED_TRACE(c.what);
    background.elementMap = c.file;
    view->RefreshRotoscope(true);
    if (c.vanishes) {
      ASSERT_TRUE(view->DrawRotoscope()) << "shown before it goes";
      std::filesystem::remove(gone);
      WithValue(Channel_FindById(Element_GetChannels(camera), 2000), 2.0);
      EXPECT_TRUE(view->UpdateRotoscope());
    }
    EXPECT_FALSE(view->DrawRotoscope());
    EXPECT_FALSE(view->RotoscopeHasPicture());
    EXPECT_EQ(At(view->GetShadeRec().GetBackgroundImage(), middleX, middleY), kBackdropBGR);

    background.elementMap = &readable;
    view->RefreshRotoscope(true);
    ASSERT_TRUE(view->DrawRotoscope()) << "a good map again";
    EXPECT_EQ(At(view->GetShadeRec().GetBackgroundImage(), middleX, middleY), (std::array<int, 3>{0, 0, 255}));
  }
}

// A view-drawn map whose lens and placement are no number is not drawn
// again at every update (they stay what they were, bit for bit), and a lens
// of 0 or below, or frames at the integer's ends, draw nothing and throw
// nothing.
TEST_F(CameraRotoscopeTest, AViewDrawnMapOfNoNumberIsNotDrawnAgainAtEveryUpdate) {
  WithValue(AddChannel(camera, 2000), std::nan(""));
  view->FitCameraImage();
  background.viewDependent = true;
  std::array<double, 9> placement = InView(0, 0, 10, 1, 1);
  placement[1] = std::nan("");
  background.placement = placement;
  StillMap({255, 0, 0});
  view->RefreshRotoscope(true);
  EXPECT_FALSE(view->DrawRotoscope());
  int updates = 0;
  for (int i = 0; i < 5; ++i) updates += view->UpdateRotoscope();
  EXPECT_EQ(updates, 0);
  for (double lens : {0.0, -1.0}) {
    SCOPED_TRACE(lens);
    WithValue(Channel_FindById(Element_GetChannels(camera), 2000), lens);
    EXPECT_TRUE(view->UpdateRotoscope());
    EXPECT_FALSE(view->UpdateRotoscope());
    EXPECT_FALSE(view->DrawRotoscope());
  }
  background.placement = InView(0, 0, 10, 1, 1);
  for (std::int32_t frame : {std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::min()}) {
    gProjectTime.currentFrame = frame;
    view->RotoscopeTimeChanged(0);
    EXPECT_FALSE(view->DrawRotoscope()) << frame;
  }
  EXPECT_FALSE(view->RotoscopeElementChanged(nullptr));
  gProjectTime.currentFrame = 1;
}

}  // namespace
