// The scene reader: line ends, sections, objects, hierarchy and bones.
#include <algorithm>

#include <gtest/gtest.h>

#include "animator/channels/channel.h"
#include "animator/channels/channel_reads.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/element_channels.h"
#include "animator/channels/curves/curve_block.h"
#include "animator/channels/curves/project_time.h"
#include "animator/interchange/lightwave/lightwave_import_exception.h"
#include "animator/interchange/lightwave/lightwave_model_steps.h"
#include "animator/media/image_output_spec.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_display.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/hierarchy.h"
#include "animator/scene/transform_access.h"
#include "base/field_chart.h"
#include "base/token_file.h"
#include "lightwave_test_scene.h"

namespace {

class LightWaveReader : public LightWaveSceneTest {};

// A keyword the object section does not know ends its own line just
// before the pivot: a skip that ran to the next line's end would lose it.
const char* const kTwoObjects =
    "LWSC\n3\n\nFirstFrame 1\nLastFrame 60\n\n"
    "LoadObject C:\\Models\\hull.lwo\nUnknownSwitch\nPivotPoint 1 2 3\n\n"
    "AddNullObject Handle\nParentObject 1\nUnknownSwitch\nPivotPoint 0 0.5 0\n\n"
    "AddLight\nLightName Sun\n";

TEST_F(LightWaveReader, CrLfAndCrOnlyAndLfOnlyScenesGiveTheSameElements) {
  for (const char* end : {"\r\n", "\n", "\r"}) {
    SCOPED_TRACE(testing::PrintToString(std::string(end)));
    Fresh();
    const Result r = Read(WithLineEnds(kTwoObjects, end));
    ASSERT_TRUE(r.ok) << r.code << " line " << r.line;
    Element* hull = Named("hull.lwo");
    Element* handle = Named("Handle");
    ASSERT_TRUE(hull && handle);
    EXPECT_EQ(Element_GetSubtype(handle), 2);
    HierarchyLink link;
    Element_GetBaseFrame(hull, &link);
    EXPECT_EQ(link.loff[0], 1);
    EXPECT_EQ(link.loff[1], 2);
    EXPECT_EQ(link.loff[2], 3);
    Element_GetBaseFrame(handle, &link);
    EXPECT_EQ(link.loff[1], 0.5);
    ASSERT_EQ(State().items.size(), 3u);
    EXPECT_TRUE(Named("Sun"));
    EXPECT_EQ(State().items[1].parent, 1);
    ASSERT_EQ(State().objectFiles.Size(), 1u);
    EXPECT_EQ(State().objectFiles.At(1).name, "C:\\Models\\hull.lwo");
    EXPECT_EQ(State().items[0].file, 1);
    EXPECT_EQ(State().items[1].file, 0);
  }
}

TEST_F(LightWaveReader, ABlankLineEndsASectionAndAnUnknownKeywordWithinOneIsSkippedWithItsLine) {
  // LoadObject inside the frame section, without a blank line before it, is
  // passed over; LastFrame after it is still the frame section's.
  Result r = Read("LWSC\r\n3\r\n\r\nFirstFrame 1\r\nLoadObject a.lwo\r\nLastFrame 60\r\nFramesPerSecond 30\r\n\r\n"
                  "LoadObject b.lwo\r\n");
  ASSERT_TRUE(r.ok);
  EXPECT_FALSE(Named("a.lwo"));
  EXPECT_TRUE(Named("b.lwo"));
  EXPECT_EQ(gProjectTime.rangeLast, 60);
}

TEST_F(LightWaveReader, AHeaderAloneReadsNothingAndAMissingSectionIsPassed) {
  EXPECT_TRUE(Read("LWSC\n3\n").ok);
  EXPECT_EQ(Element_ListHead(), nullptr);
  // No frame section: the object section still reads its objects.
  EXPECT_TRUE(Read("LWSC\n3\n\nLoadObject a.lwo\n\nAmbientColor 1 1 1\n").ok);
  EXPECT_TRUE(Named("a.lwo"));
  // "PathAlignLookAhead" after a blank line does not end the section.
  EXPECT_TRUE(Read("LWSC\n3\n\nLoadObject c.lwo\n\nPathAlignLookAhead 0.25\nPivotPoint 4 0 0\n").ok);
  HierarchyLink link;
  Element_GetBaseFrame(Named("c.lwo"), &link);
  EXPECT_EQ(link.loff[0], 4);
}

TEST_F(LightWaveReader, AVersionBelowOneIsNoSceneAndALaterOneReadsAsTheNewest) {
  for (const char* version : {"0", "-4"}) {
    const Result r = Read(std::string("LWSC\n") + version + "\n\nLoadObject a.lwo\n");
    EXPECT_FALSE(r.ok) << version;
    EXPECT_EQ(r.code, kLWNotAScene) << version;
    EXPECT_EQ(r.line, 2) << version;
    EXPECT_FALSE(Named("a.lwo"));
  }
  const Result r = Read("LWSC\n9\n\nLoadObjectLayer 1 10000000 b.lwo\nPivotPoint 0 2 0\n");
  ASSERT_TRUE(r.ok) << r.code;
  EXPECT_TRUE(Named("b.lwo"));
}

TEST_F(LightWaveReader, TheLayoutViewsSafeAreasAndFieldChartSwitchTheChartsParts) {
  struct Case {
    const char* lines;
    std::uint32_t grid, safe, off;
  } cases[] = {
      {"ShowSafeAreas 0\nShowFieldChart 0\n", 0, 0, 1},
      {"ShowSafeAreas 1\nShowFieldChart 0\n", 0, 1, 0},
      {"ShowSafeAreas 0\nShowFieldChart 1\n", 1, 0, 0},
      {"ViewMode 5\n", 0, 0, 1},
  };
  for (const Case& c : cases) {
    FieldChart_Reset();
    FieldChart_SetOption(kFieldChartOff, 0);
    // The view section follows the output section's keywords.
    const Result r = Read(std::string("LWSC\n3\n\nSaveRGBImagesPrefix out\n\nViewAimPoint 0 0 0\n") + c.lines);
    ASSERT_TRUE(r.ok) << c.lines << r.code;
    EXPECT_EQ(FieldChart_GetOption(kFieldChartGrid), c.grid) << c.lines;
    EXPECT_EQ(FieldChart_GetOption(kFieldChartInnerSafe), c.safe) << c.lines;
    EXPECT_EQ(FieldChart_GetOption(kFieldChartOuterSafe), c.safe) << c.lines;
    EXPECT_EQ(FieldChart_GetOption(kFieldChartOff), c.off) << c.lines;
    Fresh();
  }
  FieldChart_Reset();
}

TEST_F(LightWaveReader, ErrorsCarryTheSectionAndTheLine) {
  Result r = Read("LWSC\n3\n\nLoadObject a.lwo\nPivotPoint 1 -- 3\n");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.code, kLWObjectSection);
  EXPECT_EQ(r.line, 5);
  r = Read("LWSC\n3\n\nFirstFrame --\n");
  EXPECT_EQ(r.code, kLWFrameSection);
  r = Read("LWSC\n3\n\nLoadObject a.lwo\nHLimits 1\n");
  EXPECT_EQ(r.code, kLWJointLimits);
}

