// BVH files read through the motion import's passes: detection, the scan's
// objects and channels, the keys on new effectors, damaged files and their
// alerts, and a file the user may only read.
#include <cctype>
#include <cmath>
#include <filesystem>
#include <stdexcept>

#include <sys/wait.h>
#include <unistd.h>

#include "animator/interchange/motion/motion_import.h"
#include "animator/interchange/motion/tests/motion_scene_test.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_records.h"
#include "base/math/rotation_order.h"

using namespace motion_test;

namespace {

// Takes BVH text through the import's passes: Start finds the format, the scan fills the state's
// objects and channels, elements are made or matched by name, and the read puts the samples on
// their curves. Some tests run all of it through ImportOntoNewScene, others stop between passes to
// look at the state, the scene or the alerts. A pass relies on the one before it having succeeded,
// and elements stay in the scene after the state is released. kHeader is the four-line opening
// that the damaged files share.
const std::string kHeader = "HIERARCHY\nROOT Hips\n{\n OFFSET 0 0 0\n";

class BvhImportTest : public MotionSceneTest {
 protected:
  // The walk's skeleton, made by an earlier import, its hips turned to
  // another order than the file's.
  Element* HipsTurningXyz() {
    MotionImportState first;
    // A failed import gives null, so callers check the result before they use it.
    if (!ImportOntoNewScene(first, Fixture("walk.bvh"))) return nullptr;
    MotionImport_Release(first);
    Element* hips = Named("Hips");
    // The file turns the hips in the order Y X Z; X Y Z is set here so that a later import finds a
    // difference.
    if (hips) Element_SetRotationMode(hips, Atlas::kRotateXYZ);
    return hips;
  }
};

TEST_F(BvhImportTest, DetectionNeedsHierarchyThenRoot) {
  // A kind of 0 means the format is not known. The first three cases differ only in their line
  // ends (LF, CR LF and CR alone); the rest lack one of the two words or have the wrong one in its
  // place.
  struct Case {
    const char* text;
    std::int16_t kind;
  } cases[] = {
      {"HIERARCHY\nROOT Hips\n", kMotionBVH},
      {"HIERARCHY\r\nROOT Hips\r\n", kMotionBVH},
      {"HIERARCHY\rROOT Hips\r", kMotionBVH},
      {"HIERARCHY\nJOINT Hips\n", 0},
      {"ROOT HIERARCHY\n", 0},
      {"HIERARCHY\n", 0},
      {"", 0},
  };
  int n = 0;
  for (const Case& c : cases) {
    const auto path = Scratch("detect" + std::to_string(n++) + ".bvh", c.text);
    EXPECT_EQ(MotionImport_DetectFormat(Atlas::FS_Locator(path.c_str())), c.kind) << c.text;
  }
  // A file that cannot be opened is answered like an unknown one, with 0.
  EXPECT_EQ(MotionImport_DetectFormat(Atlas::FS_Locator(ScratchPath("missing.bvh").c_str())), 0);
}

TEST_F(BvhImportTest, TheScanListsJointsEndSitesChannelsAndFrames) {
  MotionImportState state;
  Start(state, Fixture("walk.bvh"));
  ASSERT_EQ(state.kind, kMotionBVH);
  ASSERT_TRUE(MotionImport_Scan(&state));
  EXPECT_TRUE(feedback_.alerts.empty());
  // Three joints and the end site, which is listed as an object too.
  ASSERT_EQ(state.objects.size(), 4u);
  EXPECT_STREQ(state.objects[0].name.CString(), "Hips");
  EXPECT_STREQ(state.objects[1].name.CString(), "Chest");
  // Parents count from one: the chest's parent 1 is objects[0], the neck's parent 2 is objects[1].
  EXPECT_EQ(state.objects[1].parent, 1);
  EXPECT_EQ(state.objects[2].parent, 2);
  EXPECT_DOUBLE_EQ(state.objects[2].jointOffset[2], 0.5);
  EXPECT_STREQ(state.objects[3].name.CString(), "End Site");
  // The end site is marked as skipped and gets no element, but its offset is kept, since the neck
  // is later pointed along it.
  EXPECT_TRUE(state.objects[3].flags & kMotionObjectSkipped);
  EXPECT_DOUBLE_EQ(state.objects[3].jointOffset[1], 1.75);
  EXPECT_EQ(state.objects[0].childCount, 1);

  // Zrotation Xrotation Yrotation multiply in that order, so Y turns a
  // point first: the order Y X Z.
  EXPECT_EQ(state.objects[0].rotationOrder, Atlas::kRotateYXZ);
  EXPECT_EQ(state.objects[1].rotationOrder, Atlas::kRotateYXZ);
  // Six channels for the hips, three for the chest and one for the neck make ten, in the order of
  // the file. Rotations still have component 0 here, though their keys are later found in
  // component 2.
  const std::pair<std::int32_t, std::int32_t> expected[] = {{1010, 2}, {1010, 3}, {1010, 4}, {1140, 0}, {1120, 0},
                                                            {1130, 0}, {1140, 0}, {1120, 0}, {1130, 0}, {1120, 0}};
  ASSERT_EQ(state.channels.size(), 10u);
  for (std::size_t i = 0; i < 10; ++i) {
    EXPECT_EQ(state.channels[i].channelId, expected[i].first) << i;
    EXPECT_EQ(state.channels[i].component, expected[i].second) << i;
  }
  // Both bits are compared, since a plain test of the mask would pass with only one of them set.
  EXPECT_EQ(state.objects[0].flags & (kMotionObjectPosition | kMotionObjectRotation),
            kMotionObjectPosition | kMotionObjectRotation);
  EXPECT_EQ(state.frameCount, 2);
  EXPECT_DOUBLE_EQ(state.frameTime, 0.033333);
  MotionImport_Release(state);
}

TEST_F(BvhImportTest, RotationOrderCodes) {
  // Axes 1, 2 and 3 are x, y and z. The reversed code is the plain code of the same axes read
  // backwards: 3 1 2 gives 5 plain and 3 reversed, which is the plain code of 2 1 3. This is how
  // the walk's Z X Y channels become the order Y X Z. Orders that read the same both ways, such as
  // 1 2 1, have one code for both, and 1 1 1 is no order and gives 0.
  struct Case {
    std::int32_t axes[3];
    std::int16_t plain, reversed;
  } cases[] = {{{1, 2, 3}, 1, 6}, {{1, 3, 2}, 2, 4}, {{2, 1, 3}, 3, 5}, {{2, 3, 1}, 4, 2},
               {{3, 1, 2}, 5, 3}, {{3, 2, 1}, 6, 1}, {{1, 2, 1}, 7, 7}, {{3, 2, 3}, 12, 12}, {{1, 1, 1}, 0, 0}};
  for (const Case& c : cases) {
    std::int32_t code;
    // Sets the code's starting value; it is uninitialised until then, and the axes are added onto
    // it one by one in file order.
    MotionImport_RotationOrderStart(code);
    for (std::int32_t axis : c.axes) MotionImport_RotationOrderAddAxis(code, axis);
    EXPECT_EQ(MotionImport_RotationOrderCode(code, false), c.plain) << code;
    EXPECT_EQ(MotionImport_RotationOrderCode(code, true), c.reversed) << code;
  }
}

TEST_F(BvhImportTest, ANewSceneGetsTheJointHierarchyWithEveryValueAsAKey) {
  MotionImportState state;
  Element* root = nullptr;
  ASSERT_TRUE(ImportOntoNewScene(state, Fixture("walk.bvh"), &root));
  EXPECT_TRUE(feedback_.alerts.empty());
  ASSERT_NE(root, nullptr);
  // The joints hang below an extra root element, which takes the file's name and is hidden.
  EXPECT_EQ(Element_NameString(root), "walk.bvh");
  EXPECT_FALSE(Element_IsVisible(root));
  Element* hips = Named("Hips");
  Element* chest = Named("Chest");
  Element* neck = Named("Neck");
  ASSERT_TRUE(hips && chest && neck);
  // The root and the three joints.
  EXPECT_EQ(SceneElements().size(), 4u);  // no element for the end site
  EXPECT_EQ(Element_GetParent(hips), root);
  EXPECT_EQ(Element_GetParent(chest), hips);
  EXPECT_EQ(Element_GetParent(neck), chest);
  EXPECT_EQ(Element_GetRotationMode(hips), Atlas::kRotateYXZ);
  HierarchyLink link;
  Element_GetBaseFrame(neck, &link);
  EXPECT_DOUBLE_EQ(link.poff[1], 2.5);
  EXPECT_DOUBLE_EQ(link.poff[2], 0.5);
  // A joint with one child points at it: the neck at its end site.
  EXPECT_EQ(neck->kindData.subtype, 3);
  // The neck's direction is the end site's offset, 1.75 along y.
  EXPECT_DOUBLE_EQ(neck->kindData.directionVector[1], 1.75);

  // Two lines of ten values, in channel-list order, on frames 1 and 2.
  const double hipsValues[2][6] = {{1.5, 2.5, 3.5, 10, 20, 30}, {-1.5, -2.5, -3.5, 11, 21, 31}};
  for (int f = 0; f < 2; ++f) {
    const std::int32_t frame = f + 1;
    EXPECT_EQ(Sample(hips, 1010, 2, frame), hipsValues[f][0]);
    EXPECT_EQ(Sample(hips, 1010, 3, frame), hipsValues[f][1]);
    EXPECT_EQ(Sample(hips, 1010, 4, frame), hipsValues[f][2]);
    EXPECT_EQ(Sample(hips, 1140, 2, frame), hipsValues[f][3]);
    EXPECT_EQ(Sample(hips, 1120, 2, frame), hipsValues[f][4]);
    EXPECT_EQ(Sample(hips, 1130, 2, frame), hipsValues[f][5]);
  }
  EXPECT_EQ(Sample(chest, 1140, 2, 1), -5);
  EXPECT_EQ(Sample(chest, 1130, 2, 2), -10);
  EXPECT_EQ(Sample(neck, 1120, 2, 1), 45);
  EXPECT_EQ(Sample(neck, 1120, 2, 2), -45);
  // Sample gives NaN where a curve has no key; the file has two frames, so frame 3 must be empty.
  EXPECT_TRUE(std::isnan(Sample(neck, 1120, 2, 3)));
  MotionImport_Release(state);
}

// The superuser may write any file: the import then runs in a child that
// gave up that right.
TEST_F(BvhImportTest, AFileTheUserMayOnlyReadImports) {
  // A copy, so that the permissions of the fixture itself are not touched.
  const auto path = Scratch("locked.bvh", ReadText(Fixture("walk.bvh")));
  std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                         std::filesystem::perms::others_read);
  auto import = [&] {
    MotionImportState state;
    // The checks stop at the first that fails, so the neck is looked up only after an import that
    // worked.
    const bool ok = ImportOntoNewScene(state, path.string()) && feedback_.alerts.empty() &&
                    Sample(Named("Neck"), 1120, 2, 2) == -45;
    MotionImport_Release(state);
    return ok;
  };
  // An ordinary user is already bound by the file's permissions, and the import can run in this
  // process.
  if (::geteuid() != 0) {
    EXPECT_TRUE(import());
    return;
  }
  // Rights given up cannot be taken back, so the parent keeps its own and only the child drops
  // them.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The group has to change first: once the user id is dropped, the process no longer has the
    // right to change its group.
    const bool dropped = ::setgid(65534) == 0 && ::setuid(65534) == 0;
    ::_exit(dropped && import() ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // Failures inside the child cannot reach this process's test results; its exit status is the
  // only report, 0 for a good import.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_F(BvhImportTest, DamagedFilesEndWithTheirAlertAndMakeNothing) {
  struct Case {
    std::string body;
    const char* alert;
  } cases[] = {
      {" CHANNELS 7 Xposition\n}\n", "count that is out of range, in line 5"},
      {" CHANNELS 0\n}\n", "count that is out of range, in line 5"},
      {" CHANNELS 1 Xspin\n}\n", "has \"Xspin\" where \"Xposition\" belongs, in line 5"},
      {" CHANNELS 1", "ends too soon"},
      {"}\n}\n", "has \"}\" where \"ROOT\" belongs, in line 6"},
      {" CHANNELS 1 Xposition\n}\nMOTION\nFrames: 2147483647\nFrame Time: 0.04\n1\n", "count that is out of range, in line 8"},
      {" CHANNELS 1 Xposition\n}\nMOTION\nFrames: -1\nFrame Time: 0.04\n", "count that is out of range, in line 8"},
      {" CHANNELS 1 Xposition\n}\nMOTION\nFrames: 99999999999\n", "\"99999999999\" where a whole number belongs"},
      {" CHANNELS 1 Xposition\n}\nMOTION\nFrames: 1\nFrame Time: fast\n", "\"fast\" where a number belongs"},
  };
  for (const Case& c : cases) {
    feedback_.alerts.clear();
    const auto path = Scratch("damaged.bvh", kHeader + c.body);
    MotionImportState state;
    Start(state, path.string());
    EXPECT_FALSE(MotionImport_Scan(&state)) << c.body;
    ASSERT_EQ(feedback_.alerts.size(), 1u) << c.body;
    EXPECT_NE(feedback_.alerts[0].find(c.alert), std::string::npos) << feedback_.alerts[0];
    // A failed scan also empties the state: objects and channels read before the damage are not
    // left for a later pass.
    EXPECT_TRUE(state.objects.empty() && state.channels.empty()) << c.body;
    EXPECT_TRUE(SceneElements().empty());
  }
}

// Every prefix of the fixture that ends at a token boundary: the import ends
// with an alert or whole, and a failed scan leaves no element behind.
TEST_F(BvhImportTest, AFileCutAtAnyWordEndsWithAnAlertAndNoHalfMadeElements) {
  const std::string text = ReadText(Fixture("walk.bvh"));
  for (std::size_t cut = 0; cut < text.size(); ++cut) {
    if (cut && !std::isspace(static_cast<unsigned char>(text[cut]))) continue;
    // An earlier cut may have been imported whole and left its elements, which would spoil the
    // check for an empty scene.
    ElementList_DeleteAll();
    feedback_.alerts.clear();
    const auto path = Scratch("cut.bvh", text.substr(0, cut));
    MotionImportState state;
    Start(state, path.string());
    if (state.kind != kMotionBVH) continue;  // too short to be known: the command says so
    const bool scanned = MotionImport_Scan(&state);
    Element* root = nullptr;
    // A failed pass ends the chain, so no later pass works on its leftovers or adds a second
    // alert.
    bool whole = scanned && MotionImport_CreateElements(state, 1.0, root) && MotionImport_Read(&state, root);
    // Only a failed scan promises an empty scene. A read that fails comes after the elements were
    // made.
    if (!scanned) {
      EXPECT_TRUE(SceneElements().empty()) << cut;
    }
    // Exactly one alert for a file that fails: neither silence nor a repeat.
    EXPECT_EQ(feedback_.alerts.size(), whole ? 0u : 1u) << cut;
    MotionImport_Release(state);
  }
}

// Elements matched by name take the keys; those the file does not name keep
// theirs, and so do frames outside the file's.
TEST_F(BvhImportTest, MatchedElementsTakeKeysOnlyInTheImportedFrames) {
  MotionImportState first;
  ASSERT_TRUE(ImportOntoNewScene(first, Fixture("walk.bvh")));
  MotionImport_Release(first);
  Element* neck = Named("Neck");
  Channel* x = Channel_FindById(Element_GetChannels(neck), 1120);
  // A key on frame 7, beyond the file's frames 1 and 2, which the second import must leave in
  // place.
  Curve_FrameTablePut(Channel_GetCurve(x, 2), 7, 99.0);
  const std::size_t before = SceneElements().size();

  const auto again = Scratch("again.bvh", ReadText(Fixture("walk.bvh")));
  MotionImportState state;
  Start(state, again.string());
  ASSERT_TRUE(MotionImport_Scan(&state));
  ASSERT_TRUE(MotionImport_MatchElements(state));
  // There is no root to pass: nothing was created, and the keys go to the elements found by name.
  ASSERT_TRUE(MotionImport_Read(&state, nullptr));
  EXPECT_EQ(SceneElements().size(), before);
  EXPECT_EQ(Sample(neck, 1120, 2, 2), -45);
  EXPECT_EQ(Sample(neck, 1120, 2, 7), 99.0);
  MotionImport_Release(state);
}

// Joints that cannot be made leave none of the others behind, and say so.
TEST_F(BvhImportTest, AFailedCreationTakesBackWhatItMadeAndSaysSo) {
  // Throws at the third element, when two have already been made and must be taken back. Copy and
  // Free do the usual work, so those two can be freed as normal.
  struct FailingEffectors : ElementKindRoutines {
    Element* Create(const FWString* name) override {
      if (++made == 3) throw std::runtime_error("no memory");
      return NewEffectorElement(name);
    }
    void Copy(const Element* s, Element* t) override { CopyEffectorElement(s, t); }
    void Free(Element* e) override { FreeEffectorElement(e); }
    int made = 0;
  } failing;
  Element_SetKindRoutines(kKindEffector, &failing);
  MotionImportState state;
  Start(state, Fixture("walk.bvh"));
  ASSERT_TRUE(MotionImport_Scan(&state));
  Element* root = nullptr;
  EXPECT_FALSE(MotionImport_CreateElements(state, 1.0, root));
  EXPECT_EQ(root, nullptr);
  EXPECT_TRUE(SceneElements().empty());
  ASSERT_EQ(feedback_.alerts.size(), 1u);
  EXPECT_EQ(feedback_.alerts[0], "The elements of the motion file could not be made.");
  // The objects must not keep pointers to elements that were deleted again.
  for (const MotionImportObject& o : state.objects) EXPECT_EQ(o.element, nullptr);
  // Puts the usual routines back while the local ones still exist; the kind would otherwise point
  // at an object that is gone.
  Effectors_Install();
  MotionImport_Release(state);
}

// The file's rotation order given to a matched joint, and the keys, come
// back with one undo.
TEST_F(BvhImportTest, UndoTakesBackTheRotationOrderAndTheKeysTheImportGave) {
  Element* hips = HipsTurningXyz();
  ASSERT_NE(hips, nullptr);
  // Replaces the imported 1.5 on frame 1 with 99, so that the value before the import can be told
  // from the file's.
  Curve_FrameTablePut(Channel_GetCurve(Channel_FindById(Element_GetChannels(hips), 1010), 2), 1, 99.0);

  UndoRing undo(scratch_);
  // Matching and reading both fall between begin and end, so the new order and the new keys form
  // one step.
  Undo_BeginStep();
  MotionImportState state;
  Start(state, Fixture("walk.bvh"));
  ASSERT_TRUE(MotionImport_Scan(&state));
  ASSERT_TRUE(MotionImport_MatchElements(state));
  // Set by the matching, because the hips turn X Y Z and the file says Y X Z.
  EXPECT_TRUE(state.options & kMotionOrdersDiffer);
  // The order changes only when asked for; with these options the read gives the hips the file's
  // order.
  state.options |= kMotionApplyOrders | kMotionTakeFileOrders;
  ASSERT_TRUE(MotionImport_Read(&state, nullptr));
  Undo_EndStep();
  MotionImport_Release(state);
  EXPECT_EQ(Element_GetRotationMode(hips), Atlas::kRotateYXZ);
  EXPECT_EQ(Sample(hips, 1010, 2, 1), 1.5);

  Undo_PerformStep();
  EXPECT_EQ(Element_GetRotationMode(hips), Atlas::kRotateXYZ);
  EXPECT_EQ(Sample(hips, 1010, 2, 1), 99.0);
}

// A track that only moves has no rotation order: the element it matches keeps
// its own, and the options offer none, even when asked to take the file's.
TEST_F(BvhImportTest, ATrackWithoutRotationsLeavesItsElementsRotationOrder) {
  Element* hips = HipsTurningXyz();
  ASSERT_NE(hips, nullptr);
  const auto slide = Scratch("slide.bvh",
                             "HIERARCHY\nROOT Hips\n{\n\tOFFSET 0 0 0\n\tCHANNELS 3 Xposition Yposition Zposition\n}\n"
                             "MOTION\nFrames: 2\nFrame Time: 0.04\n1 2 3\n4 5 6\n");
  MotionImportState state;
  Start(state, slide.string());
  ASSERT_TRUE(MotionImport_Scan(&state));
  ASSERT_TRUE(MotionImport_MatchElements(state));
  EXPECT_FALSE(state.options & kMotionOrdersDiffer);
  // Asks for the file's order all the same, to show that a track without one changes nothing.
  state.options |= kMotionApplyOrders | kMotionTakeFileOrders;
  ASSERT_TRUE(MotionImport_Read(&state, nullptr));
  MotionImport_Release(state);
  EXPECT_EQ(Element_GetRotationMode(hips), Atlas::kRotateXYZ);
  // The second line, 4 5 6, is frame 2, and its first number is x.
  EXPECT_EQ(Sample(hips, 1010, 2, 2), 4.0);
}

// Without the effector kind (or, for a camera's track, the camera kind) no
// element can be made: the import says so, names a track, and makes none.
TEST_F(BvhImportTest, WithoutTheKindsOfItsElementsTheImportSaysSoAndMakesNothing) {
  struct Case {
    const char* fixture;
    std::int32_t missingKind;
    const char* track;
  } cases[] = {{"walk.bvh", kKindEffector, "\"Hips\""}, {"track.txt", kKindCamera, "\"Track Cam\""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    feedback_.alerts.clear();
    // Kept so that the kind can be put back at the end of the round; the next case must lack only
    // its own kind.
    ElementKindRoutines* routines = Element_KindRoutines(c.missingKind);
    Element_SetKindRoutines(c.missingKind, nullptr);
    MotionImportState state;
    Start(state, Fixture(c.fixture));
    ASSERT_TRUE(MotionImport_Scan(&state));
    EXPECT_FALSE(MotionImport_MatchElements(state));
    EXPECT_FALSE(MotionImport_CanCreateElements(state));
    Element* root = nullptr;
    EXPECT_FALSE(MotionImport_CreateElements(state, 1.0, root));
    EXPECT_EQ(root, nullptr);
    EXPECT_TRUE(SceneElements().empty());
    // Three calls refuse, and together they raise two alerts.
    ASSERT_EQ(feedback_.alerts.size(), 2u);
    EXPECT_NE(feedback_.alerts[0].find("cannot make the elements"), std::string::npos) << feedback_.alerts[0];
    EXPECT_NE(feedback_.alerts[0].find(c.track), std::string::npos) << feedback_.alerts[0];
    MotionImport_Release(state);
    Element_SetKindRoutines(c.missingKind, routines);
  }
}

TEST_F(BvhImportTest, AnExpressionChangesOnlyItsOwnSlot) {
  MotionImportState state;
  Start(state, Fixture("walk.bvh"));
  ASSERT_TRUE(MotionImport_Scan(&state));
  Element* root = nullptr;
  ASSERT_TRUE(MotionImport_CreateElements(state, 1.0, root));
  // In an expression "@" is the value from the file, so the x position on frame 1 becomes 1.5 * 2
  // = 3. The y position has its own slot, left as it was, and keeps 2.5. The expression has to be
  // in place before the read, which applies it to the samples.
  state.expressions[kExprPositionX] = "@*2";
  ASSERT_TRUE(MotionImport_Read(&state, root));
  Element* hips = Named("Hips");
  EXPECT_EQ(Sample(hips, 1010, 2, 1), 3.0);
  EXPECT_EQ(Sample(hips, 1010, 3, 1), 2.5);
  MotionImport_Release(state);
}

}  // namespace
