// Whole projects holding the element kinds and settings beside the basic
// ones: saved, opened and saved again to the same bytes, each element equal
// field by field, the references between them found again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "animator/display/drawing/region.h"
#include "animator/elements/records/element_kind_records.h"
#include "animator/elements/records/effector_links.h"
#include "animator/elements/records/effector_region.h"
#include "animator/scene/element_display.h"
#include "animator/files/plugin_list_chunks.h"
#include "animator/plugin_host/plugin_instance.h"
#include "animator/rigging/constraint_kinds.h"
#include "animator/rigging/constraint_node_lists.h"
#include "animator/rigging/constraint_nodes.h"
#include "animator/rigging/force_element.h"
#include "animator/rigging/ik_handle_element.h"
#include "animator/rigging/ik_handle_record.h"
#include "animator/scene/deformation_records.h"
#include "animator/scene/group_element.h"
#include "animator/scene/group_map_entry.h"
#include "animator/files/project_reader.h"
#include "animator/files/project_writer.h"
#include "animator/files/radiosity_settings.h"
#include "animator/files/shockwave_settings.h"
#include "animator/files/tests/element_record_fixture.h"
#include "animator/files/tests/project_test_support.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/sound_element_record.h"
#include "base/files/strm_memory_stream.h"

using Atlas::Strm_MemoryStream;
using namespace project_test;
using element_records_test::ElementRecordTest;

