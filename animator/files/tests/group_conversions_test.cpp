// The conversions a group of an older project goes through once read.
#include "animator/files/group_conversions.h"

#include <gtest/gtest.h>

#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/curve_block.h"
#include "animator/channels/curves/curve_key.h"
#include "animator/deformers/deformer_records.h"
#include "animator/deformers/element_context_callback.h"
#include "base/fw_string.h"
#include "animator/deformers/deformer_table.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/elements/records/camera_record.h"
#include "animator/elements/records/rotoscope_layer_record.h"
#include "animator/files/tests/element_record_fixture.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/map_record.h"
#include "animator/scene/tests/scene_test_support.h"

namespace {

// Builds elements with hand-made channel lists, runs a conversion on them with a chosen project
// version, and compares the list that comes out. The version is an argument, so both sides of a
// boundary such as 2808 and 2809 can be tried on identical input.
class GroupConversionsTest : public scene_test::SceneTest {
 protected:
  // The deformer kinds' names are string lists of the program's resources.
  static void SetUpTestSuite() { resources_ = scene_test::OpenProgramResources(); }
  static void TearDownTestSuite() { CloseResourceFile(resources_); }
  static inline int resources_ = 0;
  // An element of the listed channels in that order; 1970 is a folder,
  // 2010 and 2020 colours.
  Element* WithChannels(std::vector<std::int32_t> ids) {
    // The conversion takes any element with a channel list, so a camera serves here as well as a
    // group.
    Element* e = Add(kKindCamera);
    for (std::int32_t id : ids) {
      ChannelDeclaration d;
      d.valueKind = id == 1970 ? ChannelFolder : (id == 2010 || id == 2020) ? ChannelColour : ChannelScalar;
      d.id = id;
      d.nameIndex = 1;
      d.element = e;
      Channel* c = Channel_Create(d);
      // The append answers the list's head, which has to be stored again: the first channel goes
      // into an empty list and becomes the head itself.
      Element_SetChannels(e, ChannelList_Append(Element_GetChannels(e), c, nullptr));
    }
    // The counts derived from the parent links are brought up to date only once the list is
    // complete. Tests that set a parent by hand afterwards must call this again before converting.
    Channel_ResetRefCounts(Element_GetChannels(e));
    return e;
  }
  // Walks the flat list, in which a folder's content follows the folder directly. The ids alone
  // therefore show where a channel landed, but not whose child it is; the tests check parents
  // separately.
  static std::vector<std::int32_t> Order(Element* e) {
    std::vector<std::int32_t> ids;
    for (Channel* c = Element_GetChannels(e); c; c = Channel_Next(c)) ids.push_back(c->id);
    return ids;
  }
  // Answers null for an id that is not in the list, which the colour test uses to see that a
  // channel has gone.
  static Channel* Of(Element* e, std::int32_t id) { return Channel_FindById(Element_GetChannels(e), id); }
  static void SetColour(Channel* c, double r, double g, double b, double a) {
    const double v[4] = {r, g, b, a};
    // The first three values go to components 3, 4 and 5, and the last, alpha, to component 2, so
    // the order of the arguments is not the order of the components.
    const int components[4] = {3, 4, 5, 2};
    for (int i = 0; i < 4; ++i) Channel_GetCurve(c, components[i])->constant = v[i];
  }
};

TEST_F(GroupConversionsTest, TheTransformChannelsMoveIntoAnEmptyFolderOnlyInOldProjects) {
  struct Case {
    std::int16_t version;
    bool folderHoldsOne;
    std::vector<std::int32_t> order;
  };
  // At 2808 with an empty folder, 1010 and 1200 move up behind 1970 and 2000 slips to the end. One
  // version later, or with a channel already in the folder, the order stays as built.
  const Case cases[] = {
      {2808, false, {1000, 1970, 1010, 1200, 2000}},
      {2809, false, {1000, 1970, 2000, 1010, 1200}},
      {2808, true, {1000, 1970, 2000, 1010, 1200}},
  };
  for (const Case& k : cases) {
    Element* e = WithChannels({1000, 1970, 2000, 1010, 1200});
    if (k.folderHoldsOne) {
      // 2000 already stands directly behind 1970, so setting its parent makes a valid run without
      // moving anything. The counts are then renewed so that the folder no longer looks empty.
      Of(e, 2000)->parent = Of(e, 1970);
      Channel_ResetRefCounts(Element_GetChannels(e));
    }
    Group_ConvertOldChannels(e, k.version);
    EXPECT_EQ(Order(e), k.order) << k.version << k.folderHoldsOne;
    if (k.version == 2808 && !k.folderHoldsOne) {
      EXPECT_EQ(Of(e, 1010)->parent, Of(e, 1970));
      EXPECT_EQ(Of(e, 1200)->parent, Of(e, 1970));
      // Both moved channels must be counted as well as linked, since a folder's run in the list is
      // measured by this count.
      EXPECT_EQ(Of(e, 1970)->descendantCount, 2);
    }
  }
}

TEST_F(GroupConversionsTest, TheSecondColourIsMultipliedIntoTheFirstAndGoes) {
  Element* e = WithChannels({2010, 2020});
  // The product is scaled by 255: red 255 * 128 / 255 = 128, green 128 * 255 / 255 = 128, blue 64
  // * 0 / 255 = 0. Alpha stays 200; multiplied like the others it would fall to about 8.
  SetColour(Of(e, 2010), 255, 128, 64, 200);
  SetColour(Of(e, 2020), 128, 255, 0, 10);
  Group_ConvertOldChannels(e, 2750);
  EXPECT_EQ(Of(e, 2020), nullptr);
  Channel* c = Of(e, 2010);
  EXPECT_EQ(Channel_GetCurve(c, 3)->constant, 128);
  EXPECT_EQ(Channel_GetCurve(c, 4)->constant, 128);
  EXPECT_EQ(Channel_GetCurve(c, 5)->constant, 0);
  EXPECT_EQ(Channel_GetCurve(c, 2)->constant, 200) << "alpha is kept";
  // A later project keeps both.
  Element* later = WithChannels({2010, 2020});
  // 2751 is the first version past the boundary, so 2020 must still be found.
  Group_ConvertOldChannels(later, 2751);
  EXPECT_NE(Of(later, 2020), nullptr);
}

TEST_F(GroupConversionsTest, ChannelsStoredTheOtherWayRoundAreReversedInTheirVersions) {
  struct Case {
    std::int16_t version;
    double c2100, c2330;
  };
  // Reversing means one minus the value: 0.25 becomes 0.75 and 0.1 becomes 0.9. At 2805 both
  // channels turn, at 2808 only 2100 does, and at 2800 and 2812 neither, so the two channels have
  // different version ranges.
  for (const Case& k : {Case{2805, 0.75, 0.9}, Case{2808, 0.75, 0.1}, Case{2812, 0.25, 0.1}, Case{2800, 0.25, 0.1}}) {
    Element* e = WithChannels({2100, 2330});
    Channel_GetMainCurve(Of(e, 2100))->constant = 0.25;
    Channel_GetMainCurve(Of(e, 2330))->constant = 0.1;
    Group_ConvertOldChannels(e, k.version);
    EXPECT_DOUBLE_EQ(Channel_GetMainCurve(Of(e, 2100))->constant, k.c2100) << k.version;
    EXPECT_DOUBLE_EQ(Channel_GetMainCurve(Of(e, 2330))->constant, k.c2330) << k.version;
  }
}

// Images of projects before version 252: the still-image type for every
// map and camera layer that names a file.
TEST_F(GroupConversionsTest, OldImageFilesOfMapsAndCameraLayersBecomeStillImages) {
  element_records_test::TypedRoutines<CameraElement> cameras{kKindCamera};
  // The routines have to be in place before the camera is added, because the test needs an element
  // that carries a camera record.
  Element_SetKindRoutines(kKindCamera, &cameras);
  Element* camera = Add(kKindCamera);
  RotoscopeLayer* layer = RotoscopeLayerCreate(camera, 1);
  ASSERT_NE(layer, nullptr);
  layer->source = VideoImage::Vid_FileLocator(Atlas::FS_Locator("/images/plate.png"));
  Camera_Record(camera)->rotoscopeLayers = layer;
  Element* group = Add(kKindGroup);
  auto* map = new MapRecord;
  Atlas::ObjectNodeInit(map, kObjectTextureMap, 0);
  map->imageFile = VideoImage::Vid_FileLocator(Atlas::FS_Locator("/images/wood.png"));
  // This map starts with another type, so the check below shows that an existing type is replaced
  // and not just a missing one filled in.
  map->imageFile.SetKind(Atlas::MakeFourCC("PNGf"));
  auto* empty = new MapRecord;
  Atlas::ObjectNodeInit(empty, kObjectTextureMap, 0);
  Atlas::ObjectNodeInsertAfter(map, empty);
  Element_SetTextureMaps(group, map);

  Project_MarkOldImageFileTypes();
  EXPECT_EQ(map->imageFile.Kind(), Atlas::MakeFourCC("TWDI"));
  EXPECT_EQ(layer->source.Kind(), Atlas::MakeFourCC("TWDI"));
  EXPECT_EQ(empty->imageFile.Kind(), 0u) << "a map without a file names no type";

  // The maps are taken off the group before they are deleted, so the element still in the scene
  // holds no pointer to freed memory when the list is cleared. The camera's layers are handled
  // likewise.
  Element_SetTextureMaps(group, nullptr);
  delete empty;
  delete map;
  RotoscopeLayerFreeList(Camera_Record(camera)->rotoscopeLayers);
  Camera_Record(camera)->rotoscopeLayers = nullptr;
  ElementList_DeleteAll();
  // The routines object is local to this test, so its registration must end before the function
  // returns. It goes after the elements that were made with it.
  Element_SetKindRoutines(kKindCamera, nullptr);
}

// Projects up to 2801 kept a deformation's channels loose in the list: each
// region gets a folder of its name in the deformation folder, each deformer
// one of its channel name inside it, and their channels move in, in the
// order they list them; the deformers take their folders' names.
TEST_F(GroupConversionsTest, AnOldDeformationsChannelsMoveIntoFoldersOfItsRegionsAndDeformers) {
  RegisterBuiltInDeformers();
  auto kindName = [](std::int16_t kind) {
    FWDynamicString text;
    DeformerKindName(kind, text);
    return std::string(text.CString());
  };
  // If both kinds had the same name, the name checks at the end could not tell the two deformer
  // folders apart.
  ASSERT_NE(kindName(3), kindName(4));
  auto name = [](Channel* c) {
    FWDynamicString text;
    if (c) ChannelNameTable().Get(c->nameIndex, text);
    return std::string(text.CString());
  };
  for (std::int16_t version : {2801, 2802}) {
    SCOPED_TRACE(version);
    // None of these channels has a parent, and 30000 is absent, so the conversion has to add the
    // deformation folder itself.
    Element* e = WithChannels({1000, 30010, 30020, 30030, 30040, 30050});
    DeformerContext list;
    list.owner = e;
    list.callback = ElementDeformerContextCallback;
    DeformRegion arm, leg;
    arm.next = &leg, leg.previous = &arm;
    arm.record.name = "Arm", leg.record.name = "Leg";
    // The region lists 30020 before 30010, the reverse of the channel list. The expected order
    // below can only come from the region's own listing.
    arm.channels[0] = 30020, arm.channels[1] = 30010;
    DeformerNode bend, twist;
    bend.record.settings.kind = 4;
    bend.record.channels[0] = 30030;
    twist.record.settings.kind = 3;
    // Slot 1 is skipped and the ids run backwards, so a reader of the slots must carry on past the
    // gap to find 30040.
    twist.record.channels[0] = 30050, twist.record.channels[2] = 30040;
    arm.firstDeformer = &bend, leg.firstDeformer = &twist;
    list.firstRegion = &arm;
    list.regionCount = 2;
    Element_SetDeformerData(e, &list);
    Group_ConvertOldChannels(e, version);
    // The context and its regions live on the stack of this loop, so the element has to let go of
    // them before the pass ends.
    Element_SetDeformerData(e, nullptr);
    if (version > 2801) {
      EXPECT_EQ(Order(e), (std::vector<std::int32_t>{1000, 30010, 30020, 30030, 30040, 30050}));
      // From 2802 on nothing is converted, so the region has been given no folder id either.
      EXPECT_EQ(arm.record.settings.id, 0);
      continue;
    }
    // The ids of the new folders are chosen during the conversion and stored in the records, so
    // the test reads them from there instead of assuming numbers.
    const std::int32_t armId = arm.record.settings.id, legId = leg.record.settings.id;
    const std::int32_t bendId = bend.record.settings.id, twistId = twist.record.settings.id;
    ASSERT_NE(armId, 0);
    ASSERT_NE(bendId, 0);
    // Each folder is followed by its own channels and then by its deformers' folders: arm holds
    // 30020, 30010 and bend with 30030; leg has no loose channels and holds only twist with 30050
    // and 30040.
    EXPECT_EQ(Order(e), (std::vector<std::int32_t>{1000, 30000, armId, 30020, 30010, bendId, 30030, legId, twistId,
                                                   30050, 30040}));
    EXPECT_EQ(Of(e, armId)->parent, Of(e, 30000));
    EXPECT_EQ(Of(e, legId)->parent, Of(e, 30000));
    EXPECT_EQ(Of(e, 30010)->parent, Of(e, armId));
    EXPECT_EQ(Of(e, bendId)->parent, Of(e, armId));
    EXPECT_EQ(Of(e, 30030)->parent, Of(e, bendId));
    EXPECT_EQ(Of(e, 30040)->parent, Of(e, twistId));
    // The count covers all levels: four folders for two regions and two deformers, plus the five
    // channels that moved, makes nine.
    EXPECT_EQ(Of(e, 30000)->descendantCount, 9);
    EXPECT_EQ(name(Of(e, armId)), "Arm");
    EXPECT_EQ(name(Of(e, legId)), "Leg");
    EXPECT_EQ(name(Of(e, bendId)), kindName(4));
    EXPECT_EQ(name(Of(e, twistId)), kindName(3));
    // Record and folder share one index into the name table, so they refer to the same entry and
    // not merely to equal text.
    EXPECT_EQ(twist.record.settings.nameId, Of(e, twistId)->nameIndex);
  }
}

// A damaged old project whose region lists the deformation folder itself,
// or a folder before a channel of its own run: nothing moves under itself
// and every run stays whole.
TEST_F(GroupConversionsTest, ARegionListingAFolderAboveItsOwnOrAFolderAndItsChildLeavesEveryRunWhole) {
  RegisterBuiltInDeformers();
  struct Case {
    const char* what;
    std::vector<std::int32_t> regionChannels;
  };
  // In the first case the region claims 30000, the folder that is to hold the region's own folder;
  // moving it in would close a circle. The other two list 1970 and its child 1000 in either order,
  // so one move can carry along a channel that is also listed by itself.
  const Case cases[] = {
      {"the deformation folder", {30000, 30010}},
      {"a folder, then its child", {1970, 30010, 1000}},
      {"a child, then its folder", {1000, 1970, 30010}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // 30000 is in the list from the start, so the conversion uses it instead of adding one, and
    // only the region's folder is new.
    Element* e = WithChannels({1970, 1000, 30000, 30010});
    Of(e, 1000)->parent = Of(e, 1970);
    Of(e, 30010)->parent = Of(e, 30000);
    Channel_ResetRefCounts(Element_GetChannels(e));
    DeformerContext list;
    list.owner = e;
    list.callback = ElementDeformerContextCallback;
    DeformRegion arm;
    arm.record.name = "Arm";
    for (std::size_t i = 0; i < c.regionChannels.size(); ++i) arm.channels[i] = c.regionChannels[i];
    list.firstRegion = &arm;
    list.regionCount = 1;
    Element_SetDeformerData(e, &list);
    Group_ConvertOldChannels(e, 2801);
    Element_SetDeformerData(e, nullptr);

    Channel* head = Element_GetChannels(e);
    // This call answers true when a channel is its own ancestor, and it also renews the counts the
    // loop below relies on. It stops the test on failure because the ancestor checks need parent
    // chains that end.
    ASSERT_FALSE(Channel_ResetRefCounts(head)) << "no channel is its own ancestor";
    std::vector<std::int32_t> ids = Order(e);
    ASSERT_EQ(ids.size(), 5u) << "the four channels and the region's folder";
    // Each channel's run is the channels that follow it below it.
    for (Channel* f = head; f; f = Channel_Next(f)) {
      Channel* n = f;
      // A count that is too large either runs off the list's end or takes in a channel that is not
      // below the folder; both are caught here.
      for (std::int32_t i = 0; i < f->descendantCount; ++i) {
        n = Channel_Next(n);
        ASSERT_NE(n, nullptr) << f->id;
        EXPECT_TRUE(Channel_HasAncestor(n, f)) << n->id << " in the run of " << f->id;
      }
    }
    const std::int32_t armId = arm.record.settings.id;
    ASSERT_NE(armId, 0);
    EXPECT_EQ(Of(e, armId)->parent, Of(e, 30000));
    // Whatever else the region lists, its ordinary channel 30010 must still leave 30000 for the
    // region's folder.
    EXPECT_EQ(Of(e, 30010)->parent, Of(e, armId));
  }
}

}  // namespace

namespace {

// Up to 2802 a map of no type kept two bits of its first flag word that
// later versions give other meanings; typed maps and newer projects keep
// theirs, and no map is added.
TEST_F(GroupConversionsTest, UntypedMapsOfOldProjectsLoseTheirTwoOldFlagBits) {
  // Clearing bits 1 and 7 takes 0x82 out of the word, leaving 0xFFFFFF7D. Starting with all bits
  // set shows that no other bit is touched.
  constexpr std::uint32_t kAll = 0xFFFFFFFFu, kCleared = kAll & ~(1u << 1 | 1u << 7);
  struct Case {
    std::int16_t version;
    std::int16_t mapType;
    std::uint32_t expected;
  };
  // 2802 is the last version converted and 2803 the first left alone. Types 5 and 11 show that a
  // map with a type keeps its bits even at 2802.
  const Case cases[] = {{2802, 0, kCleared}, {110, 0, kCleared}, {2803, 0, kAll}, {2802, 5, kAll}, {2802, 11, kAll}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "version " << c.version << ", map type " << c.mapType);
    Element* group = Add(kKindGroup);
    auto* map = new MapRecord;
    Atlas::ObjectNodeInit(map, kObjectTextureMap, 0);
    map->mapType = c.mapType;
    map->options = kAll;
    map->mapFlags = kAll;
    Element_SetTextureMaps(group, map);
    Group_ConvertOldChannels(group, c.version);
    ASSERT_EQ(Element_GetTextureMaps(group), map);
    EXPECT_EQ(map->next, nullptr) << "no map is split off";
    EXPECT_EQ(map->options, c.expected);
    EXPECT_EQ(map->mapFlags, kAll) << "the map flag word is not the one";
    EXPECT_EQ(map->mapType, c.mapType);
    // The map is detached before it is deleted, and the scene is emptied so that the next case
    // starts with a new group.
    Element_SetTextureMaps(group, nullptr);
    delete map;
    ElementList_DeleteAll();
  }
}

}  // namespace
