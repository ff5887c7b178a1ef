// Fitting maps to their owners, the map matrix and the bump scale.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/display/drawing/region.h"
#include "animator/display/mesh/display_mesh.h"
#include "animator/feedback/user_feedback_services.h"
#include "animator/files/undo_transfers.h"
#include "animator/materials/maps/map_face_fit.h"
#include "animator/materials/maps/map_matrix.h"
#include "animator/materials/maps/map_record_fit.h"
#include "animator/materials/maps/map_record_life.h"
#include "animator/materials/maps/map_record_updates.h"
#include "animator/materials/maps/map_record_values.h"
#include "animator/materials/tests/answering_user_double.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/group_element.h"
#include "animator/scene/map_record.h"
#include "animator/scene/map_region.h"
#include "animator/scene/scene_start.h"
#include "animator/scene/tests/selection_test_support.h"
#include "animator/scene/undo_records.h"
#include "animator/scene/undo_ring.h"
#include "animator/scene/undo_services.h"
#include "animator/scene/undo_transfer_services.h"
#include "base/files/fs_folders.h"
#include "base/files/resource_file.h"
#include "base/math/matrix.h"
#include "base/tests/resource_test_files.h"

namespace {

using namespace MapChannels;

// Checks how a map is placed, sized and turned to suit its owner's bounds or chosen faces, what
// matrix results, and how bump scale, keyed channels and undo follow. The helpers build groups of
// known extents and maps with a 400 x 200 crop, so a fitted size is an extent divided by a pixel
// count, such as 4 / 400 = 0.01. Maps refer to animated values by channel id, and the channels
// themselves hang on the owner. A test therefore declares the owner before its map, so that the
// map is freed first. Undo and user answers go through installed services that the fixture clears
// after a test.
struct MapFree {
  void operator()(MapRecord* m) const { MapRecordFree(m); }
};
using Map = std::unique_ptr<MapRecord, MapFree>;

// Channels and model are released while the group still exists; deleting it first would leave
// nothing to reach them through.
struct GroupFree {
  void operator()(GroupElement* g) const {
    ChannelList_FreeAll(Element_GetChannels(g));
    Group_SetModel(g, nullptr);
    delete g;
  }
};
using Group = std::unique_ptr<GroupElement, GroupFree>;

// A group whose bounds run from `low` to low + extents.
Group NewGroup(double ex, double ey, double ez, double lx = 0, double ly = 0, double lz = 0) {
  Group g(new GroupElement);
  Element_InitFull(g.get(), kKindGroup);
  // The box is given as its low corner and then its high corner, so the extents are added to the
  // low corner here.
  RegionSetBox(&g->source.extent, lx, ly, lz, lx + ex, ly + ey, lz + ez);
  return g;
}

// A map of the owner with a 400 x 200 crop.
Map NewMap(Element* owner, std::int16_t role, std::int16_t projection, std::int16_t type = 5) {
  Map m(MapRecordCreate(owner, role, projection, type, 1, nullptr));
  m->cropRect = FWRect(0, 0, 400, 200);
  return m;
}

// Walks to the last channel because the append call is handed the tail as well as the head. With
// an empty list the new channel becomes the head itself.
void AppendChannel(Element* owner, Channel* c) {
  Channel* head = Element_GetChannels(owner);
  Channel* tail = head;
  while (tail && Channel_Next(tail)) tail = Channel_Next(tail);
  Element_SetChannels(owner, head ? ChannelList_Append(head, c, tail) : c);
}

// A scalar channel keyed at times 0 and 1.
Channel* AddKeyed(Element* owner, std::int32_t id, double at0, double at1) {
  // The id is what a map stores to find this channel, so a test must use the same number in the
  // map's channel slots. The value at time 0 also serves as the default.
  ChannelDeclaration d;
  d.valueKind = ChannelScalar;
  d.id = id;
  d.element = owner;
  d.defaultValue = &at0;
  Channel* c = Channel_Create(d);
  Channel_InsertKey(c, 0.0, ValueTypeDouble, &at0);
  Channel_InsertKey(c, 1.0, ValueTypeDouble, &at1);
  AppendChannel(owner, c);
  return c;
}

// The map's first size in a folder of its own, keyed 5 at time 0 and 6 at 1.
void KeySizeChannel(Element* owner, MapRecord& map) {
  ChannelDeclaration folder;
  folder.id = 1000100;
  folder.element = owner;
  Channel* f = Channel_Create(folder);
  AppendChannel(owner, f);
  AddKeyed(owner, 1000110, 5, 6);
  // The folder was put in the list just before the scalar, and this count makes that one channel
  // its content. Adding a second channel to the folder means raising the count too.
  f->descendantCount = 1;
  map.channelFolder = 1000100;
  map.projectionChannels[0] = 1000110;
}

double ValueAt(const MapRecord& map, std::int32_t id, double time) {
  // The result of the lookup is not checked; -1 stays in place if nothing is written, and no test
  // expects that value.
  double v = -1;
  MapChannelScalar(map, id, MapTime(time), &v);
  return v;
}

// Reads three values from the pointer, so with a map's parameter array only the first three slots
// are compared.
void ExpectTriple(const double* got, const double (&want)[3], const char* what) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], 1e-9) << what << " [" << i << "]";
}

class MapFitTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { Scene_Start(); }
  // Runs even when an ASSERT has left the test early, so the next test cannot call a double that
  // lived on the finished test's stack.
  void TearDown() override {
    Undo::Install(nullptr);
    UserFeedback::Install(nullptr);
  }
};

TEST_F(MapFitTest, FlatFitsPlaceAndSizeTheMapByAlignment) {
  // Offsets are half an extent towards the chosen side: 0.5 in z, 1 in y, 2 in x. Sizes follow the
  // extents that lie across the turned map: alignment 4 sees x and z, giving 4 / 400 = 0.01 and 1
  // / 200 = 0.005; alignment 6 sees z and y, giving 1 / 400 = 0.0025 and 2 / 200 = 0.01. The third
  // size equals the larger of the first two.
  struct Case {
    std::int32_t alignment;
    double offset[3], rotation[3], sizes[3];
  } cases[] = {
      {3, {0, 0, 0.5}, {0, 180, 0}, {0.01, 0.01, 0.01}},
      {2, {0, 0, -0.5}, {0, 0, 0}, {0.01, 0.01, 0.01}},
      {1, {0, 0, 0}, {0, 0, 0}, {0.01, 0.01, 0.01}},
      {4, {0, 1, 0}, {-90, 0, 0}, {0.01, 0.005, 0.01}},
      {5, {0, -1, 0}, {90, 0, 0}, {0.01, 0.005, 0.01}},
      {6, {-2, 0, 0}, {0, -90, 0}, {0.0025, 0.01, 0.01}},
      {7, {2, 0, 0}, {0, 90, 0}, {0.0025, 0.01, 0.01}},
      {0, {0, 0, 0}, {0, 0, 0}, {0.01, 0.01, 0.01}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.alignment);
    // Bounds (1, 1, 1) to (5, 3, 2): extents (4, 2, 1), centre (3, 2, 1.5).
    Group g = NewGroup(4, 2, 1, 1, 1, 1);
    Map map = NewMap(g.get(), 1, 1);
    EXPECT_EQ(MapRecordResetPlacement(*map, 0, c.alignment, 4), 1);
    ExpectTriple(map->origin, {3, 2, 1.5}, "origin");
    ExpectTriple(map->offset, c.offset, "offset");
    ExpectTriple(map->rotation, c.rotation, "rotation");
    ExpectTriple(map->params.doubles, c.sizes, "sizes");
  }
}

TEST_F(MapFitTest, AThinOwnerTurnsTheAutomaticFitAndItsSpan) {
  // The codes 1, 2 and 3 stand for an owner thin in z, y and x, and 0 for none. An extent of 0.1
  // beside 2 counts as thin, 0.3 does not, and a depth of exactly 0 does. The turn brings the 4
  // across the image width and the 2 across its height, so the sizes come out the same in each
  // row.
  struct Case {
    double extents[3];
    std::int32_t thin;
    double rotation[3], sizes[3];
  } cases[] = {
      {{4, 2, 0.1}, 1, {0, 0, 0}, {0.01, 0.01, 0.01}},
      {{4, 0.1, 2}, 2, {-90, 0, 0}, {0.01, 0.01, 0.01}},
      {{0.1, 2, 4}, 3, {0, 90, 0}, {0.01, 0.01, 0.01}},
      {{4, 2, 0.3}, 0, {0, 0, 0}, {0.01, 0.01, 0.01}},
      {{4, 2, 0}, 1, {0, 0, 0}, {0.01, 0.01, 0.01}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.thin);
    Group g = NewGroup(c.extents[0], c.extents[1], c.extents[2]);
    EXPECT_EQ(Element_ThinAxis(g.get(), 0), c.thin);
    Map map = NewMap(g.get(), 1, 1);
    MapRecordResetPlacement(*map, 0, 0, 4);
    ExpectTriple(map->rotation, c.rotation, "rotation");
    ExpectTriple(map->params.doubles, c.sizes, "sizes");
  }
  Map loose = NewMap(nullptr, 1, 1);
  EXPECT_EQ(Element_ThinAxis(nullptr, 0), 0);
}

