// The tag's object services for the run, the object table's rows and the
// modeless-window registry.
#include <gtest/gtest.h>

#include <vector>

#include <string>

#include <cmath>
#include <limits>
#include <new>

#include "plugins/cloth/baked_frames.h"
#include "plugins/cloth/model_transform_state.h"
#include "plugins/cloth/run_errors.h"
#include "plugins/cloth/run_frames.h"
#include "plugins/cloth/engine/cloth_object.h"
#include "plugins/cloth/engine/rigid_object.h"
#include "plugins/cloth/engine/veltrix_object.h"
#include "plugins/cloth/baked_file.h"
#include "plugins/cloth/progress_services.h"
#include "plugins/cloth/tests/cloth_test_host.h"
#include "plugins/cloth/veltrix_tag.h"

namespace {

// The frames stored in the test host's baked file of that name.
std::int32_t StoredFrames(const char* name) {
  // An absent file counts as 0 frames and one the scan refuses as -1, so a test can tell the two
  // apart.
  if (!TestFiles().count(name)) return 0;
  BakeIndex index;
  TW_FileRef file = TW_MakeFileRef(TW_GetHomeDirectory(), name, 0, "gnm");
  const TW_Stream stream = TW_OpenFileStream(file, 0);
  // The reference is needed just to open the stream; the scan below reads from the stream alone.
  TW_DestroyFileRef(file);
  return ScanBakedFile(stream, index, nullptr) == 0 ? index.frames.Count() : -1;
}

constexpr std::uint32_t kGroup = Atlas::MakeFourCC("GRUP"), kPlug = Atlas::MakeFourCC("PLUG");

// A tag with two child groups read from the host, inside an open call.
void WithTag(TestHost& host, const std::function<void(CVeltrixTag&)>& body) {
  // The sheet carries 0x2 and the floor 0. The row test relies on this difference: after a refresh
  // the sheet has kInheritedFlag and the floor does not.
  host.objects = {{1000, kPlug, "Cloth", 0, 0}, {2001, kGroup, "Sheet", 1000, 0x2}, {2002, kGroup, "Floor", 1000, 0}};
  // The sheet has 21 x 21 = 441 vertices and 20 x 20 x 2 = 800 triangles; the cube has 8 vertices
  // and 12 triangles. The tests below count on these numbers.
  host.children = {GridGroup(2001, 21), CubeGroup(2002)};
  TestHost::Instance& instance = host.NewInstance();
  ASSERT_EQ(host.Call(instance, kPlugIn_INIT), 0);
  PlugInNoticeRecord notice{};
  host.CallRecord(instance, kPlugIn_PINF, &notice, sizeof notice);
  // The body has to run in here, where the current call leads to the tag. A failed ASSERT leaves
  // just this lambda, so the body is skipped and the calls below still run.
  host.onReset = [&] {
    PlugInCallContext* call = PlugInShell_Current();
    CVeltrixTag* tag = GetClothTag(*call);
    ASSERT_NE(tag, nullptr);
    ASSERT_EQ(tag->Meshes.Count(), 2);
    body(*tag);
    // Several tests provoke errors on purpose; they are cleared before the host call returns, as
    // its result is checked below.
    PlugInShell_ClearErrors();
  };
  ASSERT_EQ(host.Call(instance, kPlugIn_INTF), 0);
  host.Call(instance, kPlugIn_FINI);
}

TEST(ClothServicesTest, ImportWeightMapsAndFollowTheHostGroup) {
  TestHost host;
  WithTag(host, [&](CVeltrixTag& tag) {
    CVXItem* sheet = GetClothObjectInfo(tag, 2001);
    ASSERT_NE(sheet, nullptr);
    sheet->Role = kRoleCloth;
    // Asks for the second map alone, so the import must leave slot 0 empty and fill slot 1. The
    // other flag makes a refresh read the host group again.
    sheet->Flags |= kUseWeightMap2 | kInheritedFlag;
    // Emptied so that the one stored frame counted below comes from this load.
    TestFiles().clear();
    CMeshTW* entry = LoadClothObjectMesh(tag, 2001);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(StoredFrames("1.gnm"), 1);
    EXPECT_EQ(entry->mesh.vertices.Count(), 441);
    EXPECT_EQ(entry->mesh.facets.Count(), 800);
    EXPECT_EQ(entry->mesh.WeightMap(0), nullptr);
    ASSERT_NE(entry->mesh.WeightMap(1), nullptr);
    EXPECT_EQ(entry->mesh.WeightMap(1)->weights.Count(), 441);
    EXPECT_EQ(entry->sourceIndices.Count(), 441);
    // Following the host group: a moved host vertex comes in at the next refresh.
    host.children[0].vertices[0].position[1] = 9;
    ASSERT_EQ(RefreshClothObjectGeometry(tag, 2001), entry);
    // The import may order vertices its own way, so host vertex 0 need not be entry vertex 0. The
    // test looks for the moved height anywhere in the sheet.
    float highest = 0;
    for (std::int32_t i = 0; i < 441; ++i) highest = std::max(highest, entry->mesh.vertices.At(i).y);
    EXPECT_EQ(highest, 9);
    // The group changed its vertex count: the run stops with the host's -77.
    host.children[0].vertices.push_back(TestVertex{});
    EXPECT_EQ(RefreshClothObjectGeometry(tag, 2001), nullptr);
    // The host's code is moved below -1000: -77 becomes -1000 - 77.
    EXPECT_EQ(tag.Bridge.runState, -1077);
  });
}

TEST(ClothServicesTest, TheRestStateComesBackAtEveryRefresh) {
  TestHost host;
  WithTag(host, [&](CVeltrixTag& tag) {
    CVXItem* floor = GetClothObjectInfo(tag, 2002);
    ASSERT_NE(floor, nullptr);
    // An object without a role can still be loaded and refreshed.
    EXPECT_EQ(floor->Role, kRoleNone);
    CMeshTW* entry = LoadClothObjectMesh(tag, 2002);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->rest.Count(), 8);
    // Spoils one coordinate. The floor does not follow its host group, so the refresh has to write
    // over it from the rest positions.
    entry->mesh.vertices.At(0).x = 42;
    ASSERT_EQ(RefreshClothObjectGeometry(tag, 2002), entry);
    EXPECT_NE(entry->mesh.vertices.At(0).x, 42);
  });
}

