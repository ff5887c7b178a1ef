// Regenerating a model plug-in group with the kit's test cube plug-in: what
// is sent, what the group holds afterwards, and that everything the
// regeneration holds is given back however it ends.
#include "animator/groups/model_plugin_regeneration.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <memory>

#include "animator/groups/tests/group_scene.h"

#include "animator/channels/channel.h"
#include "animator/channels/layout_channel_services.h"
#include "animator/display/drawing/edge_table.h"
#include "animator/display/drawing/region.h"
#include "animator/display/mesh/display_mesh.h"
#include "animator/groups/group_count_callbacks.h"
#include "animator/groups/group_plugin_slot.h"
#include "animator/groups/group_surface_meshes.h"
#include "animator/groups/group_scene_slot.h"
#include "animator/groups/model_plugin_channels.h"
#include "animator/groups/model_plugin_creation.h"
#include "animator/plugin_host/host_callbacks.h"
#include "animator/plugin_host/plugin_galleries.h"
#include "animator/plugin_host/tests/geometry_test_doubles.h"
#include "animator/plugin_host/tests/plugin_test_support.h"
#include "animator/rigging/surface_mesh_services.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/deformation_records.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_records.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/fact_records.h"
#include "animator/scene/group_element.h"
#include "animator/scene/hierarchy.h"
#include "animator/scene/scene_start.h"
#include "plugins/abi/plugin_records.h"

namespace plugin_test {
namespace {

// State words are tested by bit number throughout the tests. The unsigned 1 matters because bit 31
// is used too, and that is the sign bit of a 32-bit int.
constexpr std::uint32_t Bit(int n) { return 1u << n; }

// Keeps the row updates in the order they arrive, duplicates included, so a test can demand
// exactly one update for one element and channel.
class RowLog : public LayoutChannelServices {
 public:
  void Layout_UpdateElementChannel(Element* element, std::int32_t id) override { rows.push_back({element, id}); }
  std::int32_t Layout_TimeDisplayMode() override { return 0; }
  std::vector<std::pair<Element*, std::int32_t>> rows;
};

// The group is a plain member initialised in place, not one made by Element_Create, so nothing
// deletes it through the registry. The tests write the instance's state word directly to choose
// which work is due.
class CubeRegeneration : public PlugInHostTest {
 protected:
  // The display mesh and plug-in slot doubles are installed before Attach, so the group and its
  // instance come to life with the services already in place.
  void SetUp() override {
    PlugInHostTest::SetUp();
    Scene_Start();
    DisplayMeshes::Install(&meshes_);
    GroupPlugIns::Install(&slot_);
    Element_InitFull(&group_, kKindGroup);
    instance_ = Attach(&group_, "cube.plm");
  }
  // Takes things down in reverse: the plug-in instances go first, then the group's model and
  // channels while the doubles are still installed, and the services last. The group outlives this
  // method, so it must not be left pointing at anything freed here.
  void TearDown() override {
    PlugInFreeAll();
    Group_SetModel(&group_, nullptr);
    ChannelList_Free(Element_GetChannels(&group_));
    // The list head still points at the channels just freed, so it is cleared before the group
    // itself is destroyed.
    Element_SetChannels(&group_, nullptr);
    PlugInStatusClose();
    ChangeQueue_Clear();
    DisplayMeshes::Install(nullptr);
    GroupPlugIns::Install(nullptr);
    Scene_Stop();
    PlugInHostTest::TearDown();
  }
  // The cube plug-in, installed under the name, as the group's instance.
  PlugInInstance* Attach(GroupElement* group, const std::string& as) {
    const fs::path file = Install("cube.plm", as);
    const Atlas::FS_Locator location(file.c_str());
    const std::int32_t library = PlugInLibraryFor(kPlugInKindModel, location);
    // An ASSERT cannot be used in a function that returns a value, so a failed load is recorded
    // here and the test goes on.
    EXPECT_NE(library, 0);
    PlugInInstance* instance = PlugInInstanceNew(kPlugInKindModel, location, library, PlugInHostCallbackModel,
                                                 group, kPlugInCreatorModel, nullptr, 0);
    PlugInListInsertAfter(nullptr, instance);
    // The tests hand over the group alone, so the instance has to be reachable from it.
    group->plugIn = instance;
    return instance;
  }
  // Empties the change queue and returns what was in it, so a second call sees just what was
  // posted in between; several tests call it merely to discard old messages. The object is kept as
  // an integer because some messages carry a small number there, such as 402, and not a pointer.
  std::vector<std::pair<std::int32_t, std::intptr_t>> Posted() {
    std::vector<std::pair<std::int32_t, std::intptr_t>> codes;
    ChangeMessage m;
    while (ChangeQueue_TakeNext(&m)) codes.push_back({m.code, reinterpret_cast<std::intptr_t>(m.object)});
    return codes;
  }
  // Searching backwards from position 0 can match at index 0 alone, which makes this a prefix test
  // that does not scan the rest of the line.
  static bool Logged(const std::vector<std::string>& log, const std::string& prefix) {
    for (const std::string& line : log)
      if (line.rfind(prefix, 0) == 0) return true;
    return false;
  }