TEST_F(LightWaveReader, ThreeBonesWithParentItemMakeAChainUnderTheirObject) {
  const Result r = Read(
      "LWSC\n3\n\nLoadObject arm.lwo\n\nAddBone\nBoneName Upper\nParentItem 0\n\n"
      "AddBone\nBoneName Lower\nParentItem 1\n\nAddBone\nBoneName Hand\nParentItem 2\n");
  ASSERT_TRUE(r.ok) << r.code << " " << r.line;
  // The bones stay out of the scene until they are built.
  EXPECT_FALSE(Named("Upper"));
  LightWaveBuildBones(State());
  Element* arm = Named("arm.lwo");
  Element* upper = Named("Upper");
  Element* lower = Named("Lower");
  Element* hand = Named("Hand");
  ASSERT_TRUE(arm && upper && lower && hand);
  EXPECT_EQ(Element_GetSubtype(hand), 4);
  EXPECT_EQ(Element_GetParent(upper), arm);
  EXPECT_EQ(Element_GetParent(lower), upper);
  EXPECT_EQ(Element_GetParent(hand), lower);
}

TEST_F(LightWaveReader, ABoneThatNamesItselfAsParentStaysUnderItsObjectAndIsReported) {
  ASSERT_TRUE(Read("LWSC\n3\n\nLoadObject arm.lwo\n\nAddBone\nBoneName Loop\nParentObject 1\n").ok);
  LightWaveBuildBones(State());
  EXPECT_EQ(Element_GetParent(Named("Loop")), Named("arm.lwo"));
  ASSERT_EQ(State().hierarchyNotes.size(), 1u);
  EXPECT_EQ(State().hierarchyNotes[0], "Loop");
}