TEST(ClothServicesTest, RebuildAnswersItsCodes) {
  TestHost host;
  WithTag(host, [&](CVeltrixTag& tag) {
    // An unknown id is an error, while a known object without a role is passed over with 0.
    EXPECT_EQ(RebuildClothObjectGroup(tag, 9999), kRunNoSuchObject);
    EXPECT_EQ(RebuildClothObjectGroup(tag, 2002), 0);  // not taking part
    CVXItem* sheet = GetClothObjectInfo(tag, 2001);
    sheet->Role = kRoleCloth;
    CMeshTW* entry = LoadClothObjectMesh(tag, 2001);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(RebuildClothObjectGroup(tag, 2001), 0);
    // Still 1 after two earlier calls: neither the unknown id nor the object without a role was
    // counted.
    EXPECT_EQ(tag.GroupsRebuilt, 1);
    EXPECT_EQ(host.addedVertices.size(), 441u);
    EXPECT_EQ(host.calls[kHost_DELG], 1);
    // The load stored the first frame and the rebuild appended the second.
    EXPECT_EQ(StoredFrames("1.gnm"), 2);
    // A failed append is the run's error: the host's transfer error -2 as -2002.
    SetTestFileWriteBudget(0);
    EXPECT_EQ(RebuildClothObjectGroup(tag, 2001), -2002);
    // Lifts the limit again, so that the next failure can come from the mesh alone.
    SetTestFileWriteBudget(-1);
    // One coordinate that is not a number is enough to have the mesh refused.
    entry->mesh.vertices.At(3).y = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(RebuildClothObjectGroup(tag, 2001), kRunMeshInconsistent);
  });
}

TEST(ClothServicesTest, HostErrorsBecomeNegativeRunStates) {
  struct Case {
    std::int32_t host, state;
  } cases[] = {{-77, -1077}, {5, -1005}, {-1, -1001}};
  // The sign of the host's code is lost: 5 gives -1005 just as -77 gives -1077. Each result is
  // negative and so ends a run.
  for (const Case& c : cases) EXPECT_EQ(HostErrorToRunState(c.host), c.state);
  TestHost host;
  WithTag(host, [&](CVeltrixTag& tag) {
    host.children[1].faces.clear();  // the host now fails a facet read
    host.children[1].faces.resize(0);
    CMeshTW* floor = LookupClothObject(tag, 2002);
    // The entry now claims three facets where the host has none, which makes the read fail with
    // -1.
    floor->mesh.groupBlock.faceCount = 3;
    EXPECT_EQ(LoadClothObjectMesh(tag, 2002), nullptr);
    EXPECT_EQ(tag.Bridge.runState, -1001);
    // The first error stays.
    floor->mesh.groupBlock.faceCount = 0;
    host.children[0].vertices.push_back(TestVertex{});
    // Clears the shell's errors but not the run state, so the calls below still meet -1001 and
    // must leave it alone.
    PlugInShell_ClearErrors();
    LoadClothObjectMesh(tag, 2001);
    RefreshClothObjectGeometry(tag, 2001);
    EXPECT_EQ(tag.Bridge.runState, -1001);
  });
}

