// The photon manager's table, list sizes and shading switches, and the
// frame's photon pass around the groups.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "renderer/Source/CameraMain.h"
#include "renderer/Source/Facets.h"
#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/LightRec.h"
#include "renderer/Source/RayTracer/RayPool.h"
#include "renderer/Source/RayTracer/RayThreads.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/UMemory.h"
#include "renderer/Source/photons/PhotonGlue.h"
#include "renderer/Source/photons/PhotonManager.h"
#include "renderer_fixture.h"

namespace {

// Drives the photon manager through the globals thePhotonManager and gRenderScene, with hand-made
// lights and groups as input. SetUp starts the threads with a count of one, then the manager, and
// empties the group list; TearDown finishes the two in the opposite order. Tests fill the light
// table with Add, hang groups on the frame with Link, then run a manager call and read back table
// entries, group words or the reported error. The light and group records belong to the test body
// while the globals hold plain pointers to them, so they must not move or die while the manager
// still uses them.
class PhotonManagerTest : public RendererTest {
 protected:
  void SetUp() override {
    RendererTest::SetUp();
    saved_ = RendererPreferences().threadCount;
    RendererPreferences().threadCount = 1;
    InitThreads();
    InitPhotonManager();
    gRenderScene.firstGroup = nullptr;
  }
  void TearDown() override {
    FinishPhotonManager();
    FinishThreads();
    // The linked groups were locals of the test body and are gone by now; the global would
    // otherwise carry a dangling pointer into the next test.
    gRenderScene.firstGroup = nullptr;
    gRenderScene.gGatherGI = false;
    RendererPreferences().threadCount = saved_;
    RendererTest::TearDown();
  }
  // An entry for a light, with one thread's search block of the radius pair.
  PhotonLightEntry& Add(LightRec* light, std::int32_t flags, std::int32_t photons, float nearDistance,
                        float r0 = 0.1f, float r1 = 0.1f) {
    PhotonLightEntry e;
    e.light = light;
    e.flags = flags;
    e.photonCount = photons;
    e.nearDistance = nearDistance;
    float radius[2] = {r0, r1};
    EXPECT_TRUE(PhotonLightEntry::SetupDistBlock(e.blocks.AppendNew(), radius));
    // Taken before the append, so the count is the slot the entry is about to get: the first light
    // gets 0, the second 1.
    light->photonMapIndex = static_cast<std::int32_t>(thePhotonManager.Lights().Count());
    EXPECT_TRUE(thePhotonManager.Lights().Append(std::move(e)));
    return thePhotonManager.Lights()[thePhotonManager.Lights().Count() - 1];
  }
  // Groups linked as the frame's list.
  void Link(std::vector<GroupRec>& groups) {
    // Written as i + 1 < size because size() - 1 would wrap round to a huge value for an empty
    // vector. The links are addresses inside the vector, so it must not grow after this.
    for (std::size_t i = 0; i + 1 < groups.size(); ++i) groups[i].next = &groups[i + 1];
    gRenderScene.firstGroup = groups.empty() ? nullptr : &groups[0];
  }
  std::int32_t saved_ = 1;
};

TEST_F(PhotonManagerTest, TheDatabaseGroupsTableCountsTheDatabaseLightsOfEachGroup) {
  std::vector<GroupRec> groups(5);
  for (std::size_t i = 0; i < groups.size(); ++i) {
    groups[i].coordCount = std::uint32_t(10 + i);
    groups[i].facetCount = std::uint32_t(20 + i);
  }
  Link(groups);
  LightRec lights[4]{};
  Add(&lights[0], kPhotonBaked | kPhotonBakedDataBase, 1, 1);
  Add(&lights[1], kPhotonBaked, 1, 1);  // into vertices
  Add(&lights[2], 0, 1, 1);
  ASSERT_TRUE(BuildBakeInfoTable());
  ASSERT_EQ(thePhotonManager.BakeInfo().Count(), groups.size());
  // Strictly ascending group addresses, which also rules out two records for one group.
  for (std::size_t i = 1; i < groups.size(); ++i)
    EXPECT_LT(thePhotonManager.BakeInfo()[i - 1].group, thePhotonManager.BakeInfo()[i].group);
  Add(&lights[3], kPhotonBaked | kPhotonBakedDataBase, 1, 1);
  // A build starts its counts afresh. The first one counts only light 0; this one counts lights 0
  // and 3, which gives the 2 expected below, where adding to the old counts would give 3. Light 1
  // is baked but not into the database and light 2 is not baked, so neither adds to maps.
  ASSERT_TRUE(BuildBakeInfoTable());  // built again: the second database light counts
  for (GroupRec& g : groups) {
    const CBInfo* c = thePhotonManager.FindBakeInfo(&g);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->group, &g);
    EXPECT_EQ(c->vertexCount, g.coordCount);
    EXPECT_EQ(c->facetCount, g.facetCount);
    EXPECT_EQ(c->bakedPoints, 0u);
    EXPECT_EQ(c->maps, 2);
  }
  // A group outside the frame's list must yield null, not a neighbouring record.
  GroupRec other{};
  EXPECT_EQ(thePhotonManager.FindBakeInfo(&other), nullptr);
  // Without database lights the table is empty.
  FinishPhotonManager();
  // The groups stay linked across the restart, so the empty table below comes from the lights
  // alone: the one added next is baked without the database flag.
  InitPhotonManager();
  Add(&lights[1], kPhotonBaked, 1, 1);
  ASSERT_TRUE(BuildBakeInfoTable());
  EXPECT_EQ(thePhotonManager.BakeInfo().Count(), 0u);
  EXPECT_EQ(thePhotonManager.FindBakeInfo(&groups[0]), nullptr);
}