TEST_F(LightWaveReader, AHundredThousandBonesInARowAreRead) {
  std::string text = "LWSC\n3\n\nLoadObject many.lwo\n\n";
  constexpr int kBones = 100000;
  text.reserve(text.size() + kBones * 20);
  for (int i = 0; i < kBones; ++i) text += "AddBone\nBoneActive 1\n";
  const Result r = Read(text);
  ASSERT_TRUE(r.ok) << r.code << " line " << r.line;
  ASSERT_EQ(State().objectBones.size(), 1u);
  EXPECT_EQ(State().objectBones[0].second.size(), std::size_t(kBones));
}

TEST_F(LightWaveReader, ParentNumbersOutOfRangeOrInACycleLeaveTheItemAtTheTop) {
  ASSERT_TRUE(Read("LWSC\n3\n\nAddNullObject A\nParentObject 2\n\nAddNullObject B\nParentObject 1\n\n"
                   "AddNullObject C\nParentObject 9\n\nAddNullObject D\nParentObject -3\n\n"
                   "AddNullObject E\nParentObject 3\n")
                  .ok);
  LightWaveLinkItems(State());
  Element* a = Named("A");
  Element* b = Named("B");
  // One link of the cycle is cut; the other stays.
  EXPECT_TRUE((Element_GetParent(a) == b) != (Element_GetParent(b) == a));
  EXPECT_EQ(Element_GetParent(Named("C")), nullptr);
  EXPECT_EQ(Element_GetParent(Named("D")), nullptr);
  EXPECT_EQ(Element_GetParent(Named("E")), Named("C"));
  EXPECT_EQ(State().hierarchyNotes.size(), 3u);
}

