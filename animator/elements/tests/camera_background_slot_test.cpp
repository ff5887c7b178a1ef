// A camera's background source as the camera window sees it: the footage
// of its match-move record, else its first rotoscope layer.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <memory>

#include "animator/elements/camera_background_slot.h"
#include "animator/elements/camera_element.h"
#include "animator/elements/camera_map_fields.h"
#include "animator/elements/records/match_move_record.h"
#include "animator/elements/records/rotoscope_layer_record.h"
#include "animator/elements/tests/camera_test_support.h"
#include "animator/channels/channel.h"
#include "animator/materials/maps/map_record_channels.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/map_record.h"
#include "animator/palettes/projected_image.h"
#include "animator/views/camera_background_services.h"
#include "base/math/rotation_order.h"

namespace {

using camera_test::CameraTest;

// The tests reach a camera's background through the services that SetUp installs, and compare what
// those report with the records hung on the camera. A picture source chosen on the camera decides
// first; without a choice the match-move footage comes before the rotoscope layers, and a map is
// shown just when chosen. The tests then cover where the picture lands in the frame, how projected
// maps are drawn for the view, which frame of a sequence is named, and how the rotoscope menu's
// choices change the source.
class CameraBackgroundSlotTest : public CameraTest {
 protected:
  void SetUp() override {
    CameraTest::SetUp();
    CameraBackgrounds_Install();
  }
  // The map belongs to the fixture, so the camera's pointers to it are cleared before the base
  // class tears down. Tests with a local camera leave the member null and have to clear their own
  // pointers.
  void TearDown() override {
    if (camera) camera->pictureSource = nullptr, camera->textureMaps = nullptr;
    CameraBackgrounds::Install(nullptr);
    CameraTest::TearDown();
  }
  // The camera's background map, of the type given (21 to 23 the projected
  // forms).
  MapRecord& BackgroundMap(std::int16_t type) {
    // Fills the member rather than a local, so that TearDown can find the camera. A second call in
    // one test would destroy the first map while the first camera still points at it.
    camera = NewCamera();
    map = std::make_unique<MapRecord>();
    Atlas::ObjectNodeInit(map.get(), kObjectTextureMap, 0);
    map->mapType = type;
    // The frame rule starts at 1 and runs at rate 1, so scene frames 0 and 1 name the images 0 and
    // 1, counted from 0.
    map->sequence.words[0] = 1;
    map->sequence.rate = 1;
    // The map has to be both in the camera's list and chosen as its picture source; a chosen map
    // that is not in the list counts as no source.
    camera->textureMaps = map.get();
    camera->pictureSource = map.get();
    return *map;
  }
  CameraElement* camera = nullptr;
  std::unique_ptr<MapRecord> map;
};

TEST_F(CameraBackgroundSlotTest, TheMatchMoveFootageComesBeforeTheLayersAndFillsTheFrame) {
  CameraBackgroundServices* slot = CameraBackgrounds::Get();
  ASSERT_NE(slot, nullptr);
  // This local hides the fixture's member, which stays null, so TearDown has no pointers to clear.
  CameraElement* camera = NewCamera();
  const FWRect frame(77, 20, 423, 280);
  // Filled with ones so that a call that finds no source can be seen to leave both rectangles
  // alone.
  FWRect image(1, 1, 1, 1), placed(1, 1, 1, 1);
  EXPECT_EQ(slot->CameraBackgroundRects(camera, 0, frame, &image, &placed), 0) << "no source";
  EXPECT_EQ(image, FWRect(1, 1, 1, 1)) << "untouched";
  EXPECT_EQ(slot->CameraMatchMove(camera), nullptr);
  EXPECT_EQ(slot->CameraRotoscopeLayer(camera), nullptr);

  RotoscopeLayer* layer = RotoscopeLayerCreate(camera, 2);
  layer->imageRect = FWRect(0, 0, 640, 480);
  layer->scaleX = 0.5;
  camera->rotoscopeLayers = RotoscopeLayerInsert(camera->rotoscopeLayers, layer, nullptr);
  EXPECT_EQ(slot->CameraBackgroundRects(camera, 0, frame, &image, &placed), kBackgroundLayer);
  EXPECT_EQ(image, layer->imageRect);
  // The frame is 423 - 77 = 346 wide, so a horizontal scale of 0.5 gives 173.
  EXPECT_EQ(placed.Width(), frame.Width() / 2) << "the layer places itself";
  EXPECT_EQ(slot->CameraRotoscopeLayer(camera), layer);

  // The layer stays on the camera, so the change of answer shows that the footage comes first and
  // does not depend on the layers being gone.
  camera->matchMove = std::make_unique<MatchMoveRecord>();
  camera->matchMove->rect = FWRect(0, 0, 720, 486);
  EXPECT_EQ(slot->CameraBackgroundRects(camera, 0, frame, &image, &placed), kBackgroundMatchMove);
  EXPECT_EQ(image, FWRect(0, 0, 720, 486));
  EXPECT_EQ(placed, frame);
  EXPECT_EQ(slot->CameraMatchMove(camera), camera->matchMove.get());
  EXPECT_EQ(slot->CameraBackgroundRects(nullptr, 0, frame, &image, &placed), 0) << "no camera";
}

// A background map record: its image file shown, drawn for the view when
// it is of the projected forms and the camera does not show it in mode 1.
TEST_F(CameraBackgroundSlotTest, ABackgroundMapGivesItsFileAndIsDrawnForTheViewInItsProjectedForms) {
  CameraBackgroundServices* slot = CameraBackgrounds::Get();
  CameraElement* camera = NewCamera();
  VideoImage::Vid_FileLocator file;
  std::int32_t mode = -1;
  bool drawnForView = true;
  EXPECT_FALSE(slot->ViewElementMap(camera, &file, &mode, &drawnForView)) << "no picture source";
  EXPECT_FALSE(slot->CameraBackgroundViewDependent(camera));

  auto map = std::make_unique<MapRecord>();
  Atlas::ObjectNodeInit(map.get(), kObjectTextureMap, 0);
  map->imageFile = VideoImage::Vid_FileLocator(Atlas::FS_Locator("/scratch/plate.png"));
  camera->textureMaps = map.get();
  camera->pictureSource = map.get();
  struct Case {
    std::int16_t type;
    std::int32_t pictureMode;
    bool drawnForView;
  };
  // Types 20 and 24 stand just outside the projected range 21 to 23 and give false. Mode 1 turns
  // the drawing off even for 21 and 23, while mode 2 leaves it on for 22.
  for (const Case& c : {Case{0, 0, false}, {20, 0, false}, {21, 0, true}, {22, 2, true}, {23, 0, true},
                        {24, 0, false}, {21, 1, false}, {23, 1, false}}) {
    SCOPED_TRACE(std::to_string(c.type) + " in mode " + std::to_string(c.pictureMode));
    map->mapType = c.type;
    camera->pictureMode = c.pictureMode;
    // The file and mode are given for a map of either sort; just the last answer depends on the
    // type and the mode.
    ASSERT_TRUE(slot->ViewElementMap(camera, &file, &mode, &drawnForView));
    EXPECT_TRUE(file == map->imageFile);
    EXPECT_EQ(mode, c.pictureMode);
    EXPECT_EQ(drawnForView, c.drawnForView);
    EXPECT_EQ(slot->CameraBackgroundViewDependent(camera), c.drawnForView);
  }
  // Another object as the picture source is no map.
  Atlas::ObjectNode other;
  // The node is of another kind than a texture map, so its kind must be checked before it is read
  // as a map record.
  Atlas::ObjectNodeInit(&other, 15, 0);
  camera->pictureSource = &other;
  EXPECT_FALSE(slot->ViewElementMap(camera, &file, &mode, &drawnForView));
  EXPECT_FALSE(slot->CameraBackgroundViewDependent(camera));
  // A map that has left the camera's list is no source.
  camera->pictureSource = map.get();
  // The map itself still exists and is still chosen; being out of the list alone makes the answer
  // false.
  camera->textureMaps = nullptr;
  EXPECT_FALSE(slot->ViewElementMap(camera, &file, &mode, &drawnForView));
  // Cleared by hand because the camera is a local here and the map is destroyed when the test
  // ends.
  camera->pictureSource = nullptr;
}

TEST_F(CameraBackgroundSlotTest, ABackgroundMapsImageRectangleLandsInTheFrameByItsFitAndOffset) {
  CameraBackgroundServices* slot = CameraBackgrounds::Get();
  MapRecord& m = BackgroundMap(5);
  // The image is four times as wide as high and the frame, 200 by 100, twice, so the two fits give
  // different rectangles.
  m.imageRect = FWRect(0, 0, 400, 100);
  const FWRect frame(100, 50, 300, 150);
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* what;
    std::uint32_t flags;
    double offsetX, offsetY;
    FWRect placed;
  };
  // Fitting the width scales 400 by 100 to 200 by 50, centred on y = 100, hence 75 to 125. Fitting
  // the height keeps 400 by 100, centred on x = 200, hence 0 to 400. Offsets are fractions of the
  // frame: 0.25 of 200 moves it 50 right and 0.5 of 100 moves it 50 up. Far values stop at 32767,
  // and an offset that is no number gives an empty rectangle.
  for (const Case& c : {Case{"stretched", 0, 0, 0, frame}, Case{"as wide as the frame", 1u << 13, 0, 0, FWRect(100, 75, 300, 125)},
                        Case{"as high as the frame", 1u << 12, 0, 0, FWRect(0, 50, 400, 150)},
                        Case{"moved right and up", 0, 0.25, 0.5, FWRect(150, 0, 350, 100)},
                        Case{"an offset that is no number", 0, kNaN, kNaN, FWRect(0, 0, 0, 0)},
                        Case{"an offset far out", 0, 1e300, 0, FWRect(32767, 50, 32767, 150)}}) {
    SCOPED_TRACE(c.what);
    m.mapFlags = c.flags;
    m.offset[0] = c.offsetX, m.offset[1] = c.offsetY;
    FWRect image, placed;
    EXPECT_EQ(slot->CameraBackgroundRects(camera, 0, frame, &image, &placed), kBackgroundMap);
    EXPECT_EQ(image, m.imageRect);
    EXPECT_EQ(placed, c.placed);
  }
  // The chosen map shows over a layer; without the choice, the layer.
  RotoscopeLayer* layer = RotoscopeLayerCreate(camera, 2);
  camera->rotoscopeLayers = RotoscopeLayerInsert(camera->rotoscopeLayers, layer, nullptr);
  FWRect image, placed;
  EXPECT_EQ(slot->CameraBackgroundRects(camera, 0, frame, &image, &placed), kBackgroundMap);
  // The map is still in the camera's list, but without being chosen it is passed over and the
  // layer is shown.
  camera->pictureSource = nullptr;
  EXPECT_EQ(slot->CameraBackgroundRects(camera, 0, frame, &image, &placed), kBackgroundLayer);
}