TEST(ClothServicesTest, ObjectNamesAreCutAt253Characters) {
  TestHost host;
  WithTag(host, [&](CVeltrixTag& tag) {
    // The name comes from the shared project table, found by the host id, so the test changes it
    // there and not in the entry.
    const std::int32_t at = CProjectScanner::FindIndex(2001);
    ASSERT_GE(at, 0);
    PlugInCountedString& name = SharedProjectTable().records.At(at).name;
    // 255 and 254 are cut, while 253 just fits and has to come through whole.
    for (const int length : {255, 254, 253}) {
      SCOPED_TRACE(length);
      // A counted string: byte 0 holds the length and the characters start at byte 1.
      name[0] = std::uint8_t(length);
      for (int i = 1; i <= length; ++i) name[i] = std::uint8_t('a' + i % 26);
      const PStr255 got = GetClothObjectName(*LookupClothObject(tag, 2001));
      EXPECT_EQ(got.Length(), 253);
      // The characters fill bytes 1 to 253, so byte 254 is the zero that ends them when they are
      // read as a C string.
      EXPECT_EQ(got.bytes[254], 0);
      EXPECT_EQ(std::memcmp(got.bytes + 1, name + 1, 253), 0);
    }
  });
}

// Records what the bridge shows and answers the polls it is given; kept by
// the tag as its shown progress window.
class RecordingProgress : public CProgressDialog, public CModelessWindowBase {
 public:
  // The window enters itself in the tag, so the bridge finds it without being handed it. The log
  // is held by reference and must outlive the window, whose destructor still writes to it.
  RecordingProgress(CVeltrixTag& tag, std::vector<std::string>& log, std::int32_t answer)
      : tag_(tag), log_(log), answer_(answer) {
    tag.Add(this);
  }
  ~RecordingProgress() override {
    // Takes the window off the tag's list before it is gone, so that the tag does not keep a
    // pointer to it.
    tag_.Removed(this, kProgressWindowId);
    log_.push_back("closed");
  }
  bool IsShown() const override { return true; }
  std::int32_t WindowId() const override { return kProgressWindowId; }
  void SetMessage(const char* text) override { log_.push_back(std::string("message ") + text); }
  void SetFrameRange(std::int32_t first, std::int32_t last) override {
    log_.push_back("range " + std::to_string(first) + " " + std::to_string(last));
  }
  void SetFrame(std::int32_t frame) override { log_.push_back("frame " + std::to_string(frame)); }
  void SetSubstep(std::int32_t i) override { log_.push_back("substep " + std::to_string(i)); }
  void SetCollisionCount(std::int32_t n) override { log_.push_back("collisions " + std::to_string(n)); }
  void SetIterationCount(std::int32_t n) override { log_.push_back("iterations " + std::to_string(n)); }
  // Times differ from run to run, so they are left out of the log.
  void UpdateTimes(std::uint32_t, std::uint32_t) override {}
  // The same answer at every poll; 0 lets the run go on.
  std::int32_t Poll() override { return answer_; }

 private:
  CVeltrixTag& tag_;
  std::vector<std::string>& log_;
  std::int32_t answer_;
};

// One call of each kind, made both with and without a window, so that the two cases differ in
// nothing else.
void ShowEverything(VeltrixConnection& bridge) {
  bridge.ShowMessage("Building");
  bridge.SetSubstepRange(0, 9);
  bridge.SetSubstep(3);
  bridge.ShowCollisionCount(12);
  bridge.ShowIterationCount(40);
}