  MeshesDouble meshes_;
  GroupPlugInSlot slot_;
  GroupElement group_;
  PlugInInstance* instance_ = nullptr;
};

TEST_F(CubeRegeneration, AResetDueBuildsTheCubeAndLeavesNothingHeld) {
  group_.transform.m[0].m[3][0] = 5;  // matrix 1: moved by 5 in x
  // A plain assignment drops whatever bits attaching the plug-in left behind, so the reset is the
  // one piece of work that is due.
  instance_->stateFlags = Bit(3);
  // Messages and log lines from the set-up are thrown away here; what is read later comes from the
  // regeneration alone.
  Posted();
  TakeLog();
  EXPECT_TRUE(RegenerateModelPlugInGroup(&group_, 1, 0, 0, CountVisibleGroupsBelow));
  const auto log = TakeLog();
  // The space at the end of the prefix belongs to the check: without it a time such as 0.5 would
  // match as well.
  EXPECT_TRUE(Logged(log, "SETM frame 0 ")) << ::testing::PrintToString(log);
  EXPECT_TRUE(Logged(log, "GENM built"));
  GroupDisplayMesh* mesh = Group_GetModel(&group_);
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->vertices->Count(), 8);
  ASSERT_NE(mesh->faceSet, nullptr);
  EXPECT_EQ(mesh->faceSet->PolygonCount(), 6);
  EXPECT_EQ(group_.source.extent.kind, 3);
  // The cube spans -1 to 1 on each axis, so with the group moved by 5 its low x is -1 + 5 = 4,
  // while its low y stays -1. The extent is therefore taken after the group's matrix is applied.
  EXPECT_FLOAT_EQ(group_.source.extent.corners[0][0], 4);
  EXPECT_FLOAT_EQ(group_.source.extent.corners[0][1], -1);
  // Neither the request (bit 3) nor the stale transforms (bit 2) may survive, or the next call
  // would do the work again; bit 4 would mean that the generation failed.
  EXPECT_EQ(instance_->stateFlags & (Bit(0) | Bit(2) | Bit(3) | Bit(4) | Bit(29)), 0u);
  EXPECT_FALSE(ModelPlugInRegenerating());
  // CountVisibleGroupsBelow was passed in for this one run, so it must not still be installed as
  // the enumeration callback afterwards.
  EXPECT_EQ(GroupEnumeration::Get(), nullptr);
  const auto posted = Posted();
  const std::vector<std::pair<std::int32_t, std::intptr_t>> tail = {{12, 402}, {14, 402}, {9, 0}};
  // This has to be an ASSERT: the next check steps back three places from the end, which is valid
  // just when there are at least three messages. Earlier messages are not compared.
  ASSERT_GE(posted.size(), 3u) << "the change queue runs again";
  EXPECT_EQ(std::vector(posted.end() - 3, posted.end()), tail);
}

// A good run comes first so that the group holds a real cube; the failing run then has to empty
// it, and an untouched new group could not pass by accident.
TEST_F(CubeRegeneration, AFailedGenerationLeavesAnEmptyMeshAndExtentAndBit4) {
  instance_->stateFlags = Bit(3);
  ASSERT_TRUE(RegenerateModelPlugInGroup(&group_, 1, 0, 0, nullptr));
  instance_->stateFlags |= Bit(3);
  // The time of -1 is what makes the cube's 'GENM' fail. The answer is still true, since it tells
  // that the regeneration ran, and the failure shows in bit 4 instead.
  EXPECT_TRUE(RegenerateModelPlugInGroup(&group_, 1, -1, 0, nullptr)) << "'SETM' itself answered 0";
  GroupDisplayMesh* mesh = Group_GetModel(&group_);
  ASSERT_NE(mesh, nullptr);
  EXPECT_TRUE(!mesh->vertices || mesh->vertices->Count() == 0);
  // An empty extent is told by its kind, -1 in place of the 3 that a real box has, so no corner
  // needs to be read.
  EXPECT_EQ(group_.source.extent.kind, -1);
  EXPECT_EQ(group_.source.extent.value, 1);
  EXPECT_TRUE(instance_->stateFlags & Bit(4));
}

// The Geometry and Normal constraints' search takes a model plug-in group
// as it is now: a stale cube is regenerated before its surface is offered;
// hidden, it offers none.
TEST_F(CubeRegeneration, TheSurfaceSearchRegeneratesAStaleGroupFirst) {
  instance_->stateFlags = Bit(3);
  ASSERT_TRUE(RegenerateModelPlugInGroup(&group_, 1, 0, 0, nullptr));  // a cube to search
  // This is a local that the group points to, so it has to be detached again before the test body
  // ends; TearDown still works with the group.
  SkinData skin;  // no bones: the group is searched in its current geometry
  Element_SetSkin(&group_, &skin);
  GroupSurfaceMeshes_Install();
  group_.transform.m[0].m[3][0] = 5;
  instance_->stateFlags |= Bit(3);
  TakeLog();
  SurfaceMesh mesh;
  // The answers are stored and checked further down, after the service and the skin are detached.
  // A failing ASSERT returns at once and would otherwise skip that clean-up.
  const bool offered = SurfaceMeshes::Get()->SurfaceMeshOf(&group_, mesh);
  // Bit 0 of the flag word is the group's visibility. A second, untouched SurfaceMesh is used for
  // the hidden search so that the first result stays intact for the checks.
  group_.flagWord &= ~1u;
  SurfaceMesh none;
  const bool hiddenOffered = SurfaceMeshes::Get()->SurfaceMeshOf(&group_, none);
  group_.flagWord |= 1u;
  SurfaceMeshes::Install(nullptr);
  Element_SetSkin(&group_, nullptr);
  const auto log = TakeLog();
  EXPECT_TRUE(Logged(log, "GENM built")) << ::testing::PrintToString(log);
  EXPECT_FALSE(instance_->stateFlags & Bit(3)) << "no longer stale";
  ASSERT_TRUE(offered);
  ASSERT_NE(mesh.vertices, nullptr);
  EXPECT_EQ(mesh.vertices->Count(), 8);
  EXPECT_FALSE(hiddenOffered) << "a hidden group offers no surface";
}

// Each refusal has the reset due (bit 3), so the gate under test is the one reason left to answer
// false: bit 31 for on request only, bit 28 for disabled, and the group's own visibility bit. Bit
// 30 is the request that opens the first gate once.
TEST_F(CubeRegeneration, GatesLetNothingThroughUnlessAsked) {
  instance_->stateFlags = Bit(3) | Bit(31);
  TakeLog();
  EXPECT_FALSE(RegenerateModelPlugInGroup(&group_, 1, 0, 0, nullptr)) << "on request only";
  instance_->stateFlags |= Bit(30);
  EXPECT_TRUE(RegenerateModelPlugInGroup(&group_, 1, 0, 0, nullptr));
  EXPECT_FALSE(instance_->stateFlags & Bit(30)) << "one request, one regeneration";
  // The run before used up both the reset and the request, so the reset is made due again; what is
  // missing this time is bit 30.
  instance_->stateFlags = Bit(3) | Bit(31);
  EXPECT_FALSE(RegenerateModelPlugInGroup(&group_, 1, 0, 0, nullptr));
  // Clears the lines of the run that was let through, so the empty log at the end speaks for the
  // disabled and the hidden case.
  TakeLog();
  instance_->stateFlags = Bit(3) | Bit(28);
  EXPECT_FALSE(RegenerateModelPlugInGroup(&group_, 1, 0, 0, nullptr)) << "disabled";
  instance_->stateFlags = Bit(3);
  group_.flagWord &= ~1u;
  EXPECT_FALSE(RegenerateModelPlugInGroup(&group_, 1, 0, 0, nullptr)) << "hidden";
  EXPECT_TRUE(TakeLog().empty()) << "nothing sent";
}

// Attach installs the same cube file under two names, and both instances start with bit 2 alone.
// The library's name is thus what decides whether stale transforms lead to a new 'GENM' or just to
// a new 'SETM'.
TEST_F(CubeRegeneration, OnlyTheRebuildOnMoveLibraryIsResetWhenOnlyItsTransformsAreStale) {
  GroupElement other;
  Element_InitFull(&other, kKindGroup);
  PlugInInstance* quorrin = Attach(&other, "Quorrin2.plm");
  for (PlugInInstance* instance : {instance_, quorrin}) instance->stateFlags = Bit(2);
  TakeLog();
  EXPECT_TRUE(RegenerateModelPlugInGroup(&group_, 1, 0, 0, nullptr));
  auto log = TakeLog();
  EXPECT_TRUE(Logged(log, "SETM"));
  EXPECT_FALSE(Logged(log, "GENM")) << ::testing::PrintToString(log);
  EXPECT_TRUE(RegenerateModelPlugInGroup(&other, 1, 0, 0, nullptr));
  log = TakeLog();
  EXPECT_TRUE(Logged(log, "SETM"));
  EXPECT_TRUE(Logged(log, "GENM built")) << ::testing::PrintToString(log);
  // TearDown knows the fixture's own group and not this local one, so its model and channels are
  // let go here.
  Group_SetModel(&other, nullptr);
  ChannelList_Free(Element_GetChannels(&other));
  Element_SetChannels(&other, nullptr);
}

// A cancel while the model is generated (the busy cursor's push raising)
// passes the exception on and leaves nothing held: the next regeneration
// runs and change messages flow again.
class CancellingCursor : public CursorDouble {
 public:
  void User_PushCursorAnimated(std::int16_t, std::int32_t) override {
    if (cancelNext) {
      // The flag is cleared before the throw, so the cursor cancels once and a later regeneration
      // with the same cursor still installed goes through.
      cancelNext = false;
      throw std::runtime_error("cancelled");
    }
  }
  bool cancelNext = true;
};

// Covers what a run holds while it generates: the regeneration guard, bit 29, the enumeration
// callback and the suspended change queue. Each has to be given back while the exception passes
// through.
TEST_F(CubeRegeneration, AnExceptionGivesBackTheGuardTheQueueAndTheCallback) {
  CancellingCursor cursor;
  BusyCursor::Install(&cursor);
  instance_->stateFlags = Bit(3);
  EXPECT_THROW(RegenerateModelPlugInGroup(&group_, 1, 0, 0, CountVisibleGroupsBelow), std::runtime_error);
  EXPECT_FALSE(ModelPlugInRegenerating());
  EXPECT_FALSE(instance_->stateFlags & Bit(29));
  EXPECT_EQ(GroupEnumeration::Get(), nullptr);
  // The queue is emptied first so that the message posted next is the one thing that can make the
  // following check succeed.
  Posted();
  Element_PostChange(9, nullptr, 0x7ffff000);
  EXPECT_FALSE(Posted().empty()) << "the change queue is not left suspended";
  instance_->stateFlags |= Bit(3);
  EXPECT_TRUE(RegenerateModelPlugInGroup(&group_, 1, 0, 0, nullptr)) << "the next regeneration runs";
  ASSERT_NE(Group_GetModel(&group_), nullptr);
  EXPECT_EQ(Group_GetModel(&group_)->vertices->Count(), 8);
  BusyCursor::Install(nullptr);
}

// The reset arms the progress display before the cancel; after it, another
// plug-in's progress call must not open a display that nobody closes.
TEST_F(CubeRegeneration, AnExceptionAfterTheResetLeavesNoProgressDisplayArmed) {
  CancellingCursor cursor;
  BusyCursor::Install(&cursor);
  instance_->stateFlags = Bit(3);
  EXPECT_THROW(RegenerateModelPlugInGroup(&group_, 1, 0, 0, nullptr), std::runtime_error);
  // The cursor is a local, and it has done its part once the exception is caught, so it is taken
  // out before the progress call is made.
  BusyCursor::Install(nullptr);
  HostStatusBlock status{};
  status.refcon = instance_;
  status.maximum = 10;
  // The call itself is accepted with 0; what must not happen is that it opens a display on the
  // strength of the reset that was cancelled.
  EXPECT_EQ(PlugInCallbackSTAT(sizeof status, &status), 0);
  EXPECT_FALSE(PlugInStatusIsOpen());
  EXPECT_TRUE(feedback_.status.empty()) << ::testing::PrintToString(feedback_.status);
}

// A plug-in that places a corner at NaN or infinity keeps its model, but
// the group's box (what picks and the scene's bounds read) is the box of
// its finite corners.
TEST_F(CubeRegeneration, ANonFiniteCornerIsLeftOutOfTheGroupsBox) {
  // The value 1e300 is finite as a double but far beyond the largest float, about 3.4e38, so it
  // has to be treated like the two values that are not finite to begin with.
  for (const double x : {std::nan(""), HUGE_VAL, 1e300}) {
    SCOPED_TRACE(x);
    instance_->stateFlags = Bit(3);
    // The cube takes a 'SETM' time like these as its first corner's x (a negative
    // one fails its 'GENM').
    EXPECT_TRUE(RegenerateModelPlugInGroup(&group_, 1, x, 0, nullptr));
    ASSERT_NE(Group_GetModel(&group_), nullptr);
    EXPECT_EQ(Group_GetModel(&group_)->vertices->Count(), 8);
    const RegionBox& box = group_.source.extent;
    ASSERT_EQ(box.kind, 3);
    double b[6];
    RegionGetBoxDoubles(box, b);
    // Leaving out one corner does not shrink the box: the other seven corners of the cube still
    // reach both -1 and 1 on each axis. A bad corner let in would show up in the x bounds.
    EXPECT_THAT(b, ::testing::ElementsAre(-1, -1, -1, 1, 1, 1));
  }
}

// A regeneration asked for while one runs (here from the busy cursor that
// 'GENM' pushes) answers false and sends nothing.
class ReenteringCursor : public CursorDouble {
 public:
  void User_PushCursorAnimated(std::int16_t, std::int32_t) override {
    if (other) nested = RegenerateModelPlugInGroup(other, 1, 0, 0, nullptr);
  }
  Element* other = nullptr;
  // Starts as true so that false proves the inner call was made and refused; if the cursor were
  // never pushed, the test would fail.
  bool nested = true;
};

// The outer run must succeed as usual while the inner one, for a different group, is turned away,
// so the guard covers all groups and is not kept per group.
TEST_F(CubeRegeneration, ARegenerationFromInsideAnotherAnswersFalse) {
  GroupElement other;
  Element_InitFull(&other, kKindGroup);
  PlugInInstance* second = Attach(&other, "second.plm");
  second->stateFlags = Bit(3);
  ReenteringCursor cursor;
  cursor.other = &other;
  BusyCursor::Install(&cursor);
  instance_->stateFlags = Bit(3);
  EXPECT_TRUE(RegenerateModelPlugInGroup(&group_, 1, 0, 0, nullptr));
  EXPECT_FALSE(cursor.nested);
  // The whole word is compared, not just bit 3, so a bit set or cleared on the way to the refusal
  // would be noticed. The group stays due for a later run.
  EXPECT_EQ(second->stateFlags, Bit(3)) << "nothing of the other group's state consumed";
  EXPECT_EQ(Group_GetModel(&other), nullptr);
  BusyCursor::Install(nullptr);
  ChannelList_Free(Element_GetChannels(&other));
  Element_SetChannels(&other, nullptr);
}

// New model plug-in groups from a gallery.
class ModelPlugInCreation : public PlugInHostTest {
 protected:
  void SetUp() override {
    PlugInHostTest::SetUp();
    StartGroupScene();
    DisplayMeshes::Install(&meshes_);
    GroupPlugIns::Install(&slot_);
  }
  // Instances are freed before the groups that used them, and the services are removed after the
  // groups are deleted.
  void TearDown() override {
    PlugInFreeAll();
    for (Element* e : made_) {
      // PlugInFreeAll has already freed the instance, so the group's pointer to it is stale and
      // must be cleared before the group is deleted.
      Group_Record(e)->plugIn = nullptr;
      Element_Delete(e);
    }
    PlugInStatusClose();
    ChangeQueue_Clear();
    DisplayMeshes::Install(nullptr);
    GroupPlugIns::Install(nullptr);
    Element_ResetRegistry();
    Scene_Stop();
    PlugInHostTest::TearDown();
  }
  static bool Logged(const std::vector<std::string>& log, const std::string& prefix) {
    for (const std::string& line : log)
      if (line.rfind(prefix, 0) == 0) return true;
    return false;
  }
  // Counts by walking the host's instance list, so an instance that was freed but left linked, or
  // never unlinked, would upset the tests that expect 0.
  static std::int32_t Live() {
    std::int32_t n = 0;
    for (PlugInInstance* i = PlugInFirstInstance(); i; i = PlugInNextInstance(i)) ++n;
    return n;
  }
  // A cube group made from a gallery of the one plug-in; kept for the end.
  Element* NewCubeGroup() {
    const fs::path file = Install("cube.plm", "cube.plm");
    const std::int32_t index = gallery_.Add(FWStr<255>("cube"), Atlas::FS_Locator(file.c_str()));
    Element* group = CreateModelPlugInGroupFrom(gallery_, index);
    // A refused creation gives null, which must stay out of the list because TearDown uses each
    // entry without a check.
    if (group) made_.push_back(group);
    return group;
  }
  GroupPlugInSlot slot_;
  MeshesDouble meshes_;
  PlugInGallery gallery_{kPlugInKindModel, kPlugInCreatorModel};
  std::vector<Element*> made_;
};

TEST_F(ModelPlugInCreation, TheGroupIsNamedAfterThePlugInWithItsChannelsInFolder3010) {
  PlugInGallery gallery(kPlugInKindModel, kPlugInCreatorModel);
  const fs::path file = Install("cube.plm", "cube.plm");
  const std::int32_t index = gallery.Add(FWStr<255>("cube"), Atlas::FS_Locator(file.c_str()));
  TakeLog();
  Element* group = CreateModelPlugInGroupFrom(gallery, index);
  ASSERT_NE(group, nullptr);
  // Handed to TearDown straight away, so the group is deleted even if one of the ASSERTs below
  // ends the test early.
  made_.push_back(group);
  // The name is a length byte followed by its characters, hence the extra byte: for cube.plm,
  // name[0] is 8 and the text is in name[1] to name[8].
  std::uint8_t name[kElementNameMax + 1] = {};
  Element_CopyName(group, name);
  // The gallery entry was added as "cube", so this result shows that the group does not take the
  // entry's name.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), "cube.plm");
  PlugInInstance* instance = Element_GetPlugInInstance(group);
  ASSERT_NE(instance, nullptr);
  EXPECT_TRUE(instance->stateFlags & Bit(2));
  Channel* folder = Channel_FindById(Element_GetChannels(group), kModelPlugInChannelFolder);
  ASSERT_NE(folder, nullptr);
  EXPECT_EQ(folder->valueKind, ChannelFolder);
  std::int32_t inFolder = 0;
  for (Channel* c = Element_GetChannels(group); c; c = Channel_Next(c))
    if (c->id >= 20000) ++inFolder;
  EXPECT_GT(inFolder, 0) << "the plug-in's channels take ids from 20000";
  const auto log = TakeLog();
  EXPECT_TRUE(Logged(log, "INIT"));
  EXPECT_TRUE(Logged(log, "UCHN"));
}

// In the first three cases 'INIT' succeeds and a later message is refused, so the plug-in has to
// be told to finish, exactly once. The last case refuses 'INIT' itself, and then there is nothing
// to finish.
TEST_F(ModelPlugInCreation, AChannelRefusalAfterAGoodInitSendsFiniOnceAndLeavesNoGroup) {
  for (const char* refused : {"ICHN", "INTF", "UCHN"}) {
    SCOPED_TRACE(refused);
    const std::int32_t before = Element_CountOfKind(kKindGroup);
    Element* group = Element_Create(kKindGroup);
    PlugInInstance* instance = Probe(std::string("answer ") + refused + " 1\n");
    instance->element = group;
    TakeLog();
    EXPECT_FALSE(StartModelPlugInGroup(group, instance));
    const auto log = TakeLog();
    std::int32_t finis = 0;
    // The comparison yields 0 or 1, so the sum is the number of 'FINI' lines; a mere search would
    // not notice one sent twice.
    for (const std::string& line : log) finis += line.rfind("FINI", 0) == 0;
    EXPECT_EQ(finis, 1) << ::testing::PrintToString(log);
    EXPECT_EQ(Live(), 0);
    // The failed start deletes the group as well as the instance, so neither pointer may be used
    // after the call and the test deletes nothing itself.
    EXPECT_EQ(Element_CountOfKind(kKindGroup), before);
  }
  PlugInInstance* instance = Probe("answer INIT 1\n");
  Element* group = Element_Create(kKindGroup);
  TakeLog();
  EXPECT_FALSE(StartModelPlugInGroup(group, instance));
  for (const std::string& line : TakeLog()) EXPECT_NE(line.rfind("FINI", 0), 0u) << "no 'FINI' without 'INIT'";
}

// Three answers of the reload appear in these tests: 1 when the declared set matches and the old
// channels stay, 257 when the new set replaces them, and 0 when the plug-in refuses. Keeping the
// old channels matters because they carry the group's animation.
TEST_F(ModelPlugInCreation, ReloadingTheSameSetKeepsTheOldChannelsAndAChangedSetTakesTheNew) {
  Element* group = NewCubeGroup();
  ASSERT_NE(group, nullptr);
  PlugInInstance* instance = Element_GetPlugInInstance(group);
  Channel* folder = Channel_FindById(Element_GetChannels(group), kModelPlugInChannelFolder);
  ASSERT_TRUE(HasModelPlugInChannels(group));
  // The plug-in's channels follow their folder in the list, so the one after the folder is the
  // first of them.
  const std::int32_t firstId = Channel_Next(folder)->id;

  EXPECT_EQ(ReloadModelPlugInChannels(group), 1);
  EXPECT_EQ(Channel_FindById(Element_GetChannels(group), kModelPlugInChannelFolder), folder) << "the old folder";
  EXPECT_EQ(Channel_Next(folder)->id, firstId);
  EXPECT_FALSE(instance->stateFlags & Bit(1));
  EXPECT_TRUE(instance->stateFlags & Bit(3)) << "a mesh without polygons gets a reset";

  // Just the address counts, as a declarer that no plug-in channel can have. It is static so that
  // the channel's pointer to it stays valid through TearDown.
  static const int kOtherDeclarer = 0;
  Channel_Next(folder)->source = &kOtherDeclarer;  // the group's set no longer matches the plug-in's
  EXPECT_EQ(ReloadModelPlugInChannels(group), 257);
  // Looked up afresh, since the old folder was replaced and the earlier pointer must not be
  // followed any more.
  Channel* now = Channel_FindById(Element_GetChannels(group), kModelPlugInChannelFolder);
  ASSERT_NE(now, nullptr);
  EXPECT_NE(Channel_Next(now)->source, &kOtherDeclarer) << "the new set";
  EXPECT_TRUE(instance->stateFlags & Bit(1));
  std::int32_t folders = 0;
  for (Channel* c = Element_GetChannels(group); c; c = Channel_Next(c)) folders += c->id == kModelPlugInChannelFolder;
  EXPECT_EQ(folders, 1) << "one folder 3010";
}

// Bit 4 left by the failed run is what turns an edit into a reset request. The channel set stays
// the same here, so a changed set cannot be the reason for it.
TEST_F(ModelPlugInCreation, ASettingsEditAfterAFailedGenerationAsksForAReset) {
  Element* group = NewCubeGroup();
  ASSERT_NE(group, nullptr);
  PlugInInstance* instance = Element_GetPlugInInstance(group);
  Channel* folder = Channel_FindById(Element_GetChannels(group), kModelPlugInChannelFolder);
  instance->stateFlags = Bit(3);
  ASSERT_TRUE(RegenerateModelPlugInGroup(group, 1, -1, 0, nullptr));
  ASSERT_TRUE(instance->stateFlags & Bit(4)) << "'GENM' failed";
  TakeLog();
  // The answer tells whether the channel set changed, not whether the edit worked; the log and the
  // state bits show that it did.
  EXPECT_FALSE(EditModelPlugInSettings(group)) << "the cube declares the same set";
  const auto log = TakeLog();
  EXPECT_TRUE(Logged(log, "LCHN"));
  EXPECT_TRUE(Logged(log, "UCHN"));
  EXPECT_TRUE(instance->stateFlags & Bit(3)) << "a reset is due";
  EXPECT_TRUE(instance->stateFlags & Bit(2)) << "a new 'SETM' is due";
  EXPECT_EQ(Channel_FindById(Element_GetChannels(group), kModelPlugInChannelFolder), folder);
  EXPECT_TRUE(RegenerateModelPlugInGroup(group, 1, 0, 0, nullptr));
  EXPECT_FALSE(instance->stateFlags & Bit(4)) << "the next generation went through";
  EXPECT_EQ(Group_GetModel(group)->vertices->Count(), 8);
}

// Here the group loses both its instance and its channel folder but lives on as a group.
TEST_F(ModelPlugInCreation, AReloadThePlugInRefusesLeavesNoInstanceAndNoFolder) {
  Element* group = NewCubeGroup();
  ASSERT_NE(group, nullptr);
  PlugInInstance* cube = Element_GetPlugInInstance(group);
  PlugInInstance* refusing = Probe("answer INIT 1\n");
  refusing->element = group;
  Group_Record(group)->plugIn = refusing;
  EXPECT_EQ(ReloadModelPlugInChannels(group), 0);
  EXPECT_EQ(Element_GetPlugInInstance(group), nullptr);
  EXPECT_EQ(Channel_FindById(Element_GetChannels(group), kModelPlugInChannelFolder), nullptr);
  // The cube was swapped out of the group by hand, so it belongs to no group any more. It is
  // unlinked before it is freed, so the host's list does not keep a dead entry for TearDown to
  // meet.
  PlugInListRemove(cube);
  PlugInInstanceFree(cube, false);
}

// A failure that raises while the plug-in declares its channels again (here
// the alert reporting its refusal) keeps the group's animated channels.
TEST_F(ModelPlugInCreation, AReloadOrSettleThatRaisesKeepsTheOldChannels) {
  Element* group = NewCubeGroup();
  ASSERT_NE(group, nullptr);
  Channel* folder = Channel_FindById(Element_GetChannels(group), kModelPlugInChannelFolder);
  ASSERT_NE(folder, nullptr);
  PlugInInstance* cube = Element_GetPlugInInstance(group);
  // Lambdas without captures convert to plain function pointers, so both operations fit in one
  // table; each drops its own result, since the exception is what counts.
  const std::pair<const char*, void (*)(Element*)> operations[] = {
      {"reload", [](Element* g) { ReloadModelPlugInChannels(g); }},
      {"settle", [](Element* g) { SettleModelPlugInChannels(g); }},
  };
  for (const auto& [name, operation] : operations) {
    SCOPED_TRACE(name);
    PlugInInstance* refusing = Probe("answer ICHN 1\n");
    refusing->element = group;
    refusing->stateFlags |= Bit(5);  // the set is compared again
    Group_Record(group)->plugIn = refusing;
    // The refusal of 'ICHN' is reported through an alert, which makes it a handy point to raise
    // from in the middle of the new declaration.
    feedback_.onAlert = [] { throw std::bad_alloc(); };
    EXPECT_THROW(operation(group), std::bad_alloc);
    // Taken out before the clean-up, so an alert raised there or in TearDown does not throw.
    feedback_.onAlert = nullptr;
    // The same pointer is expected, not merely a folder with the right id: the old channels must
    // still be in place and not declared anew.
    EXPECT_EQ(Channel_FindById(Element_GetChannels(group), kModelPlugInChannelFolder), folder);
    PlugInListRemove(refusing);
    PlugInInstanceFree(refusing, true);
  }
  // The refusing instance was freed in the loop, so the group gets its live cube back and is not
  // left with a stale pointer.
  Group_Record(group)->plugIn = cube;
}

TEST_F(ModelPlugInCreation, AReloadRefusedAfterAGoodInitSendsFiniOnceAndFreesTheInstance) {
  for (const char* refused : {"INIT", "ICHN"}) {
    SCOPED_TRACE(refused);
    Element* group = Element_Create(kKindGroup);
    PlugInInstance* instance = Probe(std::string("answer ") + refused + " 1\n");
    instance->element = group;
    Group_Record(group)->plugIn = instance;
    TakeLog();
    EXPECT_EQ(ReloadModelPlugInChannels(group), 0);
    std::int32_t finis = 0;
    for (const std::string& line : TakeLog()) finis += line.rfind("FINI", 0) == 0;
    // A plug-in that refused 'INIT' never started and gets no 'FINI'; one that refused 'ICHN' had
    // started and gets exactly one.
    EXPECT_EQ(finis, std::string(refused) == "INIT" ? 0 : 1);
    // The instance should be freed by now, so the pointer is handed to the lookup and not
    // dereferenced here.
    EXPECT_FALSE(PlugInIsLiveInstance(instance));
    EXPECT_EQ(Live(), 0);
    // Unlike a failed start, a refused reload leaves the group alive, so the test has to delete
    // it.
    Element_Delete(group);
  }
}

// The group side of the model callbacks, answered through the plug-in
// host's handlers with the groups' own slots installed.
class GroupCallbacks : public ModelPlugInCreation {
 protected:
  void SetUp() override {
    ModelPlugInCreation::SetUp();
    GroupScene_Install();
    cube_ = NewCubeGroup();
    // When this fails, Google Test skips the test body but still runs TearDown, which is why
    // TearDown checks the cube for null.
    ASSERT_NE(cube_, nullptr);
    Element_AddToScene(cube_);
    instance_ = Element_GetPlugInInstance(cube_);
  }
  // The children hang below the cube, so they go first: model released, taken off the scene's
  // list, then deleted. The cube itself is not deleted here, because it is in made_ and the base
  // TearDown deletes it.
  void TearDown() override {
    for (Element* e : children_) {
      Group_SetModel(e, nullptr);
      ElementList_Remove(e);
      Element_Delete(e);
    }
    if (cube_) {
      Group_SetModel(cube_, nullptr);
      ElementList_Remove(cube_);
    }
    LayoutChannels::Install(nullptr);
    Groups::Install(nullptr);
    ModelPlugInCreation::TearDown();
  }
  // A group below the cube with one vertex at (1, 1, 1), moved by the offset.
  Element* NewChild(double dx, double dy, double dz, bool shown = true) {
    Element* e = Element_Create(kKindGroup);
    Element_AddToScene(e);
    children_.push_back(e);
    Atlas::ObjectNodeSetParent(e, cube_);
    e->flagWord |= 1u << kFlagActive;
    // A hidden child stays active and stays in the hierarchy; it loses its visible flag alone.
    // That lets a test tell a count of all groups from a count of the shown ones.
    if (!shown) e->flagWord &= ~(1u << kFlagVisible);
    GroupDisplayMesh* mesh = meshes_.GroupDisplayMesh_New();
    mesh->vertices = std::make_unique<CVertexListVec<Fxyz>>(1);
    const double point[4] = {1, 1, 1, 1};
    mesh->vertices->Set(0, point);
    Group_SetModel(e, mesh);
    Move(e, dx, dy, dz);
    // The new parent link changes the order of the hierarchy, so it is numbered again before a
    // test walks the groups below the cube.
    Element_RenumberHierarchy();
    return e;
  }
  // Sets the translation row of the world matrix directly; the values replace the old ones and are
  // not added. A child made at y = 2 and then moved to 5 ends at 5, not at 7.
  static void Move(Element* e, double dx, double dy, double dz) {
    Atlas::Matrix4& world = e->transform.m[kWorldMatrixIndex];
    world.m[3][0] = dx, world.m[3][1] = dy, world.m[3][2] = dz;
  }
  // Asks as the cube's plug-in would, naming the group by id. Vertex numbers start at 1 here, so
  // number 1 reads the vertex that NewChild stored at index 0.
  std::array<double, 3> VertexOf(Element* group) {
    HostVertexBlock v{};
    v.refcon = instance_;
    v.group = group->id;
    v.number = 1;
    EXPECT_EQ(PlugInHostCallbackModel(kHost_GETV, sizeof v, &v), 0);
    return {v.position[0], v.position[1], v.position[2]};
  }
  GroupInfoRecord Header() {
    HostRecordBlock b{};
    b.refcon = instance_;
    EXPECT_EQ(PlugInHostCallbackModel(kHost_GINF, sizeof b, &b), 0);
    GroupInfoRecord header;
    // The record is copied out, so the result does not depend on the host's memory later. Without
    // a record the header keeps its initial values and the count checks decide.
    if (b.record) std::memcpy(&header, b.record, sizeof header);
    return header;
  }
  // Adds the reset to the bits already set, so other pending work is kept, and makes the run count
  // the visible groups as an ordinary one does.
  bool Regenerate() {
    instance_->stateFlags |= Bit(3);
    return RegenerateModelPlugInGroup(cube_, 1, 0, 0, CountVisibleGroupsBelow);
  }