TEST_F(PhotonManagerTest, BakedEntriesMoveToTheFrontInTheirOrder) {
  LightRec lights[4]{};
  const char* names = "NBNB";
  for (int i = 0; i < 4; ++i) {
    lights[i].index = i;
    // The photon count doubles as a tag: entry i carries i photons, which shows later whether the
    // contents moved along with the light pointer.
    Add(&lights[i], names[i] == 'B' ? kPhotonBaked : 0, i, 1);
  }
  thePhotonManager.SortBaked();
  // Only the baked entries keep their order; the others may change theirs. Swapping each baked
  // entry with the first unbaked one gives this result: 0 1 2 3 becomes 1 0 2 3, then 1 3 2 0.
  const std::vector<int> order = {1, 3, 2, 0};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(thePhotonManager.Lights()[i].light, &lights[order[i]]) << i;
    // The light's back index has to follow its entry, or the light would lead to another light's
    // photons.
    EXPECT_EQ(lights[order[i]].photonMapIndex, i);
    // The whole entry moved, its search blocks with it.
    EXPECT_EQ(thePhotonManager.Lights()[i].photonCount, order[i]);
    EXPECT_EQ(thePhotonManager.Lights()[i].blocks.Count(), 1u);
  }
}

TEST_F(PhotonManagerTest, ListSizesFollowTheLightsDensity) {
  struct Case {
    const char* name;
    std::uint32_t lightFlags;
    float cone;        // cosine of a spot's outer cone
    std::int32_t entryFlags;
    std::int32_t photons;
    float nearDistance, radius;
    float expected;
    std::int32_t second, capacity;
    const char* error;
  };
  // Solid angle of a cone with a half angle of 60 degrees, whose cosine is the 0.5 in the spot
  // case: (1 - 0.5) * 2 * pi = pi.
  const double spotOmega = (1 - std::cos(std::numbers::pi / 3)) * 2 * std::numbers::pi;
  // Expected photons are the count divided by solid angle times squared near distance, multiplied
  // by the disc pi * r * r. For the point light that is 100000 / (4 * pi) * pi * 0.01 = 250, for
  // the spot 10000 / (4 * pi) * pi * 0.25 = 625. The tiny count expects only 0.025 photons, yet
  // its list still gets 3 places. A closed cone or a near distance of 0 would make the divisor 0,
  // so these are reported as errors.
  const Case cases[] = {
      {"point light", 0, 0, 0, 100000, 1, 0.1f, 250, 501, 781, "none"},
      {"tiny count", 0, 0, 0, 10, 1, 0.1f, 10 / (4 * std::numbers::pi) * 0.01f * std::numbers::pi, 3, 3, "none"},
      {"spot", kLightSpot, 0.5f, 0, 10000, 2, 0.5f, float(10000 / (4 * spotOmega) * 0.25 * std::numbers::pi), 0, 0,
       "none"},
      {"closed cone", kLightSpot, 1, 0, 10000, 1, 0.1f, 0, 0, 0, "PHMP 3"},
      {"near distance 0", 0, 0, 0, 10000, 0, 0.1f, 0, 0, 0, "PHMP 3"},
      {"shadow cone of angle 0", 0, 0, kPhotonShadowCone, 10000, 1, 0.1f, 0, 0, 0, "PHMP 3"},
      {"list beyond 2^31", kLightParallel, 0, 0, 2000000000, 1, 1000, 0, 0, 0, "PHMP 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the error of the case before, so that ErrorId speaks for this case alone.
    UEInitialize();
    InitPhotonManager();
    LightRec light{};
    light.flags = c.lightFlags;
    light.cone = c.cone;
    light.index = 7;
    PhotonLightEntry& e = Add(&light, c.entryFlags, c.photons, c.nearDistance, c.radius, c.radius);
    e.sizeU = e.sizeV = 1;
    EXPECT_EQ(e.SetupRadii(), std::string(c.error) == "none");
    EXPECT_EQ(ErrorId(), c.error);
    if (std::string(c.error) != "none") {
      // The message has to name the light by its index, the 7 set above.
      EXPECT_NE(ErrorText().find("7"), std::string::npos) << ErrorText();
      continue;
    }
    const CPhotonDistVec& l = e.blocks[0].lists[0];
    EXPECT_NEAR(l.expected, c.expected, c.expected * 1e-5);
    // A second size of 0 in the table means that only the expected count is compared, as in the
    // spot case.
    if (c.second == 0) continue;
    EXPECT_EQ(l.secondSize, c.second);
    EXPECT_EQ(l.capacity, c.capacity);
  }
}

TEST_F(PhotonManagerTest, SizingListsWithoutMemoryIsOneReport) {
  LightRec light{};
  Add(&light, 0, 100000, 1);
  Add(&light, 0, 100000, 1);
  // Armed only after both entries exist, so that their search blocks are allocated normally and
  // the next request, made by StorePhotons, is the one that fails. The -1 below switches the
  // failure off again.
  FailAllocationAfter(0);
  EXPECT_FALSE(thePhotonManager.StorePhotons());
  FailAllocationAfter(-1);
  EXPECT_EQ(ErrorId(), "PHMP 1");
  EXPECT_TRUE(thePhotonManager.ErrorReported());
  // Later failures of the frame stay silent.
  UEInitialize();
  // UEInitialize cleared the shown error but not the manager's own mark, so this call still
  // returns false and reports nothing.
  EXPECT_FALSE(thePhotonManager.SetMemError(5));
  EXPECT_EQ(ErrorId(), "none");
}

TEST_F(PhotonManagerTest, ThePhotonPassForcesTheGroupsAndSetsTheirFlagsByMode) {
  std::vector<GroupRec> groups(3);
  // The three groups start out different on purpose: one asks for reflection only, one has
  // distinct non-zero words that would betray a lost value, and one owns an attachment while the
  // others have none.
  groups[0].photonFlags = kPhotonReflectOn;
  groups[1].flags = 0x1234;
  groups[1].attributeFlags = 0x55;
  groups[1].photonSavedFlags = 0x77;
  GroupAttachment own{};
  groups[2].attachments = groups[2].lastAttachment = &own;
  Link(groups);
  // Without photon lights every group leaves photon shading off.
  std::uint64_t size = 0;
  ASSERT_TRUE(InitGlobalPhotonMap(&size));
  EXPECT_EQ(size, 4096u);
  for (const GroupRec& g : groups) EXPECT_EQ(g.photonFlags, kPhotonReflectOff | kPhotonRefractOff);

  struct Case {
    std::int32_t flags;  // of the 'PHMP' record: the mode
    std::uint32_t first, others;
  };
  const std::uint32_t on = kPhotonReflectOn | kPhotonRefractOn, off = kPhotonReflectOff | kPhotonRefractOff;
  // In mode 0 a group keeps only what it asked for: group 0 has reflection on and refraction off,
  // the others have both off. Modes 2 and 3 turn both on for all groups, whatever they asked for.
  for (const Case& c : {Case{0, kPhotonReflectOn | kPhotonRefractOff, off}, Case{kPhotonMode2, on, on},
                        Case{kPhotonMode3, on, on}}) {
    SCOPED_TRACE(c.flags);
    InitPhotonManager();
    // The pass overwrites photonFlags, so the request has to be set again for each case.
    for (GroupRec& g : groups) g.photonFlags = 0;
    groups[0].photonFlags = kPhotonReflectOn;
    LightRec light{};
    // An entry with a photon count of 0 still makes this a frame with photon lights: in mode 0
    // group 0 keeps its reflection, which the run without lights switched off.
    Add(&light, c.flags, 0, 1);
    // Add only stores the flags in the entry; the manager's mode is set separately here.
    thePhotonManager.TakeMode(c.flags);
    ASSERT_TRUE(InitGlobalPhotonMap(&size));
    EXPECT_EQ(groups[0].photonFlags, c.first);
    EXPECT_EQ(groups[1].photonFlags, c.others);
    // The forced state is gone: words and shader lists as they were.
    EXPECT_EQ(groups[1].flags, 0x1234u);
    EXPECT_EQ(groups[1].attributeFlags, 0x55u);
    EXPECT_EQ(groups[1].photonSavedFlags, 0x77u);
    EXPECT_EQ(groups[0].attachments, nullptr);
    EXPECT_EQ(groups[0].lastAttachment, nullptr);
    EXPECT_EQ(groups[2].attachments, &own);
  }
  // A saved-state array that cannot be had fails the pass, the groups untouched.
  FailAllocationAfter(0);
  EXPECT_FALSE(InitGlobalPhotonMap(&size));
  FailAllocationAfter(-1);
  EXPECT_EQ(groups[1].flags, 0x1234u);
  EXPECT_EQ(groups[0].attachments, nullptr);
}

TEST_F(PhotonManagerTest, SwitchesAreFalseInTheGIPrePass) {
  GroupRec g{};
  g.bakedData = &g;
  LightRec light{};
  Add(&light, 0, 0, 1);  // a frame with photons, in mode 1
  struct Case {
    bool prePass;
    std::uint32_t groupFlags, photonFlags, kind;
    bool secondColour, normalColour, secondData, normalData;
  };
  // With group flag 0x2000 the second pair of switches needs the photon flag that matches the
  // kind: reflection for 0x2, refraction for 0x4. The fifth row mixes them and gets false. Without
  // 0x2000 the colours blend regardless of photon flags, and the data switches stay false although
  // bakedData is set.
  const Case cases[] = {
      {true, 0, 0xF00, 0x2, false, false, false, false},
      {false, 0x2000, 0, 0x2, false, false, false, false},
      {false, 0x2000, kPhotonReflectOn, 0x2, true, false, true, false},
      {false, 0x2000, kPhotonRefractOn, 0x4, true, false, true, false},
      {false, 0x2000, kPhotonRefractOn, 0x2, false, false, false, false},
      {false, 0, 0, 0x4, true, true, false, false},
  };
  for (const Case& c : cases) {
    gRenderScene.gGatherGI = c.prePass;
    g.flags = c.groupFlags;
    EXPECT_EQ(PhotonSecondColorBlend(&g, c.kind, c.photonFlags, 0), c.secondColour);
    EXPECT_EQ(PhotonNormalColorBlend(&g, 0), c.normalColour);
    EXPECT_EQ(PhotonSecondDataBase(&g, c.kind, c.photonFlags, 0), c.secondData);
    EXPECT_EQ(PhotonNormalDataBase(&g, 0), c.normalData);
  }
  // Without database photons the data switches are false.
  g.bakedData = nullptr;
  gRenderScene.gGatherGI = false;
  EXPECT_FALSE(PhotonSecondDataBase(&g, 0x2, kPhotonReflectOn, 0));
}

// Colours holding illumination (group flag 0x2000) are the camera's light
// for the group in photon mode 3; in a frame without photon lights they
// came with the model (a radiosity solution) and are its light too.
TEST_F(PhotonManagerTest, IlluminationColoursAreBlendedWithoutPhotonLightsOrInModeThree) {
  GroupRec g{};
  g.flags = 0x2000;
  EXPECT_TRUE(PhotonNormalColorBlend(&g, 0)) << "no photon lights";
  gRenderScene.gGatherGI = true;
  EXPECT_FALSE(PhotonNormalColorBlend(&g, 0)) << "the GI pre-pass";
  gRenderScene.gGatherGI = false;
  LightRec light{};
  Add(&light, 0, 0, 1);
  struct Case {
    std::int32_t mode;  // 'PHMP' flags
    bool blended;
  };
  for (const Case& c : {Case{0, false}, Case{kPhotonMode2, false}, Case{kPhotonMode3, true}}) {
    thePhotonManager.TakeMode(c.mode);
    EXPECT_EQ(PhotonNormalColorBlend(&g, 0), c.blended) << c.mode;
  }
  // Clearing 0x2000 turns the mode 0 answer from false, in the loop's first case, to true: only
  // colours marked as illumination are held back.
  g.flags = 0;
  thePhotonManager.TakeMode(0);
  EXPECT_TRUE(PhotonNormalColorBlend(&g, 0)) << "plain vertex colours";
}

TEST_F(PhotonManagerTest, PhotonShadingOfHitsChangesNoSharedRecordOnSixteenThreads) {
  GroupRec g{};
  // 0.75 is exact in binary floating point, so the threads can compare with != and need no
  // tolerance.
  g.attributes.word[31] = 0.75f;  // opacity
  g.flags = 0x10;                 // neither shaded for photons nor casting shadows
  Facet facet{};
  facet.group = &g;
  LightRec light{};
  light.flags = kLightReciprocal;
  light.shadowDistance = 0.001f;  // would clip every hit but for photons
  std::vector<std::thread> threads;
  // One counter per thread, each written by its own thread and read only after the joins, so no
  // lock is needed.
  std::vector<int> wrong(16, 0);
  for (int t = 0; t < 16; ++t)
    threads.emplace_back([&, t] {
      // The ray record is private to its thread; facet, group and light are shared by all sixteen.
      auto r = std::make_unique<RayRecord>();
      r->hitFacet = &facet;
      for (int i = 0; i < 2000; ++i) {
        // Reset before each call, or a call that wrote nothing would pass on the 0.75 left by the
        // previous one.
        r->shade.opacity = -1;
        DoShadeShadowRay(r.get(), &light);
        if (r->shade.opacity != 0.75f) ++wrong[t];
      }
    });
  for (std::thread& t : threads) t.join();
  for (int w : wrong) EXPECT_EQ(w, 0);
  // These checks see only the final state. A change made and undone during a call could show up
  // only through the opacities counted above, over 16 * 2000 = 32000 calls.
  EXPECT_EQ(g.flags, 0x10u);
  EXPECT_EQ(g.attributeFlags, 0u);
  EXPECT_EQ(g.attachments, nullptr);
  EXPECT_EQ(light.flags, kLightReciprocal);
}

}  // namespace