TEST(ClothServicesTest, BridgeReadsTheTagsSettingsAndDrivesTheProgressWindow) {
  TestHost host;
  WithTag(host, [&](CVeltrixTag& tag) {
    SimSettings s;
    // Values the tag would not give, so a field the bridge failed to fill would show up below.
    s.substeps = s.maxRefinement = s.collisionCheck = s.reserved = -9;
    s.gravity = {7, 7, 7};
    s.collisionDistance = s.tolerance = s.scale = -9;
    VeltrixConnection& bridge = tag.Bridge;
    EXPECT_EQ(bridge.GetSettings(&s), &s);
    EXPECT_EQ(s.substeps, 10);
    EXPECT_EQ(s.maxRefinement, 4);
    // The tag keeps gravity as one positive number; the bridge turns it into a vector pointing
    // down.
    EXPECT_EQ(s.gravity, (Vec3{0, -500, 0}));
    EXPECT_FLOAT_EQ(s.collisionDistance, 3.0f);
    EXPECT_FLOAT_EQ(s.tolerance, 0.1f);
    EXPECT_EQ(s.collisionCheck, 1);
    EXPECT_EQ(s.reserved, 0);
    EXPECT_FLOAT_EQ(s.scale, 1.0f);
    EXPECT_EQ(bridge.ObjectCount(), 0);

    // No window: nothing shown, no stop.
    ShowEverything(bridge);
    EXPECT_FALSE(bridge.IsStopRequested());

    std::vector<std::string> log;
    auto* window = new RecordingProgress(tag, log, 0);
    ShowEverything(bridge);
    EXPECT_FALSE(bridge.IsStopRequested());
    EXPECT_EQ(log, (std::vector<std::string>{"message Building", "range 0 9", "substep 3", "collisions 12",
                                             "iterations 40"}));
    // With progress off, or a group rebuilt in this evaluation, the window
    // is not polled.
    delete window;
    // The destructor has just logged "closed", which would spoil the check for an empty log.
    log.clear();
    // This window answers stop, so a false result below shows that its answer was not used.
    window = new RecordingProgress(tag, log, kProgressStop);
    tag.ProgressOff = 1;
    EXPECT_FALSE(bridge.IsStopRequested());
    tag.ProgressOff = 0;
    tag.GroupsRebuilt = 1;
    EXPECT_FALSE(bridge.IsStopRequested());
    // Empty also means the window was not closed, since that would have been logged.
    EXPECT_TRUE(log.empty());
    tag.GroupsRebuilt = 0;
    delete window;
  });
}

TEST(ClothServicesTest, ClosingOrStoppingTheProgressWindowEndsTheRun) {
  const struct {
    std::int32_t answer;
    bool stops, stopFlag;
  } cases[] = {{0, false, false}, {kProgressClosed, true, false}, {kProgressCloseBox, true, false},
               {kProgressStop, true, true}, {21, false, false}};
  TestHost host;
  WithTag(host, [&](CVeltrixTag& tag) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.answer);
      std::vector<std::string> log;
      // The stop case sets this flag, so it is cleared for the case that follows.
      tag.StopRequested = 0;
      // No pointer is kept, because a stopping answer makes the bridge delete the window. The
      // checks below ask the tag for it instead.
      new RecordingProgress(tag, log, c.answer);
      EXPECT_EQ(tag.Bridge.IsStopRequested(), c.stops);
      EXPECT_EQ(GetProgressWindow(tag) == nullptr, c.stops);
      EXPECT_EQ(log == std::vector<std::string>{"closed"}, c.stops);
      // Closing the window ends the run without setting the flag; kProgressStop alone sets it. The
      // unknown answer 21 is treated like 0.
      EXPECT_EQ(tag.StopRequested != 0, c.stopFlag);
      // Null in the stopping cases, where the delete does nothing; otherwise it frees the window
      // before the log goes out of scope.
      delete GetProgressWindow(tag);
    }
  });
}

// Global because RecordRole has no parameter through which to hand its list back.
std::vector<std::int32_t> gCreatedRoles;
VeltrixObject* RecordRole(std::int32_t role, VeltrixToTW& record, PlugInObjectId id) {
  gCreatedRoles.push_back(role);
  return CreateSimObject(role, record, id);
}
// Takes the place of the real factory to act out memory running out while the objects are made.
VeltrixObject* ThrowOnCreate(std::int32_t, VeltrixToTW&, PlugInObjectId) { throw std::bad_alloc(); }

TEST(ClothRunTest, ObjectsAreMadeByRoleAndLoadedInTableOrder) {
  TestHost host;
  WithTag(host, [&](CVeltrixTag& tag) {
    tag.Bridge.timeInfo.framesPerSecond = 24.9;
    // No object takes part: an empty run is still ready.
    gCreatedRoles.clear();
    SimSetUpObjects(tag.Bridge, RecordRole);
    EXPECT_EQ(tag.Bridge.runState, 1);
    EXPECT_EQ(tag.Bridge.ObjectCount(), 0);
    // The factory was asked about both objects, yet none was counted: for kRoleNone it makes
    // nothing.
    EXPECT_EQ(gCreatedRoles, (std::vector<std::int32_t>{kRoleNone, kRoleNone}));
    SimReleaseObjects(tag.Bridge);
    // Two deflectors, in table order.
    GetClothObjectInfo(tag, 2001)->Role = kRoleDeflector;
    GetClothObjectInfo(tag, 2002)->Role = kRoleDeflector;
    // Release leaves the run state at 1, so it is set back by hand before the next set-up.
    tag.Bridge.runState = 0;
    SimSetUpObjects(tag.Bridge);
    ASSERT_EQ(tag.Bridge.runState, 1);
    ASSERT_EQ(tag.Bridge.ObjectCount(), 2);
    EXPECT_EQ(tag.Bridge.ObjectAt(0)->Id(), 2001);
    EXPECT_EQ(tag.Bridge.ObjectAt(1)->Id(), 2002);
    // The counts show that the objects are loaded, not just made: 441 is the sheet and 12 the
    // cube.
    EXPECT_EQ(tag.Bridge.ObjectAt(0)->VertexCount(), 441);
    EXPECT_EQ(tag.Bridge.ObjectAt(1)->FaceCount(), 12);
    EXPECT_TRUE(SimStepFrame(tag.Bridge, 1));
    EXPECT_EQ(tag.Bridge.runState, 1);
    SimReleaseObjects(tag.Bridge);
    EXPECT_EQ(tag.Bridge.ObjectCount(), 0);
    // Release removes the objects but does not touch the run state.
    EXPECT_EQ(tag.Bridge.runState, 1);
    tag.Bridge.runState = 0;
  });
}

