// Lights in a scene: saved and read back through the project file, deleted
// and undone, and their master link cleared when the master goes.
#include "animator/channels/curves/timing.h"
#include "animator/elements/records/lighting_stage_record.h"
#include "animator/elements/tests/light_test_support.h"
#include "animator/files/element_transfers.h"
#include "animator/files/light_chunks.h"
#include "animator/files/project_references.h"
#include "animator/scene/element_removal.h"
#include "animator/scene/element_timing.h"
#include "animator/scene/scene_evaluation.h"
#include "animator/scene/selection_set.h"
#include "animator/scene/undo_ring.h"
#include "base/files/strm_memory_stream.h"

namespace {

using light_test::LightTest;

std::vector<std::uint8_t> Bytes(Atlas::Strm_MemoryStream& s) { return {s.Data(), s.Data() + s.GetSize()}; }

// The undo record of a light (its transfer form).
std::vector<std::uint8_t> RecordOf(LightElement* l) {
  Atlas::Strm_MemoryStream s;
  TransferLightRecord(s, l, 1);
  return Bytes(s);
}

class LightSceneTest : public LightTest {
 protected:
  // As the program brings a scene to its current time (frame 0 here): every
  // channel takes its value there, then the element evaluates.  A channel
  // the file declares again holds no value before that.
  static void EvaluateAtZero(Element* e) {
    Element_SetChannelTiming(e, 2);
    ChannelTiming t;
    ChannelTiming_Init(&t, 2, 0, 0, 0.0, 0);
    Element_EvaluateAtTime(e, &t);
  }
  void SetUp() override {
    LightTest::SetUp();
    ProjectResolvers_Reset();
    LightChunks_Register();
    for (SelectionSet*& set : sets_) {
      set = SelectionSet_Create(nullptr);
      SelectionSet_AddToList(nullptr, set);
    }
  }
  void TearDown() override {
    ElementList_DeleteAll();
    SelectionSet_FreeAll();
    ProjectResolvers_Reset();
    LightTest::TearDown();
  }
  // A light with every group of settings away from its defaults.
  LightElement* FullySetLight(LightElement* master) {
    LightElement* l = NewLight(kLightSpot);
    LightSetMaster(l, master);
    LightSetLinked(l, 3, false);
    LightObjectList_SetMode(&l->objectList, 1);
    LightObjectList_Add(&l->objectList, sets_[0]);
    LightObjectList_Add(&l->objectList, sets_[1]);
    LightSetPhotonsOn(l, true);
    LightSetPhotonMode(l, 2);
    l->optionBits |= 1u << kLightOptionFirstCurve | 1u << kLightOptionSecondCurve;
    ShadowSettingsInit(l->shadow, 1);
    l->shadow.samples = 24;
    for (int f : {kLightShadowsOn, kLightGlowOn, kLightFogOn, kLightGlowOption1, kLightFogOption3, kLightShowGlow})
      l->flags[f] = 1;
    LightSetGeometryFile(l, Atlas::FS_Locator("/models/bulb.fact"));
    l->geometryScale[1] = 2;
    l->dropoffType = 1;
    l->flareFlags = 0x41;
    l->luxValue = 250;
    l->photonMapSettings.file = Atlas::FS_Locator("/maps/spot.phm");
    l->photonMapSettings.factor = 0.75f;
    SetScalar(l, 5320, 0.4);
    SetScalar(l, 5380, 0.9);
    SetScalar(l, 2090, 3.5);
    SetScalar(l, 2140, 6);
    SetPoint(l, 1010, 1, 2, 3);
    return l;
  }
  // Removed in one undo step (gone from the scene), then the step undone:
  // the element found again by its id.
  static Element* DeletedAndUndone(Element* e) {
    const std::int32_t id = e->id;
    Undo_BeginStep();
    EXPECT_TRUE(Element_RemoveFromScene(e, true));
    Undo_EndStep();
    EXPECT_EQ(Element_FindById(id), nullptr);
    Undo_PerformStep();
    return Element_FindById(id);
  }
  SelectionSet* sets_[2] = {};
};

// The transform channels the file declares again keep the value class they
// were declared with ("Rotation Z", the area sizes), which the file does not
// carry.
TEST_F(LightSceneTest, AFullySetLightIsSavedReadAndSavedAgainToTheSameBytes) {
  const std::vector<std::int32_t> declared = ChannelIds(NewLight());
  ElementList_DeleteAll();
  LightElement* master = NewLight(kLightInfinite);
  LightElement* l = FullySetLight(master);
  const std::int32_t masterId = master->id;
  // Both sides are compared as an opened project leaves them: evaluated at
  // the current time.
  EvaluateAtZero(master);
  EvaluateAtZero(l);
  const std::vector<std::uint8_t> record = RecordOf(l);
  const PhotonMapSettings photons = l->photonMapSettings;
  Atlas::Strm_MemoryStream first;
  WriteLightList(first);

  ElementList_DeleteAll();
  ASSERT_EQ(Element_FirstOfKind(kKindLight), nullptr);
  Atlas::Strm_MemoryStream in;
  in.Write(first.Data() + 12, first.GetSize() - 12);  // the list FORM's body
  in.SetPosition(0);
  ReadLightList(in, in.GetSize(), 4500);
  ResolveProjectReferences();

  LightElement* backMaster = Light_Record(Element_FirstOfKind(kKindLight));
  ASSERT_NE(backMaster, nullptr);
  LightElement* back = Light_Record(Element_NextOfKind(backMaster));
  ASSERT_NE(back, nullptr);
  EvaluateAtZero(backMaster);
  EvaluateAtZero(back);
  EXPECT_EQ(back->masterLight, backMaster);
  EXPECT_EQ(LightGetAttributeSource(back, 3), back);
  EXPECT_EQ(LightGetAttributeSource(back, 4), backMaster);
  ASSERT_EQ(LightObjectList_Count(&back->objectList), 2);
  EXPECT_EQ(LightObjectList_SelectionSetAt(&back->objectList, 2), sets_[1]);
  EXPECT_EQ(LightGetPhotonMode(back), 2);
  EXPECT_TRUE(LightGetPhotonsOn(back));
  EXPECT_TRUE(LightHasTracedShadows(back));
  EXPECT_EQ(back->shadow.samples, 24);
  EXPECT_TRUE(LightHasGeometry(back));
  EXPECT_TRUE(back->photonMapSettings == photons);
  EXPECT_EQ(LightValueAt(back, 5380, 0), 0.9);
  EXPECT_EQ(LightValueAt(back, 2140, 0), 6);
  EXPECT_EQ(ChannelIds(back), declared) << "no channel twice, none missing";
  // Ids belong to one run: the read master takes the saved one's so that the
  // records compare everything else.
  Atlas::ObjectNodeSetID(backMaster, masterId);
  EXPECT_EQ(RecordOf(back), record) << "every field of the undo record came back";

  Atlas::Strm_MemoryStream again;
  WriteLightList(again);
  EXPECT_EQ(Bytes(again), Bytes(first));
}

TEST_F(LightSceneTest, ADeletedLightComesBackWithItsWholeRecord) {
  LightElement* master = NewLight();
  LightElement* l = FullySetLight(master);
  // The restored light computes its matrices again; so does the original
  // before its record is taken.
  LightUpdateMatrix(l);
  const std::vector<std::uint8_t> record = RecordOf(l);
  LightElement* back = Light_Record(DeletedAndUndone(l));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(RecordOf(back), record);
  EXPECT_EQ(back->engineLight.type, 3) << "the type came back through its setter";
}

// A deleted stage comes back from the undo step with the same record: its
// settings, light set, image options, object list, master link and the
// switches it keeps outside its element fields.
TEST_F(LightSceneTest, ADeletedStageComesBackWithItsWholeRecord) {
  LightElement* master = NewLight();
  StageElement* s = LightingStage_Record(Add(kKindLightingStage));
  LightingStageSetType(s, kStageSphere);
  LightingStageSetLightCount(s, 12);
  s->dome = 3.5;
  s->stag = 1.25;
  s->uniformScale = 1;
  s->modeWord = 3;
  s->linkMask = 0x5;
  s->weightByBrightness = 0;
  s->showImage = 0;
  s->luxv = 42;
  s->mapp.image = VideoImage::Vid_FileLocator(Atlas::FS_Locator("/images/probe.png"));
  s->mapp.rects[1] = FWRect(1, 2, 30, 40);
  s->sets.entries = {{sets_[0], 1}};
  LightOrStageSetMaster(s, master);  // as the link tool makes it
  auto record = [](StageElement* stage) {
    Atlas::Strm_MemoryStream out;
    TransferStageRecord(out, stage, 1);
    return Bytes(out);
  };
  const std::vector<std::uint8_t> before = record(s);
  StageElement* back = LightingStage_Record(DeletedAndUndone(s));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(record(back), before);
  EXPECT_EQ(LightingStageGetLightCount(back), 12);
  EXPECT_EQ(back->masterLight, master);
  EXPECT_EQ(Atlas::ObjectNodeFindAttachment(back, kAttachLightOrMaterial), master) << "the evaluation order reads it";
  EXPECT_EQ(back->modeWord, 3);
  EXPECT_EQ(back->linkMask, 0x5u);
  EXPECT_EQ(back->uniformScale, 1);
  EXPECT_EQ(back->weightByBrightness, 0);
  EXPECT_EQ(back->showImage, 0);
  // Deleted again and undone again: the same stage.
  StageElement* again = LightingStage_Record(DeletedAndUndone(back));
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(record(again), before);
  EXPECT_EQ(Atlas::ObjectNodeFindAttachment(again, kAttachLightOrMaterial), master);
}

TEST_F(LightSceneTest, DeletingAMasterClearsTheLinksOfItsLightsUntilUndone) {
  LightElement* master = NewLight();
  LightElement* a = NewLight();
  LightElement* b = NewLight();
  for (LightElement* l : {a, b}) LightSetMaster(l, master);
  const std::int32_t id = master->id;
  Undo_BeginStep();
  ASSERT_TRUE(Element_RemoveFromScene(master, true));
  Undo_EndStep();
  for (LightElement* l : {a, b}) {
    EXPECT_EQ(l->masterLight, nullptr);
    EXPECT_EQ(LightGetAttributeSource(l, 3), l);
    EXPECT_EQ(Atlas::ObjectNodeFindAttachment(l, kAttachLightOrMaterial), nullptr);
  }
  Undo_PerformStep();
  Element* back = Element_FindById(id);
  ASSERT_NE(back, nullptr);
  for (LightElement* l : {a, b}) {
    EXPECT_EQ(l->masterLight, back);
    EXPECT_EQ(Atlas::ObjectNodeFindAttachment(l, kAttachLightOrMaterial), back);
  }
}

// A deleted set was left behind in its lights (freed, yet their port set
// and object list entry); undo of the deletion brings the light's back.
TEST_F(LightSceneTest, DeletingASelectionSetTakesItFromItsLightsUntilUndone) {
  LightElement* l = NewLight(kLightArea);
  LightElement* other = NewLight(kLightArea);
  l->portSet = sets_[1];
  other->portSet = sets_[0];
  LightObjectList_Add(&l->objectList, sets_[0]);
  LightObjectList_Add(&l->objectList, sets_[1]);
  Undo_BeginStep();
  ASSERT_TRUE(Element_RemoveFromScene(sets_[1], true));
  Undo_EndStep();
  EXPECT_EQ(l->portSet, nullptr);
  ASSERT_EQ(LightObjectList_Count(&l->objectList), 1);
  EXPECT_EQ(LightObjectList_SelectionSetAt(&l->objectList, 1), sets_[0]);
  EXPECT_EQ(other->portSet, sets_[0]) << "a light using another set keeps it";
  // Saving reads every light's references.
  EXPECT_FALSE(RecordOf(l).empty());
  Undo_PerformStep();
  SelectionSet* back = SelectionSet_AtIndex(2);
  ASSERT_NE(back, nullptr);
  sets_[1] = back;
  EXPECT_EQ(l->portSet, back);
  ASSERT_EQ(LightObjectList_Count(&l->objectList), 2);
  EXPECT_EQ(LightObjectList_SelectionSetAt(&l->objectList, 2), back);
  EXPECT_EQ(other->portSet, sets_[0]);
}

}  // namespace