TEST_F(MapFitTest, AnEmptyCropCountsAsOnePixelAndGivesFiniteSizes) {
  Group g = NewGroup(4, 2, 1);
  Map map = NewMap(g.get(), 1, 1);
  // Width and height count as 1 each, so the sizes are the bare extents, 4 / 1 and 2 / 1, instead
  // of a division by zero.
  map->cropRect = FWRect(0, 0, 0, 0);
  MapRecordFitFlat(*map, 3, 4);
  ExpectTriple(map->params.doubles, {4, 2, 4}, "sizes");
  // A crop turned inside out by a damaged file is no image either.
  map->cropRect = FWRect(50, 50, 10, 10);
  MapRecordFitFlat(*map, 1, 4);
  ExpectTriple(map->params.doubles, {4, 2, 4}, "sizes");
  // The two largest extents over the two crop sides, both held at 1: (4 + 2) / (1 + 1) = 3.
  EXPECT_DOUBLE_EQ(MapRecordComputeBumpScale(*map, false), 3.0);
}

TEST_F(MapFitTest, AnEffectorIsFittedToItsRegionOrTheUnitBox) {
  Element effector;
  Element_InitFull(&effector, kKindEffector);
  // An effector has its box in its kind data, not in a group's source extent. The depth of 0.25
  // beside 8 and 4 makes it thin in z.
  RegionSetBox(&effector.kindData.boxRegion, 0, 0, 0, 8, 4, 0.25);
  EXPECT_EQ(Element_ThinAxis(&effector, 0), 1);
  Map map = NewMap(&effector, 1, 1);
  MapRecordFit(*map);
  ExpectTriple(map->origin, {4, 2, 0.125}, "origin");
  ExpectTriple(map->params.doubles, {0.02, 0.02, 0.02}, "sizes");
  // (8 + 4) / (400 + 200) = 0.02.
  EXPECT_NEAR(MapRecordComputeBumpScale(*map, false), 0.02, 1e-12);
  Map sphere = NewMap(&effector, 1, 3);
  MapRecordFit(*sphere);
  // The radius is half the box's diagonal, so the sphere encloses the corners.
  EXPECT_NEAR(sphere->params.doubles[0], std::sqrt(64 + 16 + 0.0625) / 2, 1e-6);

  // With the region cleared the fit falls back on a box of side 1 centred on the origin, and the
  // map still gets usable sizes.
  RegionClear(&effector.kindData.boxRegion);
  MapRecordFit(*map);
  ExpectTriple(map->origin, {0, 0, 0}, "origin of the unit box");
  ExpectTriple(map->params.doubles, {1.0 / 400, 1.0 / 200, 1.0 / 200}, "sizes");
}

TEST_F(MapFitTest, CylinderFitsFindTheAxisAndDivideTheHeightUnlessSizesAreAbsolute) {
  Group g = NewGroup(4, 2, 1);
  Map map = NewMap(g.get(), 1, 2);
  // The flag decides whether the height is divided by the image height, so it is cleared first and
  // set again for the second half of the test.
  map->mapFlags &= ~kMapFlagAbsoluteSizes;
  // Alignment 4 makes z the axis, stored as 3. The radius is half the diagonal of the other two
  // extents, sqrt(16 + 4) / 2.
  MapRecordResetPlacement(*map, 0, 4, 4);
  EXPECT_EQ(map->params.shortValue, 3);
  EXPECT_NEAR(map->params.doubles[0], std::sqrt(20.0) / 2, 1e-12) << "radius from x and y";
  EXPECT_EQ(map->params.doubles[1], 360.0) << "the angle is kept";
  EXPECT_EQ(map->params.doubles[2], 1.0);
  EXPECT_NEAR(map->params.doubles[3], 1.0 / 200, 1e-12) << "height z over the image height";
  ExpectTriple(map->offset, {0, 0, 0}, "a cylinder has no aligned offset");

  map->mapFlags |= kMapFlagAbsoluteSizes;
  MapRecordFitCylinder(*map, 1, 4);
  EXPECT_EQ(map->params.shortValue, 2);
  EXPECT_EQ(map->params.doubles[3], 2.0) << "height y, undivided";
  // Only the automatic alignment 0 replaces the angle, here 360 by 180; the explicit alignment 4
  // above kept it.
  MapRecordFitCylinder(*map, 0, 4);
  EXPECT_EQ(map->params.doubles[1], 180.0);

  double out[3] = {};
  // The 9 is a marker that no fit of this group gives, so it shows whether the map was written to.
  // With an output array the radius goes there instead.
  map->params.doubles[0] = 9;
  MapRecordFitCylinder(*map, 4, 4, out);
  EXPECT_EQ(map->params.doubles[0], 9.0) << "an output leaves the map alone";
  EXPECT_NEAR(out[0], std::sqrt(20.0) / 2, 1e-12);
}