// A chain of thousands of objects, each parented to the next or to the one
// before, or closed into a loop: linked one to the next (the loop cut once
// and noted) and every object finished.
TEST_F(LightWaveReader, ADeepChainOfObjectsIsLinkedAndFinishedInEitherOrderAndALoopIsCutOnce) {
  constexpr int kObjects = 20000;
  struct Case {
    const char* what;
    int step;   // the parent's number from the item's: +1 the next, -1 the one before
    bool loop;  // the end of the chain parented to its start
  } cases[] = {{"to the next", 1, false}, {"to the one before", -1, false}, {"closed into a loop", 1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fresh();
    std::string text = "LWSC\n3\n\n";
    for (int n = 1; n <= kObjects; ++n) {
      text += "AddNullObject N" + std::to_string(n) + "\n";
      const int parent = n + c.step;
      if (parent >= 1 && parent <= kObjects) text += "ParentObject " + std::to_string(parent) + "\n";
      else if (c.loop) text += "ParentObject " + std::to_string(c.step > 0 ? 1 : kObjects) + "\n";
      text += "\n";
    }
    ASSERT_TRUE(Read(text).ok);
    LightWaveLinkItems(State());
    LightWaveFinishElements(State());
    ASSERT_EQ(State().items.size(), std::size_t(kObjects));
    EXPECT_EQ(State().hierarchyNotes.size(), c.loop ? 1u : 0u);
    int roots = 0, cut = 0;
    for (int n = 1; n <= kObjects; ++n) {
      Element* e = State().items[std::size_t(n - 1)].element;
      const int parent = n + c.step;
      Element* expected = parent >= 1 && parent <= kObjects ? State().items[std::size_t(parent - 1)].element : nullptr;
      Element* actual = Element_GetParent(e);
      if (!actual) ++roots;
      if (actual != expected) {
        // Only the loop's one cut link, or its closing link, differs.
        ASSERT_TRUE(c.loop) << n;
        ++cut;
      }
      EXPECT_EQ(Atlas::ObjectNodeLinkMode(e), 2) << n;
    }
    EXPECT_EQ(roots, 1);
    EXPECT_LE(cut, 2);
    // The bottom of the chain lies as deep as the chain is long.
    int deepest = 0;
    for (const LightWaveItem& item : State().items) deepest = std::max(deepest, int(Atlas::ObjectNodeDepth(item.element)));
    EXPECT_EQ(deepest, kObjects - 1);
  }
}

TEST_F(LightWaveReader, ABonesRestPositionIsTakenOutOfItsMotion) {
  const Result r = Read(
      "LWSC\n3\n\nLoadObject arm.lwo\n\nAddBone\nBoneName Upper\nBoneRestPosition 0 1 0\n"
      "BoneMotion\nNumChannels 6\n"
      "Channel 0\n{ Envelope\n  1\n  Key 0 0 0 0 0 0 0 0 0\n  Behaviors 1 1\n}\n"
      "Channel 1\n{ Envelope\n  1\n  Key 1 0 0 0 0 0 0 0 0\n  Behaviors 1 1\n}\n"
      "Channel 2\n{ Envelope\n  1\n  Key 0 0 0 0 0 0 0 0 0\n  Behaviors 1 1\n}\n"
      "Channel 3\n{ Envelope\n  1\n  Key 0 0 0 0 0 0 0 0 0\n  Behaviors 1 1\n}\n"
      "Channel 4\n{ Envelope\n  1\n  Key 0 0 0 0 0 0 0 0 0\n  Behaviors 1 1\n}\n"
      "Channel 5\n{ Envelope\n  1\n  Key 0 0 0 0 0 0 0 0 0\n  Behaviors 1 1\n}\n"
      "BoneRestLength 2\n");
  ASSERT_TRUE(r.ok) << r.code << " line " << r.line;
  LightWaveBuildBones(State());
  Element* bone = Named("Upper");
  ASSERT_TRUE(bone);
  Channel* y = ChannelOf(bone, 1040);
  ASSERT_TRUE(y);
  EXPECT_NEAR(Channel_GetMainCurve(y)->constant, 0.0, 1e-9);
  EXPECT_EQ(bone->kindData.storedLength, 2);
}

// The groups below an object stand at its origin, whether their place was
// a value without keys or keys.
TEST_F(LightWaveReader, TheGroupsBelowAnObjectGoToItsOriginWithOrWithoutKeys) {
  ASSERT_TRUE(Read("LWSC\n3\n\nAddNullObject Holder\n").ok);
  Element* holder = Named("Holder");
  ASSERT_TRUE(holder);
  const double place[3] = {1, 2, 3};
  Element* still = Element_Create(kKindGroup);
  Element* keyed = Element_Create(kKindGroup);
  ASSERT_TRUE(still && keyed);
  for (Element* g : {still, keyed}) {
    Element_AddToScene(g);
    Atlas::ObjectNodeSetParent(g, holder);
  }
  Element_RenumberHierarchy();
  Element_ApplyScaleFactors(still, place, nullptr, nullptr, nullptr, nullptr, true);
  Element_SetPosition(keyed, place, 7, 1);
  LightWaveFinishElements(State());
  for (Element* g : {still, keyed})
    for (double time : {0.0, 1.0}) {
      double at[3] = {9, 9, 9};
      Channel* channels = Element_GetChannels(g);
      if (!ChannelList_ValueAt(channels, 1010, time, ValueTypeThree, at))
        for (int a = 0; a < 3; ++a) ChannelList_ValueAt(channels, 1030 + 10 * a, time, ValueTypeDouble, &at[a]);
      EXPECT_EQ(std::vector<double>(at, at + 3), std::vector<double>(3, 0.0)) << (g == still) << " at " << time;
    }
}

TEST_F(LightWaveReader, KeysCountsBeyondWhatTheFileHoldsAreRefused) {
  const Result r = Read("LWSC\n3\n\nLoadObject a.lwo\nObjectMotion\nNumChannels 6\nChannel 0\n{ Envelope\n"
                        "  2000000000\n  Key 0 0 0 0 0 0\n");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.code, kLWMotionChannels);
  EXPECT_EQ(r.line, 9);
}