TEST_F(CameraBackgroundSlotTest, AViewDrawnMapAnswersItsCentreAndHalfAxesAndWhetherItFillsTheFrame) {
  CameraBackgroundServices* slot = CameraBackgrounds::Get();
  MapRecord& m = BackgroundMap(21);
  m.origin[0] = 1, m.origin[1] = 2, m.origin[2] = 3;
  m.offset[0] = 1;
  std::array<double, 9> at{};
  ASSERT_TRUE(slot->CameraBackgroundPlacement(camera, 0, &at));
  // Three groups of three: the centre, the half axis to the right and the half axis upwards. The
  // offset adds to the origin, so the centre's x is 1 + 1 = 2.
  const std::array<double, 9> upright{2, 2, 3, 0.5, 0, 0, 0, 0.5, 0};
  EXPECT_EQ(at, upright) << "unit sizes: half a unit each way";

  // Turned a quarter about its normal: the axes turn, the face stays.
  m.rotation[2] = 90;
  ASSERT_TRUE(slot->CameraBackgroundPlacement(camera, 0, &at));
  // The right axis moves from x to y and the up axis from y to x. The signs are left open, so the
  // turn may go either way.
  EXPECT_NEAR(at[3], 0, 1e-12);
  EXPECT_NEAR(std::fabs(at[4]), 0.5, 1e-12);
  EXPECT_NEAR(std::fabs(at[6]), 0.5, 1e-12);
  EXPECT_NEAR(at[7], 0, 1e-12);
  // This is the z part of right x up. With the other two entries near 0 it is positive just when
  // at[4] and at[6] have opposite signs, which rules out a mirrored picture.
  EXPECT_GT(at[3] * at[7] - at[4] * at[6], 0) << "right x up still towards +z";
  EXPECT_EQ(at[0], 2);

  EXPECT_FALSE(slot->CameraBackgroundFillsFrame(camera)) << "a flat projection";
  m.projection = kCameraProjection;
  EXPECT_TRUE(slot->CameraBackgroundFillsFrame(camera));
  // Projection 1 alone is not enough to fill the frame; the option in truths[1] makes it count as
  // the camera projection.
  m.projection = 1, m.params.truths[1] = 1;
  EXPECT_TRUE(slot->CameraBackgroundFillsFrame(camera)) << "the camera-projection option";

  // The projection still says that it fills the frame, so the false answers below come from the
  // mode alone.
  camera->pictureMode = 1;
  EXPECT_FALSE(slot->CameraBackgroundPlacement(camera, 0, &at)) << "shown plain in mode 1";
  EXPECT_FALSE(slot->CameraBackgroundFillsFrame(camera));
  // The mode goes back to 0 together with the new type, so that the type alone is the reason for
  // the refusal.
  m.mapType = 5;
  camera->pictureMode = 0;
  EXPECT_FALSE(slot->CameraBackgroundPlacement(camera, 0, &at)) << "not a projected form";
  EXPECT_FALSE(slot->CameraBackgroundPlacement(nullptr, 0, &at));
  EXPECT_FALSE(slot->CameraBackgroundFillsFrame(nullptr));
}