TEST(ClothRunTest, ARigidBodyFallsOneTruncatedFrameAtATime) {
  TestHost host;
  WithTag(host, [&](CVeltrixTag& tag) {
    GetClothObjectInfo(tag, 2002)->Role = kRoleRigid;
    tag.WorldValue2 = 0.001f;  // closed forms need a tighter solve than the default
    // 24.9 frames per second count as 24: the frame lasts 1/24 s.
    tag.Bridge.timeInfo.framesPerSecond = 24.9;
    SimSetUpObjects(tag.Bridge);
    ASSERT_EQ(tag.Bridge.runState, 1);
    ASSERT_EQ(tag.Bridge.ObjectCount(), 1);
    auto* box = static_cast<RigidObject*>(tag.Bridge.ObjectAt(0));
    // Taken before the step, because the fall is measured from here.
    const float startY = box->Position().y;
    EXPECT_TRUE(SimStepFrame(tag.Bridge, 1));
    // One frame of 1/24 s at 500 gives a speed of 20.83. Counting 24.9 frames per second would
    // give 20.08, well outside the tolerance of about 0.002.
    EXPECT_NEAR(box->Velocity().y, -500.0f / 24, 500.0f / 24 * 1e-4f);
    // Ten substeps of 1/240 s, each moving by the velocity at its end, add up to 500 / 240² x (1 +
    // 2 + ... + 10) = 500 / 57600 x 55 = 0.47743. The exact free fall would be 0.43403, so this
    // number changes with the substep count.
    EXPECT_NEAR(startY - box->Position().y, 0.47743f, 0.47743f * 1e-4f);
    SimReleaseObjects(tag.Bridge);
    tag.Bridge.runState = 0;
  });
}

// The run set up at 24 frames per second with the sheet (2001) as its one
// cloth, importing the weight maps given; null unless the run is ready.
ClothObject* SetUpSheetCloth(CVeltrixTag& tag, std::uint32_t maps) {
  CVXItem* item = GetClothObjectInfo(tag, 2001);
  item->Role = kRoleCloth;
  // Replaces the two map bits and keeps the other flags.
  item->Flags = (item->Flags & ~(kUseWeightMap1 | kUseWeightMap2)) | maps;
  tag.Bridge.timeInfo.framesPerSecond = 24;
  SimSetUpObjects(tag.Bridge);
  // The floor has no role in these tests, so a ready run has one object, the sheet.
  if (tag.Bridge.runState != 1 || tag.Bridge.ObjectCount() != 1) return nullptr;
  return dynamic_cast<ClothObject*>(tag.Bridge.ObjectAt(0));
}

TEST(ClothRunTest, AClothFallsAndIsWrittenBackFrameByFrame) {
  TestHost host;
  WithTag(host, [&](CVeltrixTag& tag) {
    GetClothObjectInfo(tag, 2001)->Param3 = 0;  // no drag: the closed form of a free fall
    tag.WorldValue2 = 0.001f;
    ClothObject* cloth = SetUpSheetCloth(tag, 0);
    ASSERT_NE(cloth, nullptr);
    // Six numbers for each vertex, 2646 in all.
    EXPECT_EQ(cloth->StateSize(), 6 * 441);
    EXPECT_TRUE(SimStepFrame(tag.Bridge, 1));
    EXPECT_EQ(tag.Bridge.runState, 1);
    // The flat grid falls as one: its entry holds the new positions.
    const TVector<MeshVertex>& written = LookupClothObject(tag, 2001)->mesh.vertices;
    ASSERT_EQ(written.Count(), 441);
    // The same fall as the rigid body's: no spring is stretched while the whole sheet moves alike.
    // As the vertices agree, every 37th is enough and their order does not matter.
    for (std::int32_t i = 0; i < written.Count(); i += 37) EXPECT_NEAR(written.At(i).y, -0.47743f, 1e-4f) << i;
    SimReleaseObjects(tag.Bridge);
    tag.Bridge.runState = 0;
  });
}