namespace {

// Puts the project reader and writer on top of the element fixture. The radiosity and Shockwave
// settings are globals that outlive a test, so TearDown empties them; the radiosity lists hold
// pointers to elements of the test that has just ended.
class EffectKindsProjectTest : public ElementRecordTest {
 protected:
  // The base fixture comes up first and, in TearDown, goes down last, so the project files start
  // and stop while it is in place. The version is set before anything is saved.
  void SetUp() override {
    ElementRecordTest::SetUp();
    StartProjectFiles();
    Project_State().version = 4500;
  }
  void TearDown() override {
    gRadiositySettings.lights.clear();
    gRadiositySettings.objects.clear();
    gRadiositySettings.resultName.Set("");
    ShockWaveSettingsReset();
    StopProjectFiles();
    ElementRecordTest::TearDown();
  }
  // Uses EXPECT because the fatal assertions need a function returning void. The bytes are copied
  // out since the stream ends with the call.
  static std::vector<std::uint8_t> Save() {
    Strm_MemoryStream s;
    EXPECT_TRUE(WriteProject(s, FWStr<15>("Scene.prj"), FWStr<15>("")));
    return std::vector<std::uint8_t>(s.Data(), s.Data() + s.Size());
  }
  // Deletes the current elements first, so whatever a test finds afterwards came from the bytes.
  // Element pointers taken before the call are dangling after it, and the radiosity and Shockwave
  // settings are not reset here.
  static int Open(const std::vector<std::uint8_t>& bytes) {
    ElementList_DeleteAll();
    Strm_MemoryStream s;
    s.Write(bytes.data(), std::uint32_t(bytes.size()));
    // Writing leaves the position at the end, so it is set back before reading.
    s.SetPosition(0);
    const int result = ReadProjectStream(s, FWStr<15>("Scene.prj"), false, nullptr);
    // Runs after the whole stream has been read, because a reference may name an element whose
    // list comes later in the file.
    ResolveProjectReferences();
    return result;
  }
  // A smoke and a sound with fields off their defaults, and the checks of
  // their copies.
  SmokeElement* MakeChimney() {
    auto* smoke = Make<SmokeElement>(kKindSmoke);
    Element_SetName(smoke, FWStr<63>("Chimney"));
    smoke->byteValue = 1;
    smoke->dspf = 4;
    smoke->point[0] = 1.5;
    smoke->secondVector[1] = 2.5;
    // The box runs from -1 to 3 in y. ExpectChimney looks for the resulting size of 4, a value
    // this function does not set directly.
    RegionSetBox(&smoke->kindData.boxRegion, -1, -1, -1, 2, 3, 4);
    return smoke;
  }
  // A failed ASSERT in here leaves only this helper; the calling test goes on with its next line.
  static void ExpectChimney(const Element* e) {
    ASSERT_NE(e, nullptr);
    auto* s = static_cast<const SmokeElement*>(e);
    EXPECT_STREQ(Element_NameString(s).CString(), "Chimney");
    EXPECT_EQ(s->dspf, 4);
    EXPECT_EQ(s->point[0], 1.5);
    EXPECT_EQ(s->secondVector[1], 2.5);
    EXPECT_EQ(s->sizes[1], 4);
  }
  SoundElement* MakeBell() {
    auto* sound = Make<SoundElement>(kKindSound);
    Element_SetName(sound, FWStr<63>("Bell"));
    sound->startTime = 1.25;
    sound->volm = 9000;
    // A single cue with a name of its own, so that both the number of cues and their contents can
    // be checked after an open.
    sound->cues = {{1, {0.5, 1}, FWStr<255>("Ding")}};
    return sound;
  }
  static void ExpectBell(const Element* e) {
    ASSERT_NE(e, nullptr);
    auto* b = static_cast<const SoundElement*>(e);
    EXPECT_STREQ(Element_NameString(b).CString(), "Bell");
    EXPECT_EQ(b->startTime, 1.25);
    EXPECT_EQ(b->volm, 9000);
    ASSERT_EQ(b->cues.size(), 1u);
    EXPECT_STREQ(b->cues[0].name.CString(), "Ding");
  }
  FeedbackScope ui_;
};

TEST_F(EffectKindsProjectTest, SavedOpenedAndSavedAgainGivesTheSameBytes) {
  SmokeElement* smoke = MakeChimney();
  MakeBell();
  // A second smoke left at its defaults. With two in the list, a reference has to carry the right
  // place to find the right one.
  auto* fog = Make<SmokeElement>(kKindSmoke);
  // The first light names the second smoke and the second names none, so both a real and an empty
  // reference make the trip.
  gRadiositySettings.lights = {{1, fog, 0}, {0, nullptr, 0}};
  gRadiositySettings.objects = {{2, 0, 1, smoke, 0}};
  gRadiositySettings.resultName.Set("Job");
  gShockWaveSettings.creaseAngle = 0.5;
  gShockWaveSettings.patterns[1].Set("bones");

  const std::vector<std::uint8_t> first = Save();
  // Open does not clear the settings, and entries left here would still hold pointers to the
  // elements it deletes.
  gRadiositySettings.lights.clear();
  gRadiositySettings.objects.clear();
  ShockWaveSettingsReset();
  ASSERT_EQ(Open(first), kProjectReadComplete);
  ASSERT_EQ(Element_CountOfKind(kKindSmoke), 2);
  ASSERT_EQ(Element_CountOfKind(kKindSound), 1);
  // The old pointers are gone, so elements are found again by kind and place.
  Element* s = Element_FirstOfKind(kKindSmoke);
  ExpectChimney(s);
  ExpectBell(Element_FirstOfKind(kKindSound));
  ASSERT_EQ(gRadiositySettings.lights.size(), 2u);
  // Places are counted from 1, so 2 is the fog, the second smoke made.
  EXPECT_EQ(gRadiositySettings.lights[0].element, Element_NthOfKind(kKindSmoke, 2));
  // An empty reference must stay empty and not turn into the first smoke.
  EXPECT_EQ(gRadiositySettings.lights[1].element, nullptr);
  ASSERT_EQ(gRadiositySettings.objects.size(), 1u);
  EXPECT_EQ(gRadiositySettings.objects[0].element, s) << "a smoke listed after the settings is found";
  EXPECT_STREQ(gRadiositySettings.resultName.CString(), "Job");
  EXPECT_EQ(gShockWaveSettings.creaseAngle, 0.5);
  EXPECT_STREQ(gShockWaveSettings.patterns[1].CString(), "bones");
  // Comparing the bytes also covers fields that have no check of their own above: one lost or
  // altered by the reader would change the second save.
  const std::vector<std::uint8_t> second = Save();
  EXPECT_EQ(FirstDifference(first, second), "");
}

}  // namespace

namespace {

// A light's glow and fog name their smoke by its place among the smoke,
// whose list comes after the lights': both links come back.
TEST_F(EffectKindsProjectTest, ALightsGlowAndFogSmokeAreFoundAgainAfterAnOpen) {
  // The two smokes get different names and different links, so exchanged references would show.
  auto* first = Make<SmokeElement>(kKindSmoke);
  auto* second = Make<SmokeElement>(kKindSmoke);
  Element_SetName(first, FWStr<63>("Glow"));
  Element_SetName(second, FWStr<63>("Fog"));
  auto* light = Make<LightElement>(kKindLight);
  light->glowSmoke = first;
  light->fogSmoke = second;
  // Save runs first, as the argument, and returns its own copy of the bytes before Open deletes
  // the elements they were made from.
  ASSERT_EQ(Open(Save()), kProjectReadComplete);
  auto* back = static_cast<LightElement*>(Element_FirstOfKind(kKindLight));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->glowSmoke, Element_NthOfKind(kKindSmoke, 1));
  EXPECT_EQ(back->fogSmoke, Element_NthOfKind(kKindSmoke, 2));
  ASSERT_NE(back->fogSmoke, nullptr);
  // The pointer checks only compare places; the name shows that the second place really holds the
  // smoke the fog was linked to.
  FWDynamicString name;
  Element_GetName(back->fogSmoke, name);
  EXPECT_STREQ(name.CString(), "Fog");
}

}  // namespace

