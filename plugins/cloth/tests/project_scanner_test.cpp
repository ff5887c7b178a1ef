// The shared scene tree, read through 'UOBJ' and kept from 'PINF' notices.
#include <gtest/gtest.h>

#include <vector>

#include "plugins/cloth/project_scanner.h"
#include "plugins/cloth/tests/cloth_test_host.h"
#include "plugins/cloth/veltrix_tag.h"

namespace {

// Drives a plug-in instance through host calls and checks the project table that all instances
// share. Scene gives the host a tree of five objects and starts an instance; Notify then sends
// descriptions and notices, and the tests look at SharedProjectTable and query it through
// CProjectScanner. INIT leaves the table empty, the first notice fills it, and ending the last
// instance clears it, so Scene's destructor is what gives the next test a fresh start. The CVXItem
// test needs no host.
constexpr std::uint32_t kGroup = Atlas::MakeFourCC("GRUP"), kPlug = Atlas::MakeFourCC("PLUG"),
                        kCamera = Atlas::MakeFourCC("CAMR");

HostObjectBlock Description(PlugInObjectId id, std::uint32_t kind, PlugInObjectId parent, std::uint32_t flags = 0) {
  HostObjectBlock b{};
  b.object.id = id;
  b.object.kind = kind;
  b.object.parent = parent;
  b.object.flags = flags;
  // The name starts with its length byte, here a single character.
  b.object.name[0] = 1;
  b.object.name[1] = 'o';
  return b;
}

// Object 1000 is the root and carries flag 0x2. Below it are 2001 and camera 2003, and below 2001
// are 2002 and 2004. The host is declared before the instance, whose initialiser uses it.
struct Scene {
  TestHost host;
  TestHost::Instance* instance = &host.NewInstance();
  Scene() {
    host.objects = {{1000, kPlug, "Cloth", 0, 0x2}, {2001, kGroup, "Arm", 1000, 0}, {2002, kGroup, "Hand", 2001, 0},
                    {2003, kCamera, "Camera", 1000, 0}, {2004, kPlug, "Inner", 2001, 0}};
    EXPECT_EQ(host.Call(*instance, kPlugIn_INIT), 0);
  }
  // Runs also when an ASSERT leaves the test early, so no table is left for the next one.
  ~Scene() { host.Call(*instance, kPlugIn_FINI); }
  // The record points into these two vectors, so it is valid only until the call returns. A passes
  // value of 0 stands for the first pass, the one that is acted on.
  std::int32_t Notify(std::vector<HostObjectBlock> descriptions, std::vector<PlugInNotice> notices,
                      std::int32_t passes = 0) {
    PlugInNoticeRecord r{};
    r.passes = passes;
    r.mode = kNoticeModeTime;
    r.descriptionCount = std::int32_t(descriptions.size());
    r.descriptions = descriptions.data();
    r.noticeCount = std::int32_t(notices.size());
    r.notices = notices.data();
    return host.CallRecord(*instance, kPlugIn_PINF, &r, sizeof r);
  }
};

std::int32_t Count() { return SharedProjectTable().records.Count(); }

TEST(ProjectScannerTest, TheFirstNoticeReadsTheTableOnce) {
  Scene scene;
  EXPECT_EQ(Count(), 0);
  ASSERT_EQ(scene.Notify({}, {}), 0);
  EXPECT_EQ(Count(), 5);
  // The count of object queries must not grow with the second notice: once built, the table is
  // kept up to date from notices alone.
  const int asked = scene.host.calls[kHost_UOBJ];
  scene.Notify({}, {});
  EXPECT_EQ(scene.host.calls[kHost_UOBJ], asked);
  // A notice of a later pass is ignored, kind and all.
  SharedProjectTable().lastNoticeKind = 9;
  scene.Notify({Description(3000, kGroup, 1000)}, {{3000, 0, kNoticeAddFirst, 0}}, 1);
  EXPECT_EQ(Count(), 5);
  EXPECT_EQ(SharedProjectTable().lastNoticeKind, 9);
}

TEST(ProjectScannerTest, NoticesAddOnceAndUpdateInPlace) {
  Scene scene;
  scene.Notify({}, {});
  const HostObjectBlock added = Description(3000, kGroup, 1000);
  // The first code names its object in the first id and the second code in the second id. Both
  // speak of 3000, which still adds one record.
  ASSERT_EQ(scene.Notify({added}, {{3000, 0, kNoticeAddFirst, 0}, {0, 3000, kNoticeAddSecond, 0}}), 0);
  scene.Notify({added}, {{3000, 0, kNoticeAddFirst, 0}});
  EXPECT_EQ(Count(), 6);
  const std::int32_t at = CProjectScanner::FindIndex(3000);
  ASSERT_GE(at, 0);
  EXPECT_EQ(SharedProjectTable().records.At(at).position, 7);
  // An update keeps the position; a flags notice takes the flags only.
  HostObjectBlock moved = Description(3000, kGroup, 2001, 0x4);
  scene.Notify({moved}, {{3000, 0, kNoticeUpdateFirst, 0}});
  EXPECT_EQ(SharedProjectTable().records.At(at).parentId, 2001u);
  EXPECT_EQ(SharedProjectTable().records.At(at).position, 7);
  // The description also says parent 1000, while the record has 2001 by now. Keeping 2001 shows
  // that only the flags were taken.
  HostObjectBlock flagged = Description(3000, kGroup, 1000, 0x2);
  scene.Notify({flagged}, {{3000, 0, kNoticeFlagsFirst, 0}});
  EXPECT_EQ(SharedProjectTable().records.At(at).parentId, 2001u);
  EXPECT_EQ(SharedProjectTable().records.At(at).flags, 0x2u);
  // Codes that change nothing, and objects not carried.
  scene.Notify({}, {{4000, 0, kNoticeAddFirst, 0}, {3000, 0, 20002, 0}});
  EXPECT_EQ(Count(), 6);
}

TEST(ProjectScannerTest, DescendantsKindsAndFlaggedBranches) {
  Scene scene;
  scene.Notify({}, {});
  // Runs after the notice has filled the table, so that the links cover all five records.
  CProjectScanner::LinkTable();
  RunInCall(scene.host, [] {
  // The list of kinds ends with a zero. It leaves out the camera.
  static constexpr std::uint32_t kKinds[] = {kGroup, kPlug, 0};
  TVector<const ProjectObjectRecord*> found;
  CProjectScanner::CollectDescendants(1000, found, kKinds);
  ASSERT_EQ(found.Count(), 3);
  EXPECT_EQ(found.At(0)->id, 2001u);
  EXPECT_EQ(found.At(1)->id, 2002u);
  EXPECT_EQ(found.At(2)->id, 2004u);
  CProjectScanner::CollectDescendants(1000, found, nullptr);
  // Four and not seven: the vector is emptied before it is filled again. A null list means every
  // kind, so the camera counts too.
  EXPECT_EQ(found.Count(), 4);
  EXPECT_FALSE(CProjectScanner::IsDescendant(1000, 1000));
  // An object is not its own descendant, while id 0 stands above every object in the table.
  EXPECT_TRUE(CProjectScanner::IsDescendant(2002, 0));
  // The grandparent (the table's first record) carries 0x2.
  EXPECT_TRUE(CProjectScanner::HasFlaggedBranch(2002));
  EXPECT_FALSE(CProjectScanner::HasFlaggedBranch(9999));
  EXPECT_EQ(SharedProjectTable().records.At(CProjectScanner::FindIndex(2002)).depth, 2);
  });
}

// The third query fails, so two records remain. The table counts as built all the same.
TEST(ProjectScannerTest, AFailedObjectQueryKeepsWhatWasRead) {
  Scene scene;
  scene.host.failUobjAt = 3;
  scene.Notify({}, {});
  EXPECT_EQ(Count(), 2);
  EXPECT_TRUE(SharedProjectTable().built);
}

TEST(ProjectScannerTest, TheTableGoesWithTheLastTag) {
  {
    Scene scene;
    scene.Notify({}, {});
    EXPECT_GT(Count(), 0);
  }
  EXPECT_EQ(Count(), 0);
  EXPECT_FALSE(SharedProjectTable().built);
}

TEST(VXItemTest, DefaultsStepsAndCopies) {
  CVXItem item;
  EXPECT_EQ(item.Role, kRoleNone);
  EXPECT_EQ(item.FileNumber, -1);
  EXPECT_EQ(item.Model, 3);
  EXPECT_EQ(item.SecondModel, 4);
  EXPECT_FLOAT_EQ(item.SecondModelValues[0][0], 10.0f);
  // The stored value counts from 1, so steps are stored - 1 held between 0 and 5: 0 gives 0 and
  // not -1, and 9 gives 5.
  struct Case {
    std::int32_t stored, steps;
  } cases[] = {{0, 0}, {1, 0}, {2, 1}, {6, 5}, {9, 5}};
  for (const Case& c : cases) {
    item.ViewSubdivision = c.stored;
    EXPECT_EQ(item.SubdivisionSteps(), c.steps) << c.stored;
  }
  CVXItem other;
  other.Role = kRoleCloth;
  other.Param1 = 4;
  other.ObjectId = 77;
  item.ObjectId = 5;
  // Settings are taken over but the identity is not: item keeps ObjectId 5 and does not become 77.
  item.CopySettings(other);
  EXPECT_EQ(item.Role, kRoleCloth);
  EXPECT_EQ(item.Param1, 4);
  EXPECT_EQ(item.ObjectId, 5u);
  EXPECT_TRUE(item.IsDynamic());
}

}  // namespace
