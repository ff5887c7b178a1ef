// Cameras: creation with their fields and channels, copies, the lens model
// and the output format.
#include <cmath>

#include "animator/channels/channel_prefs.h"
#include "animator/elements/camera_conversions.h"
#include "animator/elements/camera_lens.h"
#include "animator/elements/camera_lock_set.h"
#include "animator/scene/world_record.h"
#include "animator/channels/transform_channels.h"
#include "animator/elements/camera_output.h"
#include "animator/elements/camera_primitive.h"
#include "animator/scene/selection_set.h"
#include "animator/elements/camera_settings.h"
#include "animator/elements/tests/camera_test_support.h"
#include "animator/handoff/film_formats.h"
#include "animator/media/image_output_spec.h"
#include "animator/scene/map_record.h"

namespace {

using camera_test::CameraTest;
using ::testing::_;

// Numbering follows the count of cameras already made: with two in place the third reads as the
// text of resource 30009, entry 1, plus "3". A name passed in is kept as it is, with no number
// added.
TEST_F(CameraTest, ACameraMadeWithoutANameIsNumberedAfterThoseThatExist) {
  NewCamera();
  NewCamera();
  CameraElement* third = NewCamera();
  FWDynamicString expected;
  GetIndStringToFWString(expected, 30009, 1);
  expected += FWStr<3>("3");
  EXPECT_EQ(Element_NameString(third), expected);
  FWStr<255> given("Close-up");
  Element* named = NewCameraElement(&given);
  EXPECT_EQ(Element_NameString(named), FWStr<31>("Close-up"));
  // This camera comes straight from NewCameraElement and not from the fixture's NewCamera, so the
  // test frees it itself.
  FreeCameraElement(named);
}

TEST_F(CameraTest, ANewCameraHasItsDefaultFieldsAndTheFilmOfPresetFive) {
  CameraElement* c = NewCamera();
  EXPECT_EQ(c->cameraFlags, 0u);
  EXPECT_EQ(c->mapTargetMode, 0);
  EXPECT_EQ(c->renderBackgroundMaps, 1);
  EXPECT_EQ(c->pictureWord1, 1);
  EXPECT_EQ(c->viewFrameMode, 1);
  EXPECT_EQ(c->jitterAmount, 0.75);
  EXPECT_EQ(c->dofFocusMode, 1);
  EXPECT_EQ(c->stereoOn, 0);
  EXPECT_EQ(c->renderOptionBits, 0u);
  // The four components are copied into vectors so that one comparison covers them and a failure
  // prints them together.
  EXPECT_EQ((std::vector<int>{c->iconColour[0], c->iconColour[1], c->iconColour[2], c->iconColour[3]}),
            (std::vector<int>{255, 127, 127, 127}));
  EXPECT_EQ(c->filmFormat.width, 640);
  EXPECT_EQ(c->filmFormat.height, 480);
  EXPECT_EQ(c->filmFormat.pixelAspect, 1.0f);
  EXPECT_EQ(c->filmFormat.filmPreset, 5);
  EXPECT_EQ(c->filmFormat.filmUnits, 1);
  // Both sizes start at 0, so the check that w is above 0 shows the resource was really read;
  // otherwise two zeros could match below and prove nothing.
  double w = 0, h = 0;
  ReadCineResource(5, &w, &h);
  EXPECT_GT(w, 0);
  EXPECT_EQ(c->filmFormat.filmWidth, w);
  EXPECT_EQ(c->filmFormat.filmHeight, h);
  EXPECT_EQ(Element_GetRotationMode(c), 14);
  EXPECT_TRUE(Element_HasDisplayOption(c, 1));
  EXPECT_TRUE(Element_HasDisplayOption(c, 2));
  // The shift binds tighter than the mask, so this reads bit 29 of the hierarchy flags.
  EXPECT_TRUE(Element_GetHierarchyFlags(c) >> 29 & 1u);
  // The cast also gives null for a null pointer, so a missing primitive fails here just as one of
  // another type does.
  EXPECT_NE(dynamic_cast<CameraPrimitive*>(c->primitive), nullptr);
}

// One expected channel. Parent 0 stands for the top level, and the fields that do not apply to a
// row's kind are left at 0 and not compared.
struct ChannelRow {
  int32_t id;
  int32_t parent;
  int16_t kind;
  int16_t group;
  double scalar;         // scalars
  std::uint32_t colour;  // colours, A R G B
  int32_t unit;          // scalars
  int32_t firstWord;     // colours
};

TEST_F(CameraTest, ANewCameraHasItsChannelsInOrder) {
  CameraElement* c = NewCamera();
  // Rows stand in list order, which is not id order: 3040 comes before 3030. A folder precedes its
  // children, so 1970 is followed by 1010, 1100 and 1110, and folders nest, as 3050 and 3060 do
  // inside 3030.
  const ChannelRow rows[] = {
      {1000, 0, ChannelScalar, 1, 1.0, 0, 7, 0},      {1970, 0, ChannelFolder, 1, 0, 0, 0, 0},
      {1010, 1970, ChannelThree, 1, 0, 0, 0, 0},      {1100, 1970, ChannelThree, 1, 0, 0, 0, 0},
      {1110, 1970, ChannelScalar, 1, 0.0, 0, 5, 0},   {2000, 0, ChannelScalar, 1, 2.0, 0, 5, 0},
      {2050, 0, ChannelScalar, 1, 180.0, 0, 6, 0},    {3010, 0, ChannelFolder, 2, 0, 0, 0, 0},
      {2010, 3010, ChannelScalar, 2, 1.0, 0, 5, 0},   {2020, 3010, ChannelScalar, 2, 100.0, 0, 5, 0},
      {3020, 0, ChannelFolder, 2, 0, 0, 0, 0},        {2030, 3020, ChannelScalar, 2, 1.0, 0, 5, 0},
      {2040, 3020, ChannelScalar, 2, 100.0, 0, 5, 0}, {3040, 0, ChannelFolder, 1, 0, 0, 0, 0},
      {2060, 3040, ChannelScalar, 1, 0.0, 0, 5, 0},   {2070, 3040, ChannelScalar, 1, 0.0, 0, 5, 0},
      {3030, 0, ChannelFolder, 1, 0, 0, 0, 0},        {3070, 3030, ChannelColour, 1, 0, 0xff000000u, 0, 1},
      {3050, 3030, ChannelFolder, 1, 0, 0, 0, 0},     {3080, 3050, ChannelColour, 1, 0, 0x0078b4f0u, 0, 0},
      {3090, 3050, ChannelColour, 1, 0, 0x00002850u, 0, 0}, {4000, 3050, ChannelScalar, 1, 2.0, 0, 6, 0},
      {3060, 3030, ChannelFolder, 1, 0, 0, 0, 0},     {4010, 3060, ChannelColour, 1, 0, 0x0032281eu, 0, 0},
      {4020, 3060, ChannelColour, 1, 0, 0x00645050u, 0, 0}, {4030, 3060, ChannelScalar, 1, 2.0, 0, 6, 0},
  };
  Channel* ch = Element_GetChannels(c);
  for (const ChannelRow& row : rows) {
    // The walk goes through the list in step with the table. A list that ends early must stop the
    // test here, since the lines below dereference the channel.
    ASSERT_NE(ch, nullptr) << "missing " << row.id;
    SCOPED_TRACE(row.id);
    EXPECT_EQ(ch->id, row.id);
    EXPECT_EQ(ch->parent ? ch->parent->id : 0, row.parent);
    EXPECT_EQ(ch->valueKind, row.kind);
    EXPECT_EQ(ch->group, row.group);
    EXPECT_EQ(ch->nameIndex, CameraChannelNameId(row.id));
    if (row.kind == ChannelScalar) {
      // No row expects -1, so a read that leaves the value untouched shows up as a mismatch.
      double v = -1;
      Channel_GetCurrentValue(ch, ValueTypeDouble, &v);
      EXPECT_EQ(v, row.scalar);
      EXPECT_EQ(Channel_GetUnit(ch), row.unit);
    }
    if (row.kind == ChannelColour) {
      std::uint8_t argb[4] = {};
      Channel_GetColor(ch, argb);
      // The first byte is widened before its shift because 255 << 24 does not fit a signed int;
      // the smaller shifts do. For channel 3080 the bytes 0, 0x78, 0xb4, 0xf0 pack to 0x0078b4f0.
      const std::uint32_t packed = std::uint32_t(argb[0]) << 24 | argb[1] << 16 | argb[2] << 8 | argb[3];
      EXPECT_EQ(packed, row.colour);
      EXPECT_EQ(Channel_ColourPart(ch)->alphaOn, row.firstWord);
    }
    ch = Channel_Next(ch);
  }
  // The walk must end exactly with the table, so a channel added after the last row fails here.
  EXPECT_EQ(ch, nullptr);
  EXPECT_EQ(ChannelById(c, 2000)->handler, &CameraLensChannelHandler);
  EXPECT_EQ(Channel_GetInterpolation(ChannelById(c, 1000)), CurveStep);
  // Names are looked up by id alone: 1030 has one although a default camera has no such channel.
  // An id without an entry answers 0, in either table.
  EXPECT_EQ(CameraChannelNameId(1030), 6);
  EXPECT_EQ(CameraChannelNameIdB(1030), 0);
  EXPECT_EQ(CameraChannelNameIdB(2000), 45);
  EXPECT_EQ(CameraChannelNameId(9999), 0);
}

TEST_F(CameraTest, SplitPreferencesAndEulerRotationChangeTheTransformChannels) {
  AnimationPrefs().newPositionMode = 2;
  AnimationPrefs().newSecondPointMode = 2;
  CameraElement* split = NewCamera();
  // The preferences are shared, so they are put back at once; the second camera below and later
  // tests then start from the defaults.
  AnimationPrefs_Reset();
  // In split mode the single channels 1010 and 1100 each give way to three: 1030 to 1050 and 1240
  // to 1260. The mode 2 is also recorded in the element's option bits, for both parts.
  for (int32_t id : {1030, 1040, 1050, 1240, 1250, 1260}) EXPECT_NE(ChannelById(split, id), nullptr) << id;
  for (int32_t id : {1010, 1100}) EXPECT_EQ(ChannelById(split, id), nullptr) << id;
  EXPECT_EQ(TransformPart_Mode(Element_GetOptionBits(split), TransformPosition), 2u);
  EXPECT_EQ(TransformPart_Mode(Element_GetOptionBits(split), TransformRotation), 2u);

  CameraElement* euler = NewCamera();
  ChannelList_Free(Element_GetChannels(euler));
  // A new camera already has its channels. The old list is freed and its pointer cleared before
  // declaring again, or the element would still point at freed channels.
  Element_SetChannels(euler, nullptr);
  CameraDeclareChannels(euler, true);
  for (int32_t id : {1120, 1130, 1140}) EXPECT_NE(ChannelById(euler, id), nullptr) << id;
  for (int32_t id : {1100, 1110}) EXPECT_EQ(ChannelById(euler, id), nullptr) << id;
}

TEST_F(CameraTest, TheKindsChannelListRunsThroughTheScenesDispatch) {
  // Positions count from 1 and run to 11; past the end the answer is 0, which is no channel id.
  EXPECT_EQ(CameraChannelAt(1), 1000);
  EXPECT_EQ(CameraChannelAt(11), 2070);
  EXPECT_EQ(CameraChannelAt(12), 0);
  std::uint8_t mask[8] = {};
  // The bit is the channel's place in the list and not its id: 2000 sets bit 7 of the first byte,
  // giving 0x80. The camera does have a channel 2050, but this list does not, so enabling it
  // changes nothing and the count stays 1.
  CameraChannelSetEnabled(mask, 2000, true);  // bit 7
  CameraChannelSetEnabled(mask, 2050, true);  // not listed
  EXPECT_EQ(mask[0], 0x80);
  EXPECT_EQ(CameraChannelCountEnabled(mask), 1);
  EXPECT_EQ(CameraChannelFirstEnabled(mask), 2000);
  EXPECT_FALSE(CameraChannelIsEnabled(mask, 2050));
}

TEST_F(CameraTest, ACopyTakesTheSettingsButNotThePicture) {
  CameraElement* s = NewCamera();
  CameraElement* t = NewCamera();
  MapRecord map;
  // The values set here differ from a new camera's defaults (0.75, 640, preset 5, 0 and 0), so
  // finding them in the target proves they were copied.
  s->jitterAmount = 0.125;
  s->filmFormat.width = 320;
  s->filmFormat.filmPreset = 0;
  s->stereoOn = 1;
  s->renderOptionBits = 5;
  s->pictureSource = &map;
  s->pictureMode = 3;
  s->jitterTable = {1, 2};
  CopyCameraElement(s, t);
  EXPECT_EQ(t->jitterAmount, 0.125);
  EXPECT_EQ(t->filmFormat.width, 320);
  EXPECT_EQ(t->filmFormat.filmPreset, 0);
  EXPECT_EQ(t->stereoOn, 1);
  EXPECT_EQ(t->renderOptionBits, 5u);
  EXPECT_EQ(t->pictureSource, nullptr);
  EXPECT_EQ(t->pictureMode, 0);
  EXPECT_TRUE(t->jitterTable.empty());
  // The map is a local variable, so the source must let go of it before the test ends and the map
  // is destroyed.
  s->pictureSource = nullptr;
}

// The copy replaces the target's texture maps: its picture source and the
// projection locks of its own maps named maps that are freed.
TEST_F(CameraTest, ACopyOntoACameraWithMapsForgetsWhatNamedThem) {
  FreeMapsWithTheirElements();
  ON_CALL(materials_, MapRecordCreateDefault(_)).WillByDefault([](Element*) {
    auto* made = new MapRecord;
    Atlas::ObjectNodeInit(made, kObjectTextureMap, 0);
    return made;
  });
  CameraElement* s = NewCamera();
  CameraElement* t = NewCamera();
  Element_SetTextureMaps(s, materials_.MapRecordCreateDefault(s));
  Atlas::ObjectNode* own = materials_.MapRecordCreateDefault(t);
  Element_SetTextureMaps(t, own);
  t->pictureSource = own;
  Element* group = Add(kKindGroup);
  // The lock ties the target camera and a group to the target's own map. Together with the picture
  // source this makes two references to a map that the copy replaces, and both must be gone
  // afterwards.
  GetGlobalCLSet().Add(t, group, own, nullptr);
  CopyCameraElement(s, t);
  EXPECT_EQ(t->pictureSource, nullptr);
  EXPECT_EQ(GetGlobalCLSet().Count(), 0);
  // The lock set is global and outlives the test, so it is emptied here.
  CLSet_FreeAll();
}

// The copy's target belongs to its caller: a step that throws leaves it
// for the caller to free (AddressSanitizer reports a second free).
TEST_F(CameraTest, ACopyThatThrowsLeavesItsTargetToTheCaller) {
  CameraElement* s = NewCamera();
  CameraElement* t = NewCamera();
  auto* map = new MapRecord;
  Atlas::ObjectNodeInit(map, kObjectTextureMap, 0);
  // The source needs a texture map, or the copy would have none to duplicate and would not reach
  // the call made to throw below.
  Element_SetTextureMaps(s, map);
  ON_CALL(materials_, MapRecordCreateDefault(_)).WillByDefault([](Element*) {
    auto* made = new MapRecord;
    Atlas::ObjectNodeInit(made, kObjectTextureMap, 0);
    return made;
  });
  ON_CALL(materials_, MapRecordCopy(_, _)).WillByDefault([](auto, auto) -> void { throw std::bad_alloc(); });
  FreeMapsWithTheirElements();
  EXPECT_THROW(CopyCameraElement(s, t), std::bad_alloc);
  // The target must still be a usable camera after the failure, with its record and its channels
  // in place.
  EXPECT_EQ(Camera_Record(t), t);
  EXPECT_NE(Element_GetChannels(t), nullptr);
  // The scene still lists it; the tear-down frees it once.
  EXPECT_EQ(Element_CountOfKind(kKindCamera), 2);
}

TEST_F(CameraTest, TheLensChannelNeverStoresZero) {
  CameraElement* c = NewCamera();
  Channel* lens = ChannelById(c, 2000);
  // NaN needs its own case because it compares false with everything: a plain "not above zero"
  // test written as v <= 0 would let it through.
  for (double entered : {0.0, -3.0, std::nan("")}) {
    double v = entered;
    // Call 2 is the entering side and rewrites the value in place, hence the copy in v. Call 1,
    // below, is the showing side, which multiplies the stored lens by the film's short side.
    Channel_CallHandler(lens, 2, ValueTypeDouble, &v);
    EXPECT_EQ(v, 1e-10) << entered;
  }
  double shown = 2.0;
  Channel_CallHandler(lens, 1, ValueTypeDouble, &shown);
  EXPECT_DOUBLE_EQ(shown, 2.0 * CameraFilmShortSide(c));
}

// One frame and the angle expected for it. Fit axis 1 measures horizontally, 2 vertically and 3
// along the diagonal; layout 1 is the 360 degree frame.
struct FovCase {
  int32_t width, height;
  float aspect;
  int32_t layout;
  int fitAxis;
  double shownLens;
  double degrees;
};

TEST_F(CameraTest, FieldOfViewFollowsTheFrameAndTheMeasuredAxis) {
  CameraElement* c = NewCamera();
  // With its own format on, the camera's size and pixel aspect are used; the layout mode still
  // comes from the default output spec, which is why the loop installs one for each row.
  c->ownFilmFormat = 1;
  // Film format 1 measures against a short side of 1.
  c->filmFormat.filmPreset = 1;
  ASSERT_DOUBLE_EQ(CameraFilmShortSide(c), 1.0);
  // The angle is 2 atan(ratio / (2 lens)), the ratio being the measured side over the frame's
  // short side. A pixel aspect of 2 turns 640x480 into 2.6667, so 106.26 degrees. In the 360
  // degree layout a quarter of the width counts: 4000x800 gives 1000 / 800 = 1.25, so 64.01.
  const FovCase cases[] = {
      {640, 480, 1.0f, 0, 1, 1.0, 67.38},   // 2 atan(1.3333 / 2)
      {640, 480, 1.0f, 0, 2, 1.0, 53.13},   // landscape, vertical: ratio 1
      {640, 480, 1.0f, 0, 3, 1.0, 79.61},   // diagonal 1.6667
      {480, 640, 1.0f, 0, 2, 1.0, 67.38},   // portrait, vertical
      {640, 480, 2.0f, 0, 1, 1.0, 106.26},  // pixel aspect widens
      {4000, 1000, 2.0f, 1, 1, 1.0, 53.13}, // 360 degrees: a quarter, aspect ignored
      {4000, 800, 2.0f, 1, 1, 1.0, 64.01},
      {640, 480, 1.0f, 0, 1, 0.0, 180.0},
  };
  for (const FovCase& k : cases) {
    c->filmFormat.width = k.width;
    c->filmFormat.height = k.height;
    c->filmFormat.pixelAspect = k.aspect;
    ImageOutputSpec spec;
    spec.layoutMode = k.layout;
    SetDefaultImageOutputSpec(spec);
    EXPECT_NEAR(CameraFieldOfView(c, k.shownLens, k.fitAxis), k.degrees, 0.01) << k.width << "x" << k.height;
    if (k.shownLens > 0) {
      // The table's angles are rounded to two decimals, so the lens computed back from them can
      // only match loosely.
      EXPECT_NEAR(CameraLensFromFieldOfView(c, k.degrees, k.fitAxis), k.shownLens, 1e-3);
    }
  }
  // The ends have no finite, non-zero lens: 180 degrees would need 0 and 0 degrees an infinite
  // one. They are held at 1e-10 and 1e10.
  EXPECT_EQ(CameraLensFromFieldOfView(c, 180), 1e-10);
  EXPECT_EQ(CameraLensFromFieldOfView(c, 0), 1e10);
  EXPECT_EQ(CameraFieldOfView(nullptr, 1.0), 0);
}

TEST_F(CameraTest, TheFrameAspectAndTheOwnFormatComeFromTheEffectiveSettings) {
  CameraElement* c = NewCamera();
  ImageOutputSpec spec;
  spec.width = 720;
  spec.height = 480;
  SetDefaultImageOutputSpec(spec);
  double x = 0, y = 0;
  CameraGetFrameAspect(c, &x, &y);
  EXPECT_EQ(x, 1.5);
  EXPECT_EQ(y, 1.0);
  c->ownFilmFormat = 1;
  // An empty frame answers 0 for both sides, where 0 / 0 would give NaN.
  c->filmFormat.width = 0;
  c->filmFormat.height = 0;
  CameraGetFrameAspect(c, &x, &y);
  EXPECT_EQ(x, 0.0);
  EXPECT_EQ(y, 0.0);
  c->filmFormat.width = 100;
  c->filmFormat.filmUnits = 3;
  ImageOutputSpec effective;
  CameraGetImageOutputSpec(c, &effective);
  EXPECT_EQ(effective.width, 100);
  EXPECT_EQ(effective.filmFormatValue, 3);
  // Switching the own format off leaves its width of 100 in the camera, but the effective spec
  // goes back to the default's 720.
  c->ownFilmFormat = 0;
  CameraGetImageOutputSpec(c, &effective);
  EXPECT_EQ(effective.width, 720);
}

TEST_F(CameraTest, TargetsOfTheProjectedMapsFollowTheMode) {
  CameraElement* c = NewCamera();
  Element* g1 = Add(kKindGroup);
  Element* g2 = Add(kKindGroup);
  SelectionSet* set = SelectionSet_Create(nullptr);
  SelectionSet_AddToList(nullptr, set);
  // The members go in as g2, camera, g1, unlike the order of creation, so the result shows that a
  // set's own order is kept. The camera is dropped because groups are asked for.
  SelectionSet_AddElement(set, g2);
  SelectionSet_AddElement(set, c);
  SelectionSet_AddElement(set, g1);
  std::vector<Element*> out;
  CameraCollectMapTargets(c, kKindGroup, &out);
  EXPECT_TRUE(out.empty());
  CameraSetMapTarget(c, 2, set);
  CameraCollectMapTargets(c, kKindGroup, &out);
  EXPECT_EQ(out, (std::vector<Element*>{g2, g1}));
  EXPECT_TRUE(CameraProjectionReaches(c, g1));
  // Mode 2 takes a single element as well as a set.
  CameraSetMapTarget(c, 2, g1);
  EXPECT_TRUE(CameraProjectionReaches(c, g1));
  EXPECT_FALSE(CameraProjectionReaches(c, g2));
  CameraSetMapTarget(c, 1, nullptr);
  // Mode 1 needs no target and collects the groups in scene order. The vector still holds g2, g1
  // from the earlier call, so this also shows that its contents are replaced and not added to.
  CameraCollectMapTargets(c, kKindGroup, &out);
  EXPECT_EQ(out, (std::vector<Element*>{g1, g2}));
  // Selection sets are numbered from 1, and 0 finds none.
  EXPECT_EQ(SelectionSetAt(1), set);
  EXPECT_EQ(SelectionSetAt(0), nullptr);
  SelectionSet_FreeAll();
}

}  // namespace