namespace {

// One element of every kind the file keeps beside the basic ones (a group's
// map entry, morphs and constraints, an effector, an IK handle, a force, a
// smoke, a sound, a plug-in instance, the radiosity and Shockwave
// settings): each found again field by field, and the second save the same
// bytes.  The group's constraints aim at elements of lists written after
// the groups'.
using Bytes = std::vector<std::uint8_t>;

// These places are used to add a target; the checks after the open look the nodes up by kAimCode
// and kAutoBankCode instead. The places depend on the order in which ConstraintKinds_Register adds
// the kinds.
constexpr std::int32_t kAutoBank = 1, kAim = 2;  // the kinds' places in the registry

class ElementKindsProjectTest : public EffectKindsProjectTest {
 protected:
  void SetUp() override {
    EffectKindsProjectTest::SetUp();
    PlugInListChunks_Register();
    // Cleared before registering, so the kinds land at their expected places whatever an earlier
    // test left in the inventory.
    ConstraintInventoryClear();
    ConstraintKinds_Register();
    ConstraintInventory::Install(&ConstraintRegistryServices());
    // Replaces the rigging services for these tests; TearDown puts the fixture's own rigging_ back
    // before the base fixture goes down.
    Rigging::Install(&ConstraintRiggingServices());
  }
  void TearDown() override {
    // The elements go first, while the constraint kinds and services that their constraints rely
    // on are still installed.
    ElementList_DeleteAll();
    PlugInFreeAll();
    ConstraintInventoryClear();
    Rigging::Install(&rigging_);
    EffectKindsProjectTest::TearDown();
  }
  // Opens the bytes as the program does: the references resolved and the
  // plug-in instances bound to their owners.
  static int Open(const Bytes& bytes) {
    // Existing instances are freed before the elements they point to, and the count after the open
    // then covers only what was read.
    PlugInFreeAll();
    gRadiositySettings.lights.clear();
    gRadiositySettings.objects.clear();
    ShockWaveSettingsReset();
    const int result = EffectKindsProjectTest::Open(bytes);
    // After a read, element does not hold a usable pointer but a stored number. It is turned into
    // the element at that place among its kind, which works only once the elements exist, and it
    // must not be dereferenced before this line.
    for (PlugInInstance* p : PlugInList_TakeRead()) p->element = Element_NthOfKind(p->elementKind, StoredNumberOf(p->element));
    return result;
  }
  // A missing element gives "(none)", so a lost reference fails a name comparison instead of
  // crashing the test.
  static std::string Name(const Element* e) { return e ? std::string(Element_NameString(e).CString()) : "(none)"; }
};

TEST_F(ElementKindsProjectTest, OneOfEveryKindSavesOpensAndSavesToTheSameBytes) {
  auto* group = Make<GroupElement>(kKindGroup);
  Element_SetName(group, FWStr<63>("Face"));
  group->transformModes = 3u << 4;
  AddFolder(group, kConstraintTransformFolder);
  for (std::int32_t id : {1120, 1130, 1140}) WithValue(AddChannel(group, id), 0.0);
  GroupMapEntry* weights = NewGroupMapEntry(group);
  weights->entryKind = 1;
  weights->name.Set("Weights");
  weights->value = 6;
  weights->colour = 0x10203040;
  // Three bytes, an odd length, so a padding byte taken for data would show in the comparison.
  weights->data = {9, 8, 7};
  // The entry is reached only through the group from here on, and the check after the open finds
  // it by the same path.
  group->strengthMaps = weights;
  AddSmileMorph(group);

  auto* jaw = Make<EffectorElement>(kKindEffector);
  Element_ConvertSubtype(jaw, kEffectorSubtypeBone);
  Element_SetName(jaw, FWStr<63>("Jaw"));
  jaw->falloffShape = 2;
  // The binding ties the effector to the group, which are kept in different lists of the file.
  ASSERT_TRUE(EffectorAddSkinBinding(jaw, group));
  auto* chin = Make<EffectorElement>(kKindEffector);
  Element_ConvertSubtype(chin, kEffectorSubtypeCross);
  Element_SetName(chin, FWStr<63>("Chin"));
  auto* handle = Make<IKHandleElement>(kKindIKHandle);
  Element_SetName(handle, FWStr<63>("Reach"));
  IKHandleSetSolver(handle, 2);
  handle->optionWord = 3;
  // One row of three values. The array carries no length of its own, so savedPoseCount has to
  // agree with the number of rows allocated.
  handle->savedPose.reset(new double[1][3]{{0.1, -0.2, 0.3}});
  handle->savedPoseCount = 1;
  // Root and leaf are different effectors, so the check after the open also notices the two ends
  // being exchanged.
  handle->root = jaw;
  handle->leaf = chin;
  auto* force = Force_Record(Make<Element>(kKindForce));
  Element_SetName(force, FWStr<63>("Wind"));
  force->referenceMass = 9;
  force->serial = 4;
  SmokeElement* smoke = MakeChimney();
  MakeBell();
  // Two kinds of constraint on the group, each aiming at an element of a
  // list written after the groups'.
  ASSERT_EQ(ConstraintAddTargetOfKind(group, kAim, chin), kTargetAccepted);
  ASSERT_EQ(ConstraintAddTargetOfKind(group, kAutoBank, smoke), kTargetAccepted);
  // The data length is 4 and leaves out the terminator of the literal, which is why the check
  // compares it with memcmp and not as a string.
  PlugInInstance* plugIn = PlugInInstanceNew(kPlugInKindModel, Atlas::FS_Locator("/plug-ins/Bulge.so"), 2, nullptr,
                                             group, kPlugInCreatorModel, "BULG", 4);
  PlugInListInsertAfter(nullptr, plugIn);
  gRadiositySettings.lights = {{1, smoke, 0}};
  // The light names a smoke and the object a group, so the settings must keep the kind of an
  // element as well as its place.
  gRadiositySettings.objects = {{2, 0, 1, group, 0}};
  gRadiositySettings.resultName.Set("Job");
  gShockWaveSettings.creaseAngle = 0.5;
  gShockWaveSettings.patterns[1].Set("bones");

  const Bytes first = Save();
  {
    // Confirms that each list was written at all before anything is opened, so that a missing
    // element later can be told from one that was not saved.
    Strm_MemoryStream top;
    top.Write(first.data(), std::uint32_t(first.size()));
    std::vector<std::string> forms;
    for (const TopChunk& c : TopChunks(top)) forms.push_back(c.formType);
    for (const char* list : {"grpl", "afcl", "ikhl", "frcl", "smkl", "sndl", "pinl", "rado", "shwv"})
      EXPECT_NE(std::find(forms.begin(), forms.end(), list), forms.end()) << list;
  }
  ASSERT_EQ(Open(first), kProjectReadComplete);
  auto* g = static_cast<GroupElement*>(Element_FirstOfKind(kKindGroup));
  auto* e = static_cast<EffectorElement*>(Element_FirstOfKind(kKindEffector));
  // The second effector is Chin, the handle's leaf and the aim's target.
  Element* end = Element_NthOfKind(kKindEffector, 2);
  Element* s = Element_FirstOfKind(kKindSmoke);
  // The checks below capture these pointers and follow them, so the test stops here if one is
  // missing.
  ASSERT_NE(g, nullptr);
  ASSERT_NE(e, nullptr);
  ASSERT_NE(end, nullptr);
  ASSERT_NE(s, nullptr);

  // Each check is a function of its own, so a failed ASSERT ends only that kind and the loop goes
  // on to the rest. The lambdas refer to local variables and are run inside this test.
  const struct {
    const char* kind;
    std::function<void()> check;
  } kinds[] = {
      {"group map entry",
       [&] {
         auto* back = static_cast<GroupMapEntry*>(g->strengthMaps);
         ASSERT_NE(back, nullptr);
         EXPECT_EQ(back->entryKind, 1);
         EXPECT_STREQ(back->name.CString(), "Weights");
         EXPECT_EQ(back->value, 6);
         EXPECT_EQ(back->colour, 0x10203040u);
         EXPECT_EQ(back->data, (std::vector<std::uint8_t>{9, 8, 7}));
         // There was one entry, so a following one would mean it had been read twice.
         EXPECT_EQ(back->next, nullptr);
       }},
      {"morph",
       [&] {
         // The name, the weight of 0.5 and the target are those expected of AddSmileMorph.
         auto* back = static_cast<MorphSet*>(Element_GetDeformations(g));
         ASSERT_NE(back, nullptr);
         EXPECT_STREQ(back->name.CString(), "Smile");
         auto* r = static_cast<MorphRecord*>(back->records);
         ASSERT_NE(r, nullptr);
         EXPECT_EQ(r->weight, 0.5);
         ASSERT_NE(r->targets, nullptr);
         // The morph's target is the group that owns it, so the link must lead to the reopened
         // group.
         EXPECT_EQ(static_cast<MorphTarget*>(r->targets)->group, g);
       }},
      {"constraints",
       [&] {
         auto* head = static_cast<ConstraintNode*>(Element_GetLinkedObject(g));
         ConstraintNode* aim = ConstraintListFindKind(head, kAimCode, 0);
         ConstraintNode* bank = ConstraintListFindKind(head, kAutoBankCode, 0);
         ASSERT_NE(aim, nullptr);
         ASSERT_NE(bank, nullptr);
         ASSERT_EQ(aim->targets.size(), 1u);
         ASSERT_EQ(bank->targets.size(), 1u);
         // Compared by name, which shows that the constraint found the right element and not
         // merely one of the right kind.
         EXPECT_EQ(Name(aim->targets[0].element), "Chin");
         EXPECT_EQ(Name(bank->targets[0].element), "Chimney");
       }},
      {"effector",
       [&] {
         EXPECT_EQ(Name(e), "Jaw");
         EXPECT_EQ(e->falloffShape, 2);
         ASSERT_EQ(e->skinBindings.size(), 1u);
         EXPECT_EQ(e->skinBindings[0].bound, g);
       }},
      {"IK handle",
       [&] {
         auto* h = static_cast<IKHandleElement*>(Element_FirstOfKind(kKindIKHandle));
         ASSERT_NE(h, nullptr);
         EXPECT_EQ(Name(h), "Reach");
         EXPECT_EQ(h->solverKind, 2);
         EXPECT_EQ(h->optionWord, 3u);
         ASSERT_EQ(h->savedPoseCount, 1);
         EXPECT_EQ(h->savedPose[0][1], -0.2);
         EXPECT_EQ(h->root, e);
         EXPECT_EQ(h->leaf, end);
       }},
      {"force",
       [&] {
         auto* f = Force_Record(Element_FirstOfKind(kKindForce));
         ASSERT_NE(f, nullptr);
         EXPECT_EQ(Name(f), "Wind");
         EXPECT_EQ(f->referenceMass, 9.0f);
         EXPECT_EQ(f->serial, 4);
       }},
      {"smoke", [&] { ExpectChimney(s); }},
      {"sound", [&] { ExpectBell(Element_FirstOfKind(kKindSound)); }},
      {"plug-in instance",
       [&] {
         ASSERT_EQ(PlugInListCount(), 1);
         const PlugInInstance* p = PlugInFirstInstance();
         EXPECT_EQ(p->kind, kPlugInKindModel);
         EXPECT_EQ(p->creator, kPlugInCreatorModel);
         EXPECT_EQ(p->libraryIndex, 2);
         EXPECT_EQ(p->location.PathString(), "/plug-ins/Bulge.so");
         ASSERT_EQ(p->dataSize, 4);
         EXPECT_EQ(std::memcmp(p->data, "BULG", 4), 0);
         // Bound by the loop in Open; the reader alone leaves only the stored number here.
         EXPECT_EQ(p->element, g);
       }},
      {"radiosity settings",
       [&] {
         ASSERT_EQ(gRadiositySettings.lights.size(), 1u);
         EXPECT_EQ(gRadiositySettings.lights[0].element, s);
         ASSERT_EQ(gRadiositySettings.objects.size(), 1u);
         EXPECT_EQ(gRadiositySettings.objects[0].element, g);
         EXPECT_STREQ(gRadiositySettings.resultName.CString(), "Job");
       }},
      {"Shockwave settings",
       [&] {
         EXPECT_EQ(gShockWaveSettings.creaseAngle, 0.5);
         EXPECT_STREQ(gShockWaveSettings.patterns[1].CString(), "bones");
       }},
  };
  for (const auto& k : kinds) {
    // Adds the kind's name to the message of a failure inside its check.
    SCOPED_TRACE(k.kind);
    k.check();
  }
  // Taken after the checks, which only read, so it shows the project just as it was opened.
  const Bytes second = Save();
  EXPECT_EQ(FirstDifference(first, second), "");
}

}  // namespace