// The map's own frame rule over the frames the plate found: the record
// holds no total of its own yet.
// A map looked up by direction is drawn for the view through its own
// projection: its image spans a full turn and a half turn (code 3), its
// -z lies ahead of the map, and the view's turn goes into its axes.
TEST_F(CameraBackgroundSlotTest, AMapLookedUpByDirectionGivesTheViewItsProjection) {
  CameraBackgroundServices* slot = CameraBackgrounds::Get();
  MapRecord& m = BackgroundMap(5);
  m.imageRect = FWRect(0, 0, 400, 200);
  // The crop is 360 by 180 inside an image of 400 by 200, so the tests can tell which of the two
  // rectangles a projection uses.
  m.cropRect = FWRect(20, 10, 380, 190);
  const Atlas::Matrix4 identity;
  MapBackdrop b;
  // These projections are not looked up by direction, so no backdrop comes back for them, though
  // the camera, the view and the map are otherwise in order.
  for (std::int16_t code : {0, 1, 4, 5, 6, 10, int(kProjectionShaderMap)}) {
    m.projection = code;
    EXPECT_FALSE(slot->ViewElementMapBackdrop(camera, 0, identity, 1, 320, 240, &b)) << code;
  }
  // The lens value 2 is multiplied by the shorter side, 240, giving 480 as the eye distance in
  // each of these projections.
  for (std::int16_t code : {2, 3, 7, 8, 9}) {
    m.projection = code;
    EXPECT_TRUE(slot->CameraBackgroundViewDependent(camera)) << code;
    ASSERT_TRUE(slot->ViewElementMapBackdrop(camera, 0, identity, 2, 320, 240, &b)) << code;
    EXPECT_EQ(b.code, code);
    EXPECT_EQ(b.area, code >= 8 ? m.imageRect : m.cropRect) << "probes and crosses take the whole image";
    EXPECT_DOUBLE_EQ(b.eye, 2 * 240.0) << "the lens over the frame's shorter side";
  }

  m.projection = 3;
  // With spans of 360 and 180 degrees over 360 by 180 pixels, both scales are about 57.3 pixels to
  // the radian. The offsets 180 and 90 put the zero direction at the middle of the crop.
  m.params.doubles[0] = 1, m.params.doubles[1] = 360, m.params.doubles[2] = 180, m.params.doubles[3] = 0;
  ASSERT_TRUE(slot->ViewElementMapBackdrop(camera, 0, identity, 1, 320, 240, &b));
  EXPECT_NEAR(b.scaleH, 360 / (2 * M_PI), 1e-4) << "a full turn over the crop's width";
  EXPECT_NEAR(b.scaleV, 180 / M_PI, 1e-4) << "a half turn over its height";
  EXPECT_DOUBLE_EQ(b.offsetH, 180);
  EXPECT_DOUBLE_EQ(b.offsetV, 90);
  // A component of a unit direction lies between -1 and 1, so a cut below -1 leaves out no
  // direction.
  EXPECT_LT(b.cut, -1) << "nothing cut";
  // The view's ahead (0, 0, 1) and up (0, 1, 0) in the map's a, b, c.
  auto ahead = [&](int k) { return b.axes[k][2]; };
  // Each row of the axes is one map axis and the columns are the view's, so a column read over k
  // gives one view direction in the map's terms.
  auto up = [&](int k) { return b.axes[k][1]; };
  EXPECT_NEAR(ahead(2), -1, 1e-9) << "an unturned view looks along the map's +z: its seam";
  EXPECT_NEAR(up(1), 1, 1e-9);
  Atlas::Matrix4 turned;
  // Half a turn about y reverses the direction ahead, so its part along the map's third axis goes
  // from -1 to 1.
  Atlas::MatrixRotateEuler(turned, Atlas::kRotateYXZ, 0, M_PI, 0);
  ASSERT_TRUE(slot->ViewElementMapBackdrop(camera, 0, turned, 1, 320, 240, &b));
  EXPECT_NEAR(ahead(2), 1, 1e-9) << "a half-turned view looks at the image's middle";
  EXPECT_NEAR(ahead(0), 0, 1e-9);
  m.rotation[1] = 90;
  ASSERT_TRUE(slot->ViewElementMapBackdrop(camera, 0, identity, 1, 320, 240, &b));
  // A quarter turn of the map brings its first axis into line with the view. The sign is left
  // open, so either sense of the turn passes.
  EXPECT_NEAR(std::fabs(ahead(0)), 1, 1e-6) << "the map's own turn";

  // The hemisphere's cut from its angle.
  m.projection = 7;
  m.params.doubles[0] = 90;
  ASSERT_TRUE(slot->ViewElementMapBackdrop(camera, 0, identity, 1, 320, 240, &b));
  // The cut agrees with the cosine of the angle: 90 degrees gives 0, which leaves one half of the
  // directions.
  EXPECT_NEAR(b.cut, 0, 1e-6);
  // Damaged values draw no backdrop, or one of finite numbers only.
  m.rotation[0] = std::numeric_limits<double>::quiet_NaN();
  EXPECT_FALSE(slot->ViewElementMapBackdrop(camera, 0, identity, 1, 320, 240, &b)) << "a turn that is no number";
  // The turn is put back to a finite value so that the next refusal comes from the view matrix
  // alone.
  m.rotation[0] = 0;
  Atlas::Matrix4 flat;
  // One zero on the diagonal of an identity matrix flattens z, so the matrix has no inverse.
  flat.m[2][2] = 0;
  EXPECT_FALSE(slot->ViewElementMapBackdrop(camera, 0, flat, 1, 320, 240, &b)) << "a view that cannot be turned back";
  m.projection = 3;
  // Spans of 0 would divide by zero if used as they are. The backdrop is still given, so its
  // numbers have to be finite.
  m.params.doubles[1] = m.params.doubles[2] = 0;
  ASSERT_TRUE(slot->ViewElementMapBackdrop(camera, 0, identity, 1, 320, 240, &b));
  EXPECT_TRUE(std::isfinite(b.scaleH) && std::isfinite(b.scaleV) && std::isfinite(b.offsetH)) << "spans of 0";
  // The left and right edges are both 5, so the crop is 0 wide although it has a height.
  m.cropRect = FWRect(5, 5, 5, 50);
  EXPECT_FALSE(slot->ViewElementMapBackdrop(camera, 0, identity, 1, 320, 240, &b)) << "a crop of no width";
}