namespace {

TEST_F(CameraTest, OlderScenesGetTheirBackgroundBack) {
  CameraElement* c = NewCamera();
  CameraRemoveBackgroundFolder(c);
  // The three ids are the folder, a direct child and a channel one folder deeper, so the removal
  // must reach the whole subtree.
  for (std::int32_t id : {3030, 3070, 4030}) EXPECT_EQ(ChannelById(c, id), nullptr) << id;
  CameraConvertOldRotoscopeLayers(c);
  for (std::int32_t id : {3030, 3050, 3060, 3070, 4030}) EXPECT_NE(ChannelById(c, id), nullptr) << id;
  EXPECT_EQ(ChannelById(c, 3070)->parent, ChannelById(c, 3030));

  // The world's background curves and switches move into the camera.
  // A world of its own record: the scene fixture makes plain elements.
  WorldElement worldRecord;
  Element_InitLight(&worldRecord, kKindWorld);
  worldRecord.optionWord = 1 << 3;
  Element* world = &worldRecord;
  Element_AddToScene(world);
  AddChannel(world, 2400);
  // Channel 2220 keeps its place in the world while its value goes to the camera's 4000. That one
  // starts at 2.0, so reading 5.0 there proves the move. Channels 2400 and 2020 leave the world
  // altogether.
  WithValue(AddChannel(world, 2220), 5.0);
  AddChannel(world, 2020);
  CameraMoveWorldBackground();
  EXPECT_EQ(c->renderOptionBits, 2u);  // world bit 3: the sky gradient
  EXPECT_EQ(Channel_ScalarPart(ChannelById(c, 4000))->valueCurve.constant, 5.0);
  EXPECT_EQ(ChannelById(world, 2400), nullptr);
  EXPECT_EQ(ChannelById(world, 2020), nullptr);
  EXPECT_NE(ChannelById(world, 2220), nullptr);
  // The world is a local variable: it must leave the scene list before it goes out of scope. Its
  // channels are freed by hand and the pointer cleared so that nothing reaches them again.
  ElementList_Remove(world);
  ChannelList_Free(Element_GetChannels(world));
  Element_SetChannels(world, nullptr);
}

}  // namespace