TEST_F(MapFitTest, SphereFitsTakeTheRegionRadiusAndResetTheSpansOnlyAutomatically) {
  Group g = NewGroup(4, 2, 1);
  Map map = NewMap(g.get(), 1, 3);
  // Values unlike the defaults, so that the explicit alignment can be seen to keep them and the
  // automatic one to put back 360, 180 and 0.
  map->params.doubles[1] = 90, map->params.doubles[2] = 45, map->params.doubles[3] = 10;
  MapRecordResetPlacement(*map, 0, 2, 4);
  // Half the diagonal of all three extents: sqrt(16 + 4 + 1) / 2.
  EXPECT_NEAR(map->params.doubles[0], std::sqrt(21.0) / 2, 1e-6);
  EXPECT_EQ(map->params.doubles[1], 90.0);
  EXPECT_EQ(map->params.doubles[2], 45.0);
  EXPECT_EQ(map->params.doubles[3], 10.0);
  MapRecordResetPlacement(*map, 0, 0, 4);
  EXPECT_EQ(map->params.doubles[1], 360.0);
  EXPECT_EQ(map->params.doubles[2], 180.0);
  EXPECT_EQ(map->params.doubles[3], 0.0);
}

TEST_F(MapFitTest, RolesAndProjectionsChooseTheSizeFit) {
  // The projection alone does not decide: 8 is sized in role 1 with type 5 but not in role 2 with
  // type 11, and 1000 is sized with type 5 but not with type 11. Roles 3 and 4 are not sized here.
  struct Case {
    std::int16_t role, projection, type;
    bool sized;
  } cases[] = {
      {1, 1, 5, true}, {2, 5, 11, true}, {1, 6, 5, false}, {2, 8, 11, false}, {1, 8, 5, true},
      {3, 1, 5, false}, {4, 1000, 5, false}, {1, 1000, 5, true}, {1, 1000, 11, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.role << " " << c.projection);
    Group g = NewGroup(4, 2, 1);
    Map map = NewMap(g.get(), c.role, c.projection, c.type);
    // Fills the slots with a marker; a first slot that is no longer 7 means the size fit ran.
    for (double& v : map->params.doubles) v = 7;
    MapRecordResetPlacement(*map, 0, 1, 4);
    EXPECT_EQ(map->params.doubles[0] != 7, c.sized);
  }
}

TEST_F(MapFitTest, TheFitRecordsEveryFieldItChangesForUndo) {
  // The lists are compared whole, so the order of the records counts as well as their presence.
  // The run 170, 10 to 50 is common to the rows, and the numbers after it depend on the
  // projection. A previous projection of 2 puts 70 in front and gives 230, 250 and 330 in place of
  // 200, 210 and 220.
  struct Case {
    std::int16_t projection, previous;
    std::vector<std::int32_t> fields;
  } cases[] = {
      {1, 0, {170, 10, 20, 30, 40, 50, 200, 210, 220}},
      {1, 2, {70, 170, 10, 20, 30, 40, 50, 230, 250, 330}},
      {3, 0, {170, 10, 20, 30, 40, 50, 260}},
      {1000, 0, {170, 10, 20, 30, 40, 50, 380, 390, 400}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.projection);
    scene_test::UndoLog undo;
    Undo::Install(&undo);
    Group g = NewGroup(4, 2, 1);
    Map map = NewMap(g.get(), 1, c.projection);
    // The step is opened by the test, not by the fit; a fit that opened one of its own would raise
    // the step count to 2.
    undo.Undo_BeginStep();
    MapRecordResetPlacement(*map, c.previous, 0, 4);
    undo.Undo_EndStep();
    std::vector<std::int32_t> fields;
    for (const auto& r : undo.Of("object")) {
      EXPECT_EQ(r.object, map.get());
      fields.push_back(r.field);
    }
    EXPECT_EQ(fields, c.fields);
    EXPECT_EQ(undo.steps, 1) << "the fit runs in the caller's step";
    // The log is local to this pass of the loop, so it is taken out before it, the map and the
    // group are destroyed.
    Undo::Install(nullptr);
  }
}