// A layer's model path runs to the end of its line, spaces and all: cut at
// the first space, its rest would be read as a keyword and end the section.
TEST_F(LightWaveReader, ALayersModelPathKeepsItsSpacesAndTheSceneAfterItIsRead) {
  const Result r = Read("LWSC\n5\n\nLoadObjectLayer 1 10000000 C:\\Program Files\\My Ship.lwo\nPivotPoint 0 2 0\n\n"
                        "AddLight\nLightName Sun\n");
  ASSERT_TRUE(r.ok) << r.code << " line " << r.line;
  ASSERT_EQ(State().objectFiles.Size(), 1u);
  EXPECT_EQ(State().objectFiles.At(1).name, "C:\\Program Files\\My Ship.lwo");
  Element* ship = Named("My Ship.lwo");
  ASSERT_TRUE(ship);
  EXPECT_EQ(State().itemMap["10000000"], ship);
  HierarchyLink link;
  Element_GetBaseFrame(ship, &link);
  EXPECT_EQ(link.loff[1], 2);
  EXPECT_TRUE(Named("Sun"));
}

// A light's file number is its projection image's: no model is looked up
// or loaded for it.
TEST_F(LightWaveReader, ALightsProjectionImageLoadsNoModelUnderTheLight) {
  const Result r = Read("LWSC\n3\n\nAddNullObject Handle\n\nAddLight\nLightName Spot\nLightProjImage slide.iff\n");
  ASSERT_TRUE(r.ok) << r.code << " line " << r.line;
  ASSERT_EQ(State().items.size(), 2u);
  ASSERT_EQ(State().items[1].file, 1);
  EXPECT_TRUE(LightWaveLoadObjects(State(), Atlas::FS_Locator(testing::TempDir().c_str())));
}

// A name line longer than a name holds keeps its first 255 bytes; the rest
// of its line is no keyword, which after a blank line would end the
// section and lose the scene after it.
TEST_F(LightWaveReader, ANameLineLongerThanANameHoldsIsCutAndTheLinesAfterItAreRead) {
  const std::string path = "C:\\Scenes\\" + std::string(600, 'p') + "\\hull.lwo";
  for (const char* end : {"\n", "\r", "\r\n"}) {
    Fresh();
    const Result r = Read(WithLineEnds("LWSC\n3\n\nLoadObject " + path + "\nPivotPoint 1 2 3\n\nAddLight\nLightName " +
                                           std::string(400, 'L') + "\nLightType 0\n\nAddLight\nLightName Fill\n",
                                       end));
    ASSERT_TRUE(r.ok) << r.code << " line " << r.line;
    ASSERT_EQ(State().objectFiles.Size(), 1u);
    EXPECT_EQ(State().objectFiles.At(1).name, path.substr(0, 255));
    ASSERT_EQ(State().items.size(), 3u);
    HierarchyLink link;
    Element_GetBaseFrame(State().items[0].element, &link);
    EXPECT_EQ(link.loff[1], 2);
    EXPECT_TRUE(Named("Fill"));
  }
}