TEST(ClothRunTest, PinsStartTheFirstSteppedFrameAtTheirEndVelocity) {
  TestHost host;
  WithTag(host, [&](CVeltrixTag& tag) {
    // Makes frame 5 the first one stepped.
    tag.Bridge.timeInfo.renderFirst = 4;
    ClothObject* cloth = SetUpSheetCloth(tag, kUseWeightMap1);
    ASSERT_NE(cloth, nullptr);
    CMeshTW* entry = LookupClothObject(tag, 2001);
    const VertexMap* pins = entry->mesh.WeightMap(0);
    ASSERT_NE(pins, nullptr);
    // Looks for the first vertex with a weight, since the import may have moved it from its place
    // in the host group.
    std::int32_t pin = 0;
    while (pin < pins->weights.Count() && pins->weights.At(pin) == 0) ++pin;
    ASSERT_LT(pin, pins->weights.Count());
    ModelTransformState& state = ModelTransformState::Get();
    const std::int32_t saved = state.frame;
    // With the identity, the entry's positions are used as they stand.
    const Matrix34 identity;
    // At the first stepped frame the pin has no earlier velocity: it starts
    // with the one it ends with; a frame later it starts with the last end.
    const struct {
      std::int32_t frame;
      // The pin moves by 1, then 2, then 2 in frames of 1/24 s, so it ends them at 24, 48 and 48.
      // Frame 5 starts at its own 24, frame 6 at the 24 that frame 5 ended with, and frame 7 at
      // 48.
      float startVelocity;
    } cases[] = {{5, 24}, {6, 24}, {7, 48}};
    float dx = 1;
    for (const auto& c : cases) {
      entry->mesh.vertices.At(pin).x += dx;
      // Has to be set before ReadFrame, which treats the first stepped frame differently from
      // later ones.
      state.frame = c.frame;
      cloth->ReadFrame(entry, &identity);
      // Time 0 is the start of the frame, so workVelocity then holds the starting velocity.
      cloth->SetTime(0);
      EXPECT_EQ(cloth->Vertices()[std::size_t(pin)].workVelocity.x, c.startVelocity) << c.frame;
      dx = 2;
    }
    state.frame = saved;
    SimReleaseObjects(tag.Bridge);
    tag.Bridge.runState = 0;
  });
}

TEST(ClothRunTest, FailuresKeepTheFirstErrorAndReleaseCleanly) {
  TestHost host;
  WithTag(host, [&](CVeltrixTag& tag) {
    GetClothObjectInfo(tag, 2001)->Role = kRoleDeflector;
    // An exception while the objects are made is the engine's -4.
    SimSetUpObjects(tag.Bridge, ThrowOnCreate);
    EXPECT_EQ(tag.Bridge.runState, -4);
    SimReleaseObjects(tag.Bridge);
    // Release clears up but keeps the error for the caller to read.
    EXPECT_EQ(tag.Bridge.runState, -4);
    EXPECT_EQ(tag.Bridge.ObjectCount(), 0);
    // An error already there survives a later failure.
    SimSetUpObjects(tag.Bridge);
    EXPECT_EQ(tag.Bridge.runState, -4);
    // A step on a failed run does no work and answers false.
    EXPECT_FALSE(SimStepFrame(tag.Bridge, 1));
    EXPECT_EQ(tag.Bridge.runState, -4);
    SimReleaseObjects(tag.Bridge);
    tag.Bridge.runState = 0;
  });
}

TEST(ClothRunTest, TheFirstSteppedFrameFollowsTheRangesFirst) {
  TestHost host;
  WithTag(host, [&](CVeltrixTag& tag) {
    ModelTransformState& state = ModelTransformState::Get();
    const std::int32_t saved = state.frame;
    // Frame 4 belongs to the set-up, so 5 is the first one stepped. IsAtLastFrame answers true for
    // that frame, not for the range's last.
    tag.Bridge.timeInfo.renderFirst = 4;
    const struct {
      std::int32_t frame;
      bool first;
    } cases[] = {{4, false}, {5, true}, {6, false}};
    for (const auto& c : cases) {
      state.frame = c.frame;
      EXPECT_EQ(IsAtLastFrame(tag), c.first) << c.frame;
    }
    state.frame = saved;
  });
}