  Element* cube_ = nullptr;
  PlugInInstance* instance_ = nullptr;
  std::vector<Element*> children_;
};

// A plug-in may take ('DELG') a group outside its own; when the taking
// group is deleted, the taken one is free again and no walk reads the freed
// group (AddressSanitizer reports the read without the release).
TEST_F(GroupCallbacks, DeletingTheControllerReleasesTheGroupsItTook) {
  // Not entered in children_ or made_, because this test deletes the controller itself.
  Element* controller = Element_Create(kKindGroup);
  Element_AddToScene(controller);
  Element* taken = NewChild(0, 0, 0);
  slot_.Group_SetGeneratingElement(taken, controller);
  ASSERT_EQ(Group_Record(taken)->plugInParent, Group_Record(controller));
  ElementList_Remove(controller);
  Element_Delete(controller);
  EXPECT_EQ(Group_Record(taken)->plugInParent, nullptr);
  // The child is the one group below the cube, so number 1 must find it again now that no other
  // group holds it.
  EXPECT_EQ(CountVisibleGroupsBelow(cube_, cube_, 1, nullptr).group, taken);
}

TEST_F(GroupCallbacks, TheCubeHasTwelveSharedEdgesAndOutwardUnitNormals) {
  ASSERT_TRUE(Regenerate());
  GroupDisplayMesh* mesh = Group_GetModel(cube_);
  ASSERT_NE(mesh, nullptr);
  ASSERT_NE(mesh->faceSet, nullptr);
  const std::unique_ptr<EdgeTable> edges = PolygonSetBuildEdges(*mesh->faceSet);
  ASSERT_NE(edges, nullptr);
  // Records with no first vertex are the table's empty ones.
  std::int32_t real = 0;
  for (const EdgeRecord& e : *edges) {
    if (e.firstVertex < 0) continue;
    ++real;
    EXPECT_EQ(EdgeClassify(e), 4) << "each edge joins two faces";
  }
  // Six faces with four sides make 24 sides, and two faces share each edge, so 12 remain. Vertices
  // stored once per face would leave every edge with one face and give 24.
  EXPECT_EQ(real, 12);
  ASSERT_EQ(mesh->faceSet->normals.size(), 6u);
  for (std::int32_t f = 0; f < 6; ++f) {
    const Fxyz& n = mesh->faceSet->normals[std::size_t(f)];
    // The squared length of a unit vector is also 1, so no root is needed; the tolerance allows
    // for rounding in the stored normal.
    EXPECT_NEAR(n.x * n.x + n.y * n.y + n.z * n.z, 1, 1e-6) << f;
    // The face's centre lies on the side its normal points to.
    const std::int32_t count = mesh->faceSet->VertexCountOf(f);
    const std::int32_t* indices = mesh->faceSet->IndicesOf(f);
    double centre[3] = {0, 0, 0};
    for (std::int32_t k = 0; k < count; ++k) {
      double v[4];
      mesh->vertices->Get(indices[k], v);
      // Adds each corner's share, so the sum is already the mean when the loop ends.
      for (int a = 0; a < 3; ++a) centre[a] += v[a] / count;
    }
    // The cube is centred on the origin, so the way from there to a face's centre points outwards.
    // For the face at x = 1, an outward normal gives 1 and an inward one -1.
    EXPECT_GT(centre[0] * n.x + centre[1] * n.y + centre[2] * n.z, 0) << "face " << f << " faces out";
  }
}

TEST_F(GroupCallbacks, AChildsVerticesAreReadInThePlugInGroupsSpaceWhereverItMoves) {
  Element* child = NewChild(0, 2, 0);
  // The child's vertex is at (1, 1, 1) and the child is moved by 2 in y, which gives (1, 3, 1).
  // Small whole numbers are exact in floating point, so they can be compared for equality.
  EXPECT_EQ(VertexOf(child), (std::array<double, 3>{1, 3, 1}));
  Move(child, 0, 5, 0);
  ASSERT_TRUE(Regenerate());
  EXPECT_EQ(VertexOf(child), (std::array<double, 3>{1, 6, 1})) << "the new shift";
  Move(cube_, 0, 1, 0);
  // The child's vertex stands at y = 1 + 5 = 6 in the world and the cube has moved up by 1, so it
  // reads 6 - 1 = 5. No regeneration runs between the move and the read, so the cube's matrix is
  // taken as it is at the call.
  EXPECT_EQ(VertexOf(child), (std::array<double, 3>{1, 5, 1})) << "relative to the plug-in group";
}

TEST_F(GroupCallbacks, TheHeaderCountsTheLiveMeshAndTheInstalledCallbacksGroups) {
  NewChild(0, 0, 0);
  NewChild(0, 0, 0, false);
  ASSERT_TRUE(Regenerate());
  GroupInfoRecord header = Header();
  EXPECT_EQ(header.coordinateCount, 8);
  EXPECT_EQ(header.polygonCount, 6);
  EXPECT_EQ(header.fileNumber1, 2) << "without a callback: the hierarchy's groups below";
  {
    // The callback is installed for this block alone. With it the hidden child drops out, and the
    // count goes from 2 to 1.
    CountCallbackScope visible(CountVisibleGroupsBelow);
    header = Header();
    EXPECT_EQ(header.fileNumber1, 1) << "the shown one only";
    EXPECT_EQ(header.fileNumber2, 1);
  }
  // A mesh the plug-in emptied is counted as it is now.
  Group_GetModel(cube_)->vertices.reset();
  // Both parts of the mesh are now null and not merely empty, and nothing is regenerated, so the
  // header has to cope with missing lists and answer 0 for both counts.
  Group_GetModel(cube_)->faceSet.reset();
  header = Header();
  EXPECT_EQ(header.coordinateCount, 0);
  EXPECT_EQ(header.polygonCount, 0);
}

TEST_F(GroupCallbacks, OnlyAModelPlugInGroupOpensItsPlugInsSettings) {
  Element* plain = NewChild(0, 0, 0);
  TakeLog();
  // A group without a plug-in and a null pointer both answer false, and the empty log shows that
  // the cube's plug-in is not asked in their place.
  EXPECT_FALSE(OpenModelPlugInSettings(plain));
  EXPECT_FALSE(OpenModelPlugInSettings(nullptr));
  EXPECT_TRUE(TakeLog().empty());
  EXPECT_TRUE(OpenModelPlugInSettings(cube_));
  const auto log = TakeLog();
  EXPECT_TRUE(Logged(log, "LCHN")) << ::testing::PrintToString(log);
  EXPECT_TRUE(instance_->stateFlags & Bit(2)) << "a new 'SETM' is due";
}

TEST_F(GroupCallbacks, AnEditThatChangesTheChannelSetRefreshesItsLayoutRow) {
  RowLog layout;
  LayoutChannels::Install(&layout);
  // Bit 5 asks for the set to be compared again, and it is set before each of the two calls so
  // that both really compare. The first finds the same set and must leave the layout alone.
  instance_->stateFlags |= Bit(5);
  EXPECT_FALSE(UpdateEditedPlugInChannels(cube_)) << "the cube declares the same set";
  EXPECT_TRUE(layout.rows.empty());
  static const int kOtherDeclarer = 0;
  Channel* folder = Channel_FindById(Element_GetChannels(cube_), kModelPlugInChannelFolder);
  Channel_Next(folder)->source = &kOtherDeclarer;
  instance_->stateFlags |= Bit(5);
  EXPECT_TRUE(UpdateEditedPlugInChannels(cube_));
  ASSERT_EQ(layout.rows.size(), 1u);
  // One update names the folder's row and stands for the whole set; there is none for the single
  // channels inside it.
  EXPECT_EQ(layout.rows[0], (std::pair<Element*, std::int32_t>{cube_, kModelPlugInChannelFolder}));
}

}  // namespace
}  // namespace plugin_test