TEST_F(CameraBackgroundSlotTest, ABackgroundMapsFrameRuleRunsOverTheFramesGiven) {
  CameraBackgroundServices* slot = CameraBackgrounds::Get();
  std::int32_t frame = -1;
  // A new camera has no picture source, so there is no rule to run and the call returns false.
  EXPECT_FALSE(slot->ViewElementMapFrame(NewCamera(), 0, 3, &frame)) << "no map";
  MapRecord& m = BackgroundMap(5);
  struct Case {
    const char* what;
    std::int32_t startFrame, loopMode, sceneFrame, imageFrame;
  };
  // With 3 frames, looping takes scene frame 4 to 4 - 3 = 1. Holding stops frame 10 at the last
  // image, 2. Back and forth runs 0, 1, 2, 1, so frame 3 gives 1. A start frame of 5 makes scene
  // frame 6 the second image, 1.
  for (const Case& c : {Case{"first", 0, 0, 0, 0}, Case{"second", 0, 0, 1, 1}, Case{"looped", 0, 0, 4, 1},
                        Case{"held", 0, 2, 10, 2}, Case{"back and forth", 0, 1, 3, 1},
                        Case{"from its start frame", 5, 0, 6, 1}}) {
    SCOPED_TRACE(c.what);
    m.startFrame = c.startFrame;
    // The loop mode is kept in the field named last: 0 loops, 1 goes back and forth and 2 holds
    // the end.
    m.sequence.last = c.loopMode;
    ASSERT_TRUE(slot->ViewElementMapFrame(camera, c.sceneFrame, 3, &frame));
    EXPECT_EQ(frame, c.imageFrame);
  }
  // The total of 3 is passed in for the question alone and must not be written into the record.
  EXPECT_EQ(m.sequence.words[2], 0) << "the record's own total stays";
}