TEST(ClothRunTest, AFailedImportStopsTheSetUpBeforeTheIntegrator) {
  TestHost host;
  WithTag(host, [&](CVeltrixTag& tag) {
    GetClothObjectInfo(tag, 2001)->Role = kRoleDeflector;
    GetClothObjectInfo(tag, 2002)->Role = kRoleDeflector;
    host.children[0].faces.clear();  // the host now fails the first object's facet read
    LookupClothObject(tag, 2001)->mesh.groupBlock.faceCount = 3;
    SimSetUpObjects(tag.Bridge);
    // Below -1000 means an error from the host, as against the engine's own -4.
    EXPECT_LT(tag.Bridge.runState, -1000);
    // All objects are made before the first is loaded, so both exist though neither has vertices.
    ASSERT_EQ(tag.Bridge.ObjectCount(), 2);
    EXPECT_EQ(tag.Bridge.ObjectAt(0)->VertexCount(), 0);
    EXPECT_EQ(tag.Bridge.ObjectAt(1)->VertexCount(), 0);  // not loaded after the failure
    EXPECT_EQ(tag.Bridge.integrator, nullptr);
    // Kept to show that neither the refused step nor the release replaces the first error.
    const std::int32_t failed = tag.Bridge.runState;
    EXPECT_FALSE(SimStepFrame(tag.Bridge, 1));
    SimReleaseObjects(tag.Bridge);
    EXPECT_EQ(tag.Bridge.runState, failed);
    PlugInShell_ClearErrors();
    tag.Bridge.runState = 0;
  });
}

TEST(ClothRunTest, ARunSetUpAgainHalfWayStartsAfresh) {
  // Released after two frames or not released at all, a second set-up
  // simulates each object once and its first frame is the first run's.
  for (const bool released : {true, false}) {
    SCOPED_TRACE(released);
    TestHost host;
    WithTag(host, [&](CVeltrixTag& tag) {
      CVXItem* sheet = GetClothObjectInfo(tag, 2001);
      sheet->Role = kRoleCloth;
      // Pins carry a velocity from frame to frame, so this is state that could leak into the
      // second run.
      sheet->Flags |= kUseWeightMap1;
      GetClothObjectInfo(tag, 2002)->Role = kRoleRigid;
      tag.Bridge.timeInfo.framesPerSecond = 24;
      SimSetUpObjects(tag.Bridge);
      ASSERT_EQ(tag.Bridge.ObjectCount(), 2);
      ModelTransformState& state = ModelTransformState::Get();
      const std::int32_t saved = state.frame;
      // Steps frame 1 and returns the sheet's heights, so that both runs are measured in the same
      // way.
      const auto frameOne = [&] {
        state.frame = 1;
        EXPECT_TRUE(SimStepFrame(tag.Bridge, 1));
        std::vector<float> y;
        const TVector<MeshVertex>& v = LookupClothObject(tag, 2001)->mesh.vertices;
        for (std::int32_t i = 0; i < v.Count(); ++i) y.push_back(v.At(i).y);
        return y;
      };
      const std::vector<float> first = frameOne();
      state.frame = 2;
      EXPECT_TRUE(SimStepFrame(tag.Bridge, 2));
      if (released) SimReleaseObjects(tag.Bridge);
      // Back to the set-up frame, as at the start of the first run.
      state.frame = 0;
      SimSetUpObjects(tag.Bridge);
      EXPECT_EQ(tag.Bridge.runState, 1);
      // Still 2 when the first run was not released: set-up drops the old objects instead of
      // adding to them.
      EXPECT_EQ(tag.Bridge.ObjectCount(), 2);
      // Compared exactly, so even a rounding difference left by the first run would fail.
      EXPECT_EQ(frameOne(), first);
      EXPECT_EQ(tag.Bridge.runState, 1);
      SimReleaseObjects(tag.Bridge);
      state.frame = saved;
      tag.Bridge.runState = 0;
    });
  }
}

TEST(ClothRunTest, EveryRefusedAllocationEndsTheRunCleanly) {
  // The host refuses every block from the k-th of the run on, for each k
  // until the run needs fewer: set-up or the frame fails with the engine's
  // -4, the release leaves no object, and every host block comes back.
  for (std::int32_t k = 1;; ++k) {
    SCOPED_TRACE(k);
    TestHost host;
    bool refused = false;
    WithTag(host, [&](CVeltrixTag& tag) {
      GetClothObjectInfo(tag, 2001)->Role = kRoleCloth;
      GetClothObjectInfo(tag, 2002)->Role = kRoleRigid;
      tag.Bridge.timeInfo.framesPerSecond = 24;
      // Counted from the calls made so far, so k = 1 refuses the run's first block and not one
      // from the host's start.
      host.refuseMmalAt = host.calls[kHost_MMAL] + k;
      SimSetUpObjects(tag.Bridge);
      // Larger k let the set-up finish, and the refusal then falls in the frame step.
      if (tag.Bridge.runState == 1) SimStepFrame(tag.Bridge, 1);
      const std::int32_t state = tag.Bridge.runState;
      SimReleaseObjects(tag.Bridge);
      // Has to be worked out before the limit is cleared: against a limit of 0 it would be true
      // each time and the outer loop would not end.
      refused = host.calls[kHost_MMAL] >= host.refuseMmalAt;
      host.refuseMmalAt = 0;
      EXPECT_EQ(state, refused ? -4 : 1);
      EXPECT_EQ(tag.Bridge.ObjectCount(), 0);
      tag.Bridge.runState = 0;
    });
    // Checked after the plug-in is closed, when its own blocks must be back as well.
    EXPECT_EQ(host.liveBlocks(), 0);
    // The run finished before reaching its k-th block, so a larger k would test nothing new.
    if (!refused) break;
  }
}