// Sizes the scene gives past what the program renders are brought to the
// nearest it does, as its own dialogs would: a render of two thousand
// million pixels a side, or of none, is not made.
TEST_F(LightWaveReader, OutputAndShadowMapSizesOutsideWhatTheProgramRendersAreBroughtIntoRange) {
  ImageOutputSpec saved;
  GetDefaultImageOutputSpec(&saved);
  struct Case {
    const char* camera;
    std::int32_t width, height;
    float aspect;
  } cases[] = {
      {"ResolutionMultiplier 0.5\nFrameSize 640 480\nPixelAspect 1.2\n", 320, 240, 1.2f},
      {"FrameSize -640 0\nPixelAspect 0\n", 1, 1, 1.0f},
      {"FrameSize 2000000000 2000000000\nPixelAspect -1\n", 32767, 32767, 1.0f},
      {"ResolutionMultiplier 1e30\nFrameSize 640 480\n", 32767, 32767, 1.0f},
      {"ResolutionMultiplier -1\nFrameSize 640 480\n", 1, 1, 1.0f},
  };
  for (const Case& c : cases) {
    Fresh();
    ImageOutputSpec spec = saved;
    spec.pixelAspect = 1;
    SetDefaultImageOutputSpec(spec);
    const Result r = Read(std::string("LWSC\n3\n\nAddCamera\n") + c.camera);
    ASSERT_TRUE(r.ok) << c.camera;
    GetDefaultImageOutputSpec(&spec);
    EXPECT_EQ(spec.width, c.width) << c.camera;
    EXPECT_EQ(spec.height, c.height) << c.camera;
    EXPECT_FLOAT_EQ(spec.pixelAspect, c.aspect) << c.camera;
  }
  SetDefaultImageOutputSpec(saved);
  for (const auto& [given, side] : {std::pair{512, 512.0}, {2147483647, 16000.0}, {0, 1.0}, {-5, 1.0}}) {
    Fresh();
    ASSERT_TRUE(Read("LWSC\n3\n\nAddLight\nLightName L\nShadowMapSize " + std::to_string(given) + "\n").ok);
    for (std::int32_t id : {4010, 4020}) {
      double v = 0;
      ASSERT_TRUE(ChannelList_ValueAt(Element_GetChannels(Named("L")), id, 0.0, ValueTypeDouble, &v));
      EXPECT_EQ(v, side) << given;
    }
  }
}

}  // namespace

namespace {

// A scene cut at every length, and with bytes of every kind written over
// it, reads or ends with a section's message; nothing is read past its end.
TEST_F(LightWaveReader, ACutOrDamagedSceneReadsOrFailsWithAMessage) {
  const std::string scene =
      "LWSC\n3\n\nFirstFrame 1\nLastFrame 60\n\nLoadObject a.lwo\nObjectMotion\nNumChannels 9\n"
      "Channel 0\n{ Envelope\n  2\n  Key 0 0 0 0 0 0 0 0 0\n  Key 1 1 0 0 0 0 0 0 0\n  Behaviors 1 1\n}\n"
      "ObjDissolve (envelope)\n{ Envelope\n  1\n  Key 0 0 0 0 0 0 0 0 0\n  Behaviors 1 1\n}\n"
      "MorphTarget 1\nMetamorph (envelope)\n{ Envelope\n  1\n  Key 1 0 0 0 0 0 0 0 0\n  Behaviors 1 1\n}\n\n"
      "AddBone\nBoneName B\nParentObject 1\nBoneRestPosition 0 1 0\n\nAddLight\nLightName L\n";
  for (std::size_t cut = 0; cut <= scene.size(); ++cut) {
    Fresh();
    State().importMorphs = true;
    try {
      const Result r = Read(scene.substr(0, cut));
      if (!r.ok) {
        EXPECT_GT(r.code, 0) << cut;
      }
    } catch (const TokenException&) {
      EXPECT_LT(cut, 8u) << "only the header raises the reader's own errors";
    }
  }
  for (std::size_t at = 8; at < scene.size(); at += 7) {
    for (char c : {'\0', '\xff', '9', '{', '\r'}) {
      Fresh();
      State().importMorphs = true;
      std::string damaged = scene;
      damaged[at] = c;
      const Result r = Read(damaged);
      if (!r.ok) {
        EXPECT_GT(r.code, 0) << at;
      }
    }
  }
}

}  // namespace