TEST_F(MapFitTest, FittingAnAnimatedMapAsksAndTheMiddleAnswerChangesNothing) {
  const int resources = OpenResourceFileByName(resource_test::OwnResourceFilePath());
  ASSERT_NE(resources, 0);
  Answering user;
  UserFeedback::Install(&user);
  // Despite its name, kAnswerCancel does not stop the fit: it gives mode 0, which still places the
  // map. The second answer is the one that returns -1 and leaves the map as it was.
  struct Case {
    ThreeWayAnswer answer;
    std::int32_t mode;
  } cases[] = {{kAnswerFirst, 4}, {kAnswerSecond, -1}, {kAnswerCancel, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    Group g = NewGroup(4, 2, 1);
    Map map = NewMap(g.get(), 1, 1);
    KeySizeChannel(g.get(), *map);
    // A marker for the untouched case; the fit with alignment 3 replaces it by 0.5, half the
    // depth.
    map->offset[2] = 9;
    user.answer = c.answer;
    // The last argument of -1 leaves the mode open, which is what makes the call ask about a map
    // with keys.
    EXPECT_EQ(MapRecordFitAsked(*map, 0, 3, -1), c.mode);
    if (c.mode == -1) {
      EXPECT_EQ(map->offset[2], 9.0);
      EXPECT_EQ(map->origin[0], 0.0);
      EXPECT_EQ(ValueAt(*map, 1000110, 1.0), 6.0);
    } else {
      EXPECT_EQ(map->offset[2], 0.5);
      EXPECT_EQ(map->origin[0], 2.0);
    }
    if (c.mode == 4) {
      EXPECT_NEAR(ValueAt(*map, 1000110, 0.0), 0.01, 1e-12) << "every key takes the fitted size";
      EXPECT_NEAR(ValueAt(*map, 1000110, 1.0), 0.01, 1e-12);
    }
  }
  EXPECT_EQ(user.asked, 3);
  EXPECT_NE(user.question.find("animated"), std::string::npos) << user.question;
  CloseResourceFile(resources);

  Group g = NewGroup(4, 2, 1);
  Map still = NewMap(g.get(), 1, 1);
  EXPECT_EQ(MapRecordFitAsked(*still, 0, 3, -1), 0) << "an unanimated map is not asked";
  EXPECT_EQ(user.asked, 3);
  // A mode given by the caller is used as it stands and comes back as the result.
  EXPECT_EQ(MapRecordFitAsked(*still, 0, 3, 4), 4);
}

// The program's own undo: the step that fitted a keyed map puts back every
// field the fit changed and every key it set.
TEST_F(MapFitTest, OneUndoStepTakesBackAFitThatSetKeys) {
  // mkdtemp writes the chosen name over the X characters, so this has to be a writable array and
  // not a pointer to a literal.
  char pattern[] = "/tmp/map_fit_undo_XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string temp = pattern;
  Atlas::FS_CreateFolderRegistry();
  Atlas::FS_RegisterFolder(Atlas::kFolderTemp, Atlas::FS_Locator(temp.c_str()));
  const int resources = OpenResourceFileByName(resource_test::OwnResourceFilePath());
  ASSERT_NE(resources, 0);
  Answering user;
  UserFeedback::Install(&user);
  Files_InstallUndoTransfers();
  Undo_InstallStore();
  Undo_CreateRing(4);
  Element_ResetRegistry();
  Element_RegisterKind(kKindGroup);  // the undo records name the owner by its kind and place

  // The group must be in the scene before the step is recorded, because the undo looks its owner
  // up there when it plays the step back.
  Group g = NewGroup(4, 2, 1);
  Element_AddToScene(g.get());
  // A plain pointer, since the map also hangs on the group's texture list; the test detaches it
  // and frees it by hand at the end.
  MapRecord* map = MapRecordCreate(g.get(), 1, 1, 5, 1, nullptr);
  map->cropRect = FWRect(0, 0, 400, 200);
  Element_SetTextureMaps(g.get(), map);
  KeySizeChannel(g.get(), *map);
  // Three fields the fit will overwrite, in offset, rotation and the second size. The first size
  // is keyed, so it is checked through its channel instead.
  map->offset[2] = 9;
  map->rotation[1] = 45;
  map->params.doubles[1] = 3;

  Undo_BeginStep();
  ASSERT_EQ(MapRecordFitAsked(*map, 0, 3, -1), 4);
  Undo_EndStep();
  // Confirms that the fit really changed the map and its keys; without this the checks after the
  // undo could pass on a fit that did nothing.
  ASSERT_EQ(map->offset[2], 0.5);
  ASSERT_EQ(map->rotation[1], 180.0);
  ASSERT_NEAR(ValueAt(*map, 1000110, 1.0), 0.01, 1e-12);

  Undo_PerformStep();
  EXPECT_EQ(map->offset[2], 9.0);
  EXPECT_EQ(map->origin[0], 0.0);
  EXPECT_EQ(map->rotation[1], 45.0);
  EXPECT_EQ(map->params.doubles[1], 3.0);
  EXPECT_EQ(ValueAt(*map, 1000110, 0.0), 5.0);
  EXPECT_EQ(ValueAt(*map, 1000110, 1.0), 6.0);

  // The ring goes first, while the group and map its records refer to still exist. Then the
  // services are uninstalled and the group leaves the scene list.
  Undo_DestroyRing();
  Undo::Install(nullptr);
  UndoTransfers::Install(nullptr);
  Undo_SetStepReplayer(nullptr);
  ElementList_Remove(g.get());
  Element_ResetRegistry();
  // Detached before it is freed, so the group is not left pointing at a dead map when it is
  // destroyed itself.
  Element_SetTextureMaps(g.get(), nullptr);
  MapRecordFree(map);
  CloseResourceFile(resources);
  Atlas::FS_ClearFolderRegistry();
  std::filesystem::remove_all(temp);
}

TEST_F(MapFitTest, BumpScaleFollowsTheOwnersTwoLargestExtents) {
  Group g = NewGroup(4, 2, 1);
  Map map = NewMap(g.get(), 1, 1);
  // (4 + 2) / (400 + 200) = 0.01; the depth of 1 is the smallest extent and does not count.
  EXPECT_NEAR(MapRecordComputeBumpScale(*map, false), 0.01, 1e-12);
  EXPECT_NEAR(map->bumpScale, 0.01, 1e-12);
  AddKeyed(g.get(), 1000200, 3, 4);
  map->parameterChannels[kBumpScale] = 1000200;
  MapRecordComputeBumpScale(*map, true);
  EXPECT_NEAR(ValueAt(*map, 1000200, 1.0), 0.01, 1e-12) << "written to the channel, every key";

  Map loose = NewMap(nullptr, 1, 1);
  // Without an owner the unit box stands in: (1 + 1) / (400 + 200).
  EXPECT_NEAR(MapRecordComputeBumpScale(*loose, false), 2.0 / 600, 1e-12);

  Map older = NewMap(g.get(), 1, 1);
  // Bit 11 marks a map whose bump scale has already been converted, so clearing it makes the
  // conversion possible once more.
  older->mapFlags &= ~(1u << 11);
  // Shares the channel that the block above left at 0.01 on each key, which is why the result
  // below has 0.01 twice: the old value times the computed scale times the factor 2.
  older->parameterChannels[kBumpScale] = 1000200;
  EXPECT_FALSE(MapRecordAutoBumpScale(*older, false, 2));
  EXPECT_TRUE(MapRecordAutoBumpScale(*older, true, 2));
  EXPECT_TRUE(older->mapFlags & (1u << 11));
  EXPECT_NEAR(ValueAt(*older, 1000200, 0.0), 0.01 * 0.01 * 2, 1e-12) << "the curve scaled about 0";
  EXPECT_FALSE(MapRecordAutoBumpScale(*older, true, 2)) << "only once";
}

// Two unit quads facing +z side by side at z = 3, selected, and a third far
// off, not selected.
GroupDisplayMesh* TwoQuads() {
  // The quads share vertices 1 and 2 and together cover 2 by 1. The triangle faces -y, so a fit
  // that wrongly took it in would show in both the turn and the size. Indices into the vertex list
  // count from 0.
  auto* mesh = new GroupDisplayMesh;
  mesh->vertices = VertexList_New(12, 0);
  const double points[][3] = {{0, 0, 3}, {1, 0, 3}, {1, 1, 3}, {0, 1, 3}, {2, 0, 3}, {2, 1, 3},
                              {50, 0, 0}, {51, 0, 0}, {51, 0, 1}};
  for (const auto& p : points) mesh->vertices->PushBack(p);
  mesh->faceSet = std::make_unique<PolygonSet>();
  mesh->faceSet->Add({0, 1, 2, 3}, {255, 255, 255, 255}, kPolygonSelected, {0, 0, 1});
  mesh->faceSet->Add({1, 4, 5, 2}, {255, 255, 255, 255}, kPolygonSelected, {0, 0, 1});
  mesh->faceSet->Add({6, 7, 8}, {255, 255, 255, 255}, 0, {0, -1, 0});
  return mesh;
}

// A group of extents (4, 2, 1) showing TwoQuads.
struct MeshedGroup {
  // The mesh belongs to this struct, not to the group. The destructor body runs before the members
  // are destroyed, so the group has let go of the mesh by the time its own deleter runs.
  MeshedGroup() : g(NewGroup(4, 2, 1)), mesh(TwoQuads()) { g->mesh = mesh; }
  ~MeshedGroup() {
    g->mesh = nullptr;
    MeshDelete(mesh);
  }
  Group g;
  GroupDisplayMesh* mesh;
};

TEST_F(MapFitTest, ASelectedFacesFitTakesTheirFrameCentroidAndExtents) {
  MeshedGroup meshed;
  Group& g = meshed.g;
  Map map = NewMap(g.get(), 1, 1);
  // The pair's centre is (1, 0.5, 3); with the origin at 0.5 in x the offset has to come out as
  // 0.5 there. The turn of 33 should be replaced, not added to.
  map->origin[0] = 0.5;
  map->rotation[1] = 33;
  ASSERT_TRUE(MapRecordFitToSelectedFaces(g.get(), *map, 0, 4));
  ExpectTriple(map->rotation, {0, 0, 0}, "the frame of +z");
  ExpectTriple(map->offset, {0.5, 0.5, 3}, "centroid less origin");
  ExpectTriple(map->params.doubles, {2.0 / 400, 1.0 / 200, 2.0 / 400}, "sizes");

  // The frame of the normals for a sphere too, wherever the map sits.
  Map round = NewMap(g.get(), 1, 3);
  round->offset[1] = 40;
  ASSERT_TRUE(MapRecordFitToSelectedFaces(g.get(), *round, 0, 4));
  // The radius equals the longer extent of the selected pair, not half a diagonal as in the fit to
  // a region.
  EXPECT_NEAR(round->params.doubles[0], 2.0, 1e-12);
  ExpectTriple(round->rotation, {0, 0, 0}, "the frame of +z");
  EXPECT_EQ(round->offset[1], 40.0) << "a sphere keeps its offset";

  // With no polygon selected the fit must report failure before it touches the map, which the
  // offset of 8 shows.
  for (std::uint32_t& flags : meshed.mesh->faceSet->attributes) flags = 0;
  Map none = NewMap(g.get(), 1, 1);
  none->offset[0] = 8;
  EXPECT_FALSE(MapRecordFitToSelectedFaces(g.get(), *none, 0, 4));
  EXPECT_EQ(none->offset[0], 8.0);
}

TEST_F(MapFitTest, AFaceFitTurnsTheMapToOneFaceAndRefusesWhatIsNoFace) {
  MeshedGroup meshed;
  Group& g = meshed.g;
  Map map = NewMap(g.get(), 1, 1);
  map->rotation[0] = 12;
  map->offset[0] = 8;
  // Face numbers count from 1 here, unlike the vertex indices: 0 and -1 lie below the range and 5
  // beyond the three polygons.
  for (std::int32_t face : {0, -1, 5}) {
    EXPECT_FALSE(MapRecordAlignToFace(g.get(), *map, 0, face, 4)) << face;
    EXPECT_EQ(map->rotation[0], 12.0);
    EXPECT_EQ(map->offset[0], 8.0);
  }
  // A polygon naming a vertex the list lacks is no face.
  meshed.mesh->faceSet->Add({0, 1, 99}, {255, 255, 255, 255}, kPolygonSelected, {0, 0, 1});
  // The polygon just added is number 4. Its number is in range, so it is the vertex 99, in a list
  // of nine, that makes the call refuse.
  EXPECT_FALSE(MapRecordAlignToFace(g.get(), *map, 0, 4, 4));
  EXPECT_EQ(map->offset[0], 8.0);
  Group other = NewGroup(1, 1, 1);
  // The storage is still a group's and only the kind differs, so the refusal rests on the kind.
  Element_InitFull(other.get(), kKindCamera);
  EXPECT_FALSE(MapRecordAlignToFace(other.get(), *map, 0, 1, 4)) << "not a group";
  EXPECT_EQ(map->offset[0], 8.0);

  // A sphere at (0.5, 0.5, 0) looks up at the first face, above it.
  Map round = NewMap(g.get(), 1, 3);
  round->origin[0] = 0.5, round->origin[1] = 0.5;
  round->rotation[0] = 12;
  ASSERT_TRUE(MapRecordAlignToFace(g.get(), *round, 0, 1, 4));
  ExpectTriple(round->rotation, {0, 0, 0}, "facing +z");
  ExpectTriple(round->offset, {0, 0, 0}, "a sphere keeps its offset");
  // The same face with mode 4 in place of 0, to compare with the unturned result above.
  ASSERT_TRUE(MapRecordAlignToFace(g.get(), *round, 4, 1, 4));
  MapMatrixRecord turned;
  MapRecordBuildMatrix(nullptr, *round, nullptr, nullptr, &turned, MapTime());
  // A half turn about x, scaled by the sphere's slots: (1, -1/360, -1/180).
  EXPECT_NEAR(turned.matrix[10], -1.0f / 180, 1e-6) << "mode 4 reverses: the map's z runs down";
  EXPECT_NEAR(turned.matrix[5], -1.0f / 360, 1e-6);
  // A half turn reverses two axes, y and z, and keeps x; a mirror would have reversed only one.
  EXPECT_NEAR(turned.matrix[0], 1.0f, 1e-6) << "a turn, not a mirror";

  // Face 3 is the triangle at (50, 0, 0), (51, 0, 0), (51, 0, 1), whose mean is (50 2/3, 0, 1/3).
  // Only the amount of the turn is checked, not its sign.
  ASSERT_TRUE(MapRecordAlignToFace(g.get(), *map, 0, 3, 4));
  EXPECT_NEAR(std::fabs(map->rotation[0]), 90, 1e-5) << "the face facing -y turns the map about x";
  ExpectTriple(map->offset, {50.0 + 2.0 / 3, 0, 1.0 / 3}, "the face's centre");
}

TEST_F(MapFitTest, TheMapMatrixOfSphericalShadersZeroSizesAndOwnerFollowingMaps) {
  Group g = NewGroup(4, 2, 1);
  Atlas::Matrix4 world;
  Atlas::MatrixTranslate(world, 10, 20, 30);
  g->transform.m[kWorldMatrixIndex] = world;

  Map shader = NewMap(g.get(), 1, 1000, 11);
  // Origin, offset and both world matrices all carry a translation, so the zeros below show that
  // every one of them is dropped for this type.
  shader->origin[0] = 1, shader->offset[1] = 2;
  MapMatrixRecord record;
  MapRecordBuildMatrix(nullptr, *shader, &world, &world, &record, MapTime());
  for (int k = 12; k < 15; ++k) EXPECT_EQ(record.matrix[k], 0.0f) << "no translation " << k;
  EXPECT_EQ(record.displayCode, 28);

  Map flat = NewMap(g.get(), 1, 1);
  // The matrix holds one over each size. Zero, negative and NaN all end at 1e10, so the matrix
  // stays finite. A test for size <= 0 alone would let NaN through, since comparisons with it are
  // false.
  flat->params.doubles[0] = 0;
  flat->params.doubles[1] = -3;
  flat->params.doubles[2] = std::numeric_limits<double>::quiet_NaN();  // a damaged file's
  flat->opacity = 0.5, flat->bumpScale = 0.25;
  MapRecordBuildMatrix(nullptr, *flat, nullptr, nullptr, &record, MapTime());
  EXPECT_EQ(record.matrix[0], 1e10f);
  EXPECT_EQ(record.matrix[5], 1e10f);
  EXPECT_EQ(record.matrix[10], 1e10f);
  for (float v : record.matrix) EXPECT_TRUE(std::isfinite(v));
  EXPECT_EQ(record.opacity, 0.5f);
  EXPECT_EQ(record.bumpScale, 0.25f);

  Map follows = NewMap(g.get(), 1, 1);
  follows->mapFlags |= kMapFlagFollowsOwner;
  Atlas::Matrix4 other;
  Atlas::MatrixScale(other, 2, 2, 2);
  // The matrix passed in is a scale by 2 without translation, the owner's is a translation without
  // scale, so the two elements checked tell which one was used.
  MapRecordBuildMatrix(nullptr, *follows, &other, &other, &record, MapTime());
  EXPECT_EQ(record.matrix[12], 10.0f) << "the owner's world matrix, not the appended one";
  EXPECT_EQ(record.matrix[0], 1.0f);
  follows->mapFlags &= ~kMapFlagFollowsOwner;
  // With the flag off the owner's world matrix is left out and the passed scale applies.
  MapRecordBuildMatrix(nullptr, *follows, &other, nullptr, &record, MapTime());
  EXPECT_EQ(record.matrix[12], 0.0f);
  EXPECT_EQ(record.matrix[0], 2.0f);

  follows->origin[0] = 1, follows->offset[0] = 2, follows->rotation[2] = 90;
  MapRecordBuildMatrix(nullptr, *follows, nullptr, nullptr, &record, MapTime());
  // (0, 0, 0) less the origin is (-1, 0, 0), a quarter turn about z gives
  // (0, -1, 0), less the offset (-2, -1, 0).
  EXPECT_NEAR(record.matrix[13], -1.0f, 1e-6) << "origin off, turned, then offset off";
  EXPECT_NEAR(record.matrix[12], -2.0f, 1e-6);
}

TEST_F(MapFitTest, MapFitPlacementPlacesOnlyAGroupsMap) {
  Group g = NewGroup(4, 2, 1, 1, 1, 1);
  Map map = NewMap(g.get(), 1, 1);
  MapFitPlacement(*map);
  ExpectTriple(map->origin, {3, 2, 1.5}, "origin");
  ExpectTriple(map->params.doubles, {0.01, 0.01, 0.01}, "sizes");

  Map loose = NewMap(nullptr, 1, 1);
  // A marker: a map without an owner has to keep its origin.
  loose->origin[0] = 4;
  MapFitPlacement(*loose);
  EXPECT_EQ(loose->origin[0], 4.0);
}

TEST_F(MapFitTest, CustomBoundsReplaceTheGroupsRegion) {
  Group g = NewGroup(4, 2, 1);
  Map map = NewMap(g.get(), 1, 1);
  const float box[6] = {0, 0, 0, 8, 4, 2};
  // The six values are the low corner followed by the high corner, a box twice the group's size in
  // each direction.
  std::copy(box, box + 6, map->bounds.values);
  double centre[3];
  ASSERT_TRUE(MapOwnerRegion(g.get(), *map, centre, nullptr, nullptr));
  ExpectTriple(centre, {2, 1, 0.5}, "without flag 22");
  // The box alone changes nothing; it counts only once this flag is set. The centre then moves
  // from (2, 1, 0.5) to (4, 2, 1).
  map->mapFlags |= 1u << 22;
  ASSERT_TRUE(MapOwnerRegion(g.get(), *map, centre, nullptr, nullptr));
  ExpectTriple(centre, {4, 2, 1}, "with flag 22");
  MapRecordFitFlat(*map, 1, 4);
  ExpectTriple(map->params.doubles, {0.02, 0.02, 0.02}, "sizes from the custom box");
  // Low and high corners coincide, so the box has no extent. The flag is still set, yet the
  // group's own region is used again.
  for (float& v : map->bounds.values) v = 1;
  ASSERT_TRUE(MapOwnerRegion(g.get(), *map, centre, nullptr, nullptr));
  ExpectTriple(centre, {2, 1, 0.5}, "an empty custom box is not used");
}

}  // namespace