TEST(ClothServicesTest, RowsAnswerTheirSettingsAndSelection) {
  TestHost host;
  WithTag(host, [&](CVeltrixTag& tag) {
    CMeshVec& rows = tag.Meshes;
    EXPECT_EQ(static_cast<CCustomListData&>(rows).Count(), 2);
    // With no row selected there are no current settings.
    EXPECT_EQ(CurrentClothObjectInfo(rows), nullptr);
    EXPECT_EQ(rows.FirstSelected(), -1);
    rows.SelectOnly(1);
    EXPECT_EQ(rows.FirstSelected(), 1);
    EXPECT_EQ(CurrentClothObjectInfo(rows), rows.At(1).Settings);
    // Adds row 0 to the selection, where SelectOnly would have replaced row 1.
    rows.SetSelected(0, true);
    std::int32_t selected[4] = {};
    EXPECT_EQ(rows.CountSelected(), 2);
    EXPECT_EQ(rows.GetSelected(selected, 4), 2);
    // Selected rows come in row order, so row 1 is second although it was selected first.
    EXPECT_EQ(selected[1], 1);
    EXPECT_EQ(rows.GetItem(5), nullptr);
    EXPECT_EQ(PStrChars(GetClothObjectName(rows.At(0))), std::string("Sheet"));
    EXPECT_FALSE(AnyObjectTakesPart(tag));
    // Set through the row, to see below whether the value outlives the refresh.
    rows.At(1).Settings->Role = kRoleDeflector;
    // A refresh carries settings over by object id, marks the objects below
    // a flagged group to read live from the host, and relinks the rows.
    RefreshObjectSettings(tag);
    ASSERT_EQ(tag.Objects.Count(), 2);
    // The rows point into tag.Objects, so a settings pointer taken before a refresh should be
    // fetched again after it.
    EXPECT_EQ(rows.At(0).Settings, &tag.Objects.At(0));
    EXPECT_EQ(rows.At(1).Settings->Role, kRoleDeflector);
    EXPECT_NE(rows.At(0).Settings->Flags & kInheritedFlag, 0u);
    EXPECT_EQ(rows.At(1).Settings->Flags & kInheritedFlag, 0u);
  });
}

class TestWindow : public CModelessWindowBase {
 public:
  // The counter belongs to the test and must outlive the window, whose destructor adds to it.
  TestWindow(std::int32_t id, bool shown, int* destroyed) : id_(id), shown_(shown), destroyed_(destroyed) {}
  ~TestWindow() override { ++*destroyed_; }
  bool IsShown() const override { return shown_; }
  std::int32_t WindowId() const override { return id_; }

 private:
  std::int32_t id_;
  bool shown_;
  int* destroyed_;
};

TEST(ModelessOwnerTest, FindsDeletesHiddenAndClosesTheRest) {
  TestHost host;
  int destroyed = 0;
  RunInCall(host, [&] {
    {
      CModelessOwner owner;
      // The owner takes the window over; the test deletes none of them itself.
      owner.Add(new TestWindow(9000, true, &destroyed));
      owner.Add(new TestWindow(8000, false, &destroyed));
      owner.Add(new TestWindow(9001, true, &destroyed));
      EXPECT_EQ(owner.Find(8000)->WindowId(), 8000);
      EXPECT_EQ(owner.Find(1), nullptr);
      owner.DeleteHidden();
      // One window gone, and the check below shows that it was the hidden one.
      EXPECT_EQ(destroyed, 1);
      EXPECT_EQ(owner.WindowCount(), 2);
      EXPECT_EQ(owner.Find(8000), nullptr);
    }
    // The owner has gone out of scope and deleted the two windows still open.
    EXPECT_EQ(destroyed, 3);
  });
  EXPECT_EQ(host.liveBlocks(), 0);
}

}  // namespace