// The records whose change the camera window's rotoscope follows: the
// background map and the match-move record, not another map or object.
TEST_F(CameraBackgroundSlotTest, TheBackgroundSourceIsTheMapOrTheMatchMoveRecord) {
  CameraBackgroundServices* slot = CameraBackgrounds::Get();
  MapRecord& shown = BackgroundMap(5);
  // A proper texture map that is neither chosen nor in the camera's list, so its kind alone cannot
  // make it the source.
  MapRecord otherMap;
  Atlas::ObjectNodeInit(&otherMap, kObjectTextureMap, 0);
  EXPECT_TRUE(slot->CameraBackgroundSourceIs(camera, &shown));
  EXPECT_FALSE(slot->CameraBackgroundSourceIs(camera, &otherMap));
  EXPECT_FALSE(slot->CameraBackgroundSourceIs(camera, camera));
  // The camera has no match-move record yet, so a comparison of bare pointers would match null
  // with null; the answer must still be false.
  EXPECT_FALSE(slot->CameraBackgroundSourceIs(camera, nullptr)) << "no match-move record is none";
  camera->matchMove = std::make_unique<MatchMoveRecord>();
  EXPECT_FALSE(slot->CameraBackgroundSourceIs(camera, camera->matchMove.get())) << "the chosen map is shown";
  camera->pictureSource = nullptr;
  EXPECT_TRUE(slot->CameraBackgroundSourceIs(camera, camera->matchMove.get())) << "without a choice, the footage";
  // An object other than a map as the picture source is no background map.
  Atlas::ObjectNode other;
  Atlas::ObjectNodeInit(&other, 15, 0);
  camera->pictureSource = &other;
  // The node is the very picture source asked about, yet it is refused because it is not a texture
  // map.
  EXPECT_FALSE(slot->CameraBackgroundSourceIs(camera, &other));
  EXPECT_FALSE(slot->CameraBackgroundSourceIs(nullptr, &shown));
}

// The map the camera window shows is the one whose size channels redraw
// it: a map that is not shown, or none shown at all, redraws nothing.
TEST_F(CameraBackgroundSlotTest, TheShownMapsSizeChannelsRedrawTheCameraWindow) {
  MapRecord& shown = BackgroundMap(5);
  shown.projection = 1;
  // The owner and the ids tie the record to the two channels made below: the folder's id and the
  // size channel's id must equal those stored in the map.
  shown.owner = camera;
  shown.channelFolder = 1000010;
  shown.projectionChannels[0] = 1000011;
  ChannelDeclaration folderDeclaration;
  folderDeclaration.valueKind = ChannelFolder;
  folderDeclaration.id = 1000010;
  folderDeclaration.element = camera;
  Channel* folder = Channel_Create(folderDeclaration);
  // Copied from the folder's declaration to keep the same element; kind, id and parent are then
  // replaced. The folder has to exist first, as it is the parent.
  ChannelDeclaration sizeDeclaration = folderDeclaration;
  sizeDeclaration.valueKind = ChannelScalar;
  sizeDeclaration.id = 1000011;
  sizeDeclaration.parent = folder;
  Channel* size = Channel_Create(sizeDeclaration);
  ASSERT_NE(DisplayedMaps::Get(), nullptr);
  EXPECT_EQ(DisplayedMaps::Get()->DisplayedImageMap(camera), &shown);
  EXPECT_EQ(MapRecordChannelChanged(camera, size), 1);
  // Choice 0 switches the picture off. The map stays on the camera with its channels, so the 0
  // below comes from its not being shown.
  ASSERT_TRUE(CameraBackgrounds::Get()->ChooseRotoscopeSource(camera, 0));
  EXPECT_EQ(DisplayedMaps::Get()->DisplayedImageMap(camera), nullptr) << "the picture is off";
  EXPECT_EQ(MapRecordChannelChanged(camera, size), 0);
  EXPECT_EQ(DisplayedMaps::Get()->DisplayedImageMap(nullptr), nullptr);
  // The size channel goes before the folder, its parent.
  Channel_Free(size);
  Channel_Free(folder);
}

}  // namespace
namespace {

// A damaged frame rule (its first frame past the footage or before it, a
// rate or count of no sense) still names one of the frames given.
TEST_F(CameraBackgroundSlotTest, AnyFrameRuleNamesAFrameOfThoseGiven) {
  CameraBackgroundServices* slot = CameraBackgrounds::Get();
  MapRecord& m = BackgroundMap(5);
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max(), kMin = std::numeric_limits<std::int32_t>::min();
  // Extreme values are combined so that plain 32-bit sums would overflow: scene kMax less start
  // kMin is already 4294967295. Rates that are no number, negative or infinite and the unknown
  // mode -7 join them, 6912 combinations in all.
  for (std::int32_t total : {0, 1, 3, kMax})
    for (std::int32_t first : {kMin, 0, 5, kMax})
      for (std::int32_t limit : {-1, 0, kMax})
        for (std::int32_t start : {kMin, 0, kMax})
          for (double rate : {std::nan(""), -1.0, std::numeric_limits<double>::infinity(), 1.0})
            for (std::int16_t mode : {0, 1, 2, -7})
              for (std::int32_t scene : {kMin, 0, kMax}) {
                m.sequence.words[0] = first, m.sequence.words[1] = limit, m.sequence.rate = rate;
                m.sequence.last = mode;
                m.startFrame = start;
                std::int32_t frame = -1;
                ASSERT_TRUE(slot->ViewElementMapFrame(camera, scene, total, &frame));
                ASSERT_GE(frame, 0) << total << " " << first << " " << limit << " " << start << " " << rate << " "
                                    << mode << " " << scene;
                // A total of 0 is treated as one frame, so the answer there has to be 0. ASSERT
                // stops at the first failing combination, whose values are printed.
                ASSERT_LT(frame, std::max(total, 1)) << total << " " << first << " " << limit << " " << start << " "
                                                     << rate << " " << mode << " " << scene;
              }
}

// The rotoscope mode is the camera's picture mode, 0 to 2; anything but a
// camera has none.
TEST_F(CameraBackgroundSlotTest, TheRotoscopeModeIsTheCamerasPictureModeFromZeroToTwo) {
  CameraBackgroundServices* slot = CameraBackgrounds::Get();
  ASSERT_NE(slot, nullptr);
  camera = NewCamera();
  std::int32_t mode = -1;
  ASSERT_TRUE(slot->RotoscopeMode(camera, &mode));
  // A new camera starts in mode 0; the -1 set before the call shows that the value was really
  // written.
  EXPECT_EQ(mode, 0);
  EXPECT_TRUE(slot->SetRotoscopeMode(camera, 2));
  EXPECT_EQ(camera->pictureMode, 2);
  // The values next to either end of the range are refused, and the mode set before, 2, stays in
  // place.
  for (std::int32_t refused : {-1, 3}) {
    EXPECT_FALSE(slot->SetRotoscopeMode(camera, refused)) << refused;
    EXPECT_EQ(camera->pictureMode, 2);
  }
  // An element with nothing but its kind set is enough, since the kind has to be checked before
  // camera fields are touched.
  Element group;
  group.kind = kKindGroup;
  EXPECT_FALSE(slot->RotoscopeMode(&group, &mode));
  EXPECT_FALSE(slot->SetRotoscopeMode(&group, 1));
  EXPECT_FALSE(slot->RotoscopeMode(nullptr, &mode));
}

}  // namespace

namespace {

// The sources the rotoscope menu lists, in its order, and what choosing one
// (or none) shows in the camera window.
TEST_F(CameraBackgroundSlotTest, TheChosenSourceIsWhatTheCameraShowsAndOffShowsNothing) {
  CameraBackgroundServices* slot = CameraBackgrounds::Get();
  camera = NewCamera();
  // Makes a layer of the given kind with its own file and puts it into the camera's list; the file
  // names identify the rows below.
  auto layer = [&](std::int32_t kind, const char* file) {
    RotoscopeLayer* l = RotoscopeLayerCreate(camera, kind);
    l->source = VideoImage::Vid_FileLocator(Atlas::FS_Locator(file));
    camera->rotoscopeLayers = RotoscopeLayerInsert(camera->rotoscopeLayers, l, nullptr);
    return l;
  };
  RotoscopeLayer* older = layer(1, "/scratch/older.png");
  RotoscopeLayer* plate = layer(2, "/scratch/plate.png");
  std::vector<std::unique_ptr<MapRecord>> maps;
  // Links the new map behind the last one, and the first becomes the head of the camera's list.
  // The vector holds pointers, so the records keep their addresses when it grows.
  auto addMap = [&](std::int16_t type, std::int16_t projection, const char* file) {
    auto m = std::make_unique<MapRecord>();
    Atlas::ObjectNodeInit(m.get(), kObjectTextureMap, 0);
    m->mapType = type;
    m->projection = projection;
    m->imageFile = VideoImage::Vid_FileLocator(Atlas::FS_Locator(file));
    Atlas::ObjectNodeInsertAfter(maps.empty() ? nullptr : maps.back().get(), m.get());
    if (maps.empty()) camera->textureMaps = m.get();
    maps.push_back(std::move(m));
  };
  addMap(21, 6, "/scratch/back.png");
  addMap(5, 1, "/scratch/flat.png");  // projection 1 is no picture
  addMap(22, 1000, "/scratch/shaded.png");
  camera->matchMove = std::make_unique<MatchMoveRecord>();
  camera->matchMove->file = VideoImage::Vid_FileLocator(Atlas::FS_Locator("/scratch/shot.mov"));

  std::vector<RotoscopeSourceChoice> sources;
  ASSERT_TRUE(slot->RotoscopeSources(camera, &sources));
  struct Row {
    std::int32_t entry;
    const char* name;
    bool shown, shader;
  };
  // The layer of kind 2 comes before that of kind 1 although it was added later. Then come the
  // maps in list order without the flat one, and the footage last. The row with projection 1000 is
  // the one marked as a shader.
  const Row rows[] = {{1, "plate.png", false, false}, {2, "older.png", false, false},
                      {2, "back.png", false, false},  {1, "shaded.png", false, true},
                      {5, "shot.mov", true, false}};
  // Ends the test on a different count, since the loop below would otherwise read past the rows.
  ASSERT_EQ(sources.size(), std::size(rows));
  for (std::size_t i = 0; i < sources.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(sources[i].textEntry, rows[i].entry);
    EXPECT_STREQ(sources[i].name.CString(), rows[i].name);
    EXPECT_EQ(sources[i].shown, rows[i].shown) << "without a choice the footage shows";
    EXPECT_EQ(sources[i].shader, rows[i].shader);
  }

  const FWRect frame(0, 0, 400, 300);
  FWRect image, placed;
  // The second layer listed is the older one, though it comes first in the list.
  ASSERT_TRUE(slot->ChooseRotoscopeSource(camera, 2));
  EXPECT_EQ(slot->CameraBackgroundRects(camera, 0, frame, &image, &placed), kBackgroundLayer);
  EXPECT_EQ(slot->CameraRotoscopeLayer(camera), older);
  EXPECT_EQ(slot->CameraMatchMove(camera), nullptr) << "the footage is not shown, nor its points";
  // Choices count from 1 and 0 means off, so choice 3 is sources[2], the first map.
  ASSERT_TRUE(slot->ChooseRotoscopeSource(camera, 3));
  EXPECT_EQ(slot->CameraBackgroundRects(camera, 0, frame, &image, &placed), kBackgroundMap);
  EXPECT_EQ(slot->CameraRotoscopeLayer(camera), nullptr);
  EXPECT_TRUE(slot->CameraBackgroundSourceIs(camera, maps[0].get()));
  EXPECT_FALSE(slot->CameraBackgroundSourceIs(camera, camera->matchMove.get()));
  ASSERT_TRUE(slot->RotoscopeSources(camera, &sources));
  EXPECT_TRUE(sources[2].shown);
  EXPECT_FALSE(sources[4].shown);

  ASSERT_TRUE(slot->ChooseRotoscopeSource(camera, 0));
  EXPECT_EQ(slot->CameraBackgroundRects(camera, 0, frame, &image, &placed), 0) << "off";
  EXPECT_EQ(slot->CameraRotoscopeLayer(camera), nullptr);
  EXPECT_EQ(slot->CameraMatchMove(camera), nullptr);
  ASSERT_TRUE(slot->RotoscopeSources(camera, &sources));
  for (const RotoscopeSourceChoice& s : sources) EXPECT_FALSE(s.shown);

  // There are five sources, so 6 is refused; the camera stays switched off as before.
  EXPECT_FALSE(slot->ChooseRotoscopeSource(camera, 6)) << "past the sources";
  EXPECT_EQ(slot->CameraBackgroundRects(camera, 0, frame, &image, &placed), 0) << "unchanged";
  // Choosing the footage works from the off state as well, so off is not final.
  ASSERT_TRUE(slot->ChooseRotoscopeSource(camera, 5));
  EXPECT_EQ(slot->CameraBackgroundRects(camera, 0, frame, &image, &placed), kBackgroundMatchMove);
  ASSERT_TRUE(slot->ChooseRotoscopeSource(camera, 1));
  EXPECT_EQ(slot->CameraRotoscopeLayer(camera), plate);

  // A layer that is not the camera's own is no choice: the camera shows as
  // without one.
  RotoscopeLayer* stranger = RotoscopeLayerCreate(camera, 2);
  // The layer was created for this camera but not inserted into its list, so the choice is ignored
  // and the footage comes first again.
  camera->pictureSource = stranger;
  EXPECT_EQ(slot->CameraBackgroundRects(camera, 0, frame, &image, &placed), kBackgroundMatchMove);
  RotoscopeLayerFree(stranger);
  EXPECT_FALSE(slot->RotoscopeSources(nullptr, &sources));
  // The maps belong to the local vector, which is gone when the test ends, so the camera must let
  // go of them here.
  camera->textureMaps = nullptr;
}

// Two layers of kind 2 and a map: the menu's fourth command (the third
// source) shows the map.
TEST_F(CameraBackgroundSlotTest, TheFourthCommandAfterTwoLayersChoosesTheMap) {
  CameraBackgroundServices* slot = CameraBackgrounds::Get();
  MapRecord& m = BackgroundMap(21);
  // Takes back the choice that BackgroundMap made, so that a layer is shown until the map is
  // chosen through the menu.
  camera->pictureSource = nullptr;
  camera->textureMaps = &m;
  for (int i = 0; i < 2; ++i)
    camera->rotoscopeLayers = RotoscopeLayerInsert(camera->rotoscopeLayers, RotoscopeLayerCreate(camera, 2), nullptr);
  const FWRect frame(0, 0, 400, 300);
  FWRect image, placed;
  EXPECT_EQ(slot->CameraBackgroundRects(camera, 0, frame, &image, &placed), kBackgroundLayer);
  // The first command is off, so command 4 is source 3: the two layers are 1 and 2, and the map
  // follows them.
  ASSERT_TRUE(slot->ChooseRotoscopeSource(camera, 4 - 1));
  EXPECT_EQ(camera->pictureSource, &m);
  EXPECT_EQ(slot->CameraBackgroundRects(camera, 0, frame, &image, &placed), kBackgroundMap);
  camera->textureMaps = nullptr;
}

}  // namespace
