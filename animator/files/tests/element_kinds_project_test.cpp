// A whole project holding one element of every kind the file keeps beside
// the basic ones (a group's map entry, morphs and constraints, an effector,
// an IK handle, a force, a smoke, a sound, a plug-in instance, the
// radiosity and Shockwave settings): saved, opened and saved again to the
// same bytes, and each element found again field by field.  The group's
// constraints aim at elements whose lists are written after the group's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "animator/display/drawing/region.h"
#include "animator/elements/records/effector_links.h"
#include "animator/elements/records/element_kind_records.h"
#include "animator/files/plugin_list_chunks.h"
#include "animator/files/project_reader.h"
#include "animator/files/project_references.h"
#include "animator/files/project_writer.h"
#include "animator/files/radiosity_settings.h"
#include "animator/files/shockwave_settings.h"
#include "animator/files/tests/element_record_fixture.h"
#include "animator/files/tests/project_test_support.h"
#include "animator/plugin_host/plugin_instance.h"
#include "animator/rigging/constraint_kinds.h"
#include "animator/rigging/constraint_node_lists.h"
#include "animator/rigging/constraint_nodes.h"
#include "animator/rigging/force_element.h"
#include "animator/rigging/ik_handle_element.h"
#include "animator/rigging/ik_handle_record.h"
#include "animator/scene/deformation_records.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/group_element.h"
#include "animator/scene/group_map_entry.h"
#include "animator/scene/sound_element_record.h"
#include "base/files/strm_memory_stream.h"

using Atlas::Strm_MemoryStream;
using namespace project_test;
using element_records_test::ElementRecordTest;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Targets are added by these places, while the opened constraints are looked up by the kinds'
// codes.
constexpr std::int32_t kAutoBank = 1, kAim = 2;  // the kinds' places in the registry

class ElementKindsProjectTest : public ElementRecordTest {
 protected:
  void SetUp() override {
    ElementRecordTest::SetUp();
    StartProjectFiles();
    PlugInListChunks_Register();
    Project_State().version = 4500;
    // Places in the registry follow from what is in it, so it is emptied before the kinds are
    // registered; kinds left from before could shift the two places used here.
    ConstraintInventoryClear();
    ConstraintKinds_Register();
    ConstraintInventory::Install(&ConstraintRegistryServices());
    Rigging::Install(&ConstraintRiggingServices());
  }
  void TearDown() override {
    // The elements go first, while the constraint kinds and rigging services are still installed,
    // because the group still carries its constraints.
    ElementList_DeleteAll();
    PlugInFreeAll();
    ConstraintInventoryClear();
    // Puts the fixture's own rigging services back before the base class takes the scene down.
    Rigging::Install(&rigging_);
    gRadiositySettings.lights.clear();
    gRadiositySettings.objects.clear();
    gRadiositySettings.resultName.Set("");
    ShockWaveSettingsReset();
    StopProjectFiles();
    ElementRecordTest::TearDown();
  }
  // EXPECT is used because ASSERT leaves with a bare return, which a function that returns a value
  // cannot have.
  static Bytes Save() {
    Strm_MemoryStream s;
    EXPECT_TRUE(WriteProject(s, FWStr<15>("Scene.prj"), FWStr<15>("")));
    return Bytes(s.Data(), s.Data() + s.Size());
  }
  // Opens the bytes as the program does: the references resolved and the
  // plug-in instances bound to their owners.
  static int Open(const Bytes& bytes) {
    // Elements, plug-in instances and both groups of settings are emptied first, so whatever the
    // checks find afterwards was read from the bytes.
    ElementList_DeleteAll();
    PlugInFreeAll();
    gRadiositySettings.lights.clear();
    gRadiositySettings.objects.clear();
    ShockWaveSettingsReset();
    Strm_MemoryStream s;
    s.Write(bytes.data(), std::uint32_t(bytes.size()));
    s.SetPosition(0);
    const int result = ReadProjectStream(s, FWStr<15>("Scene.prj"), false, nullptr);
    ResolveProjectReferences();
    // Until this loop an instance's element field does not point at an element but carries the
    // stored number of its owner. The number is unpacked and looked up among the elements of the
    // owner's kind, so the elements have to be read by then, and the field must not be followed
    // before.
    for (PlugInInstance* p : PlugInList_TakeRead()) p->element = Element_NthOfKind(p->elementKind, StoredNumberOf(p->element));
    return result;
  }
  // The first top-level chunk where two saves part.
  static std::string FirstDifference(const Bytes& a, const Bytes& b) {
    // Only the length the two saves share is compared here; if one is merely longer than the
    // other, the last line reports "the sizes". Equal saves give an empty string.
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
      if (a[i] != b[i]) {
        Strm_MemoryStream top;
        top.Write(a.data(), std::uint32_t(a.size()));
        std::string where;
        // The chunks come in file order, so the last one that starts at or before the byte is the
        // one it lies in. With chunks at 0, 100 and 300, byte 150 is placed in the second.
        for (const TopChunk& c : TopChunks(top))
          if (c.position <= i) where = c.id + " " + c.formType;
        return "byte " + std::to_string(i) + " in " + where;
      }
    return a.size() == b.size() ? "" : "the sizes";
  }
  // A null element gets a name of its own, so a link that was not resolved fails the comparison
  // instead of stopping the test run.
  static std::string Name(const Element* e) { return e ? std::string(Element_NameString(e).CString()) : "(none)"; }
  FeedbackScope ui_;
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
  // An odd number of bytes, so what follows the data in the file is also read from the right
  // place.
  weights->data = {9, 8, 7};
  group->strengthMaps = weights;
  Deformation* smile = Deformation_New();
  smile->name = FWStr<63>("Smile");
  MorphRecord* record = MorphRecord_New();
  record->weight = 0.5;
  MorphTarget* target = MorphTarget_New();
  // The target is the very group that the morph hangs on, so the stored reference leads back to
  // its owner. Pointer and id are both set and must name the same element.
  target->element = group;
  target->elementId = group->id;
  record->targets = target;
  smile->morphs = record;
  // The chain is joined from the inside out, target to record to deformation, and given to the
  // group when complete.
  Element_SetDeformations(group, smile);

  auto* jaw = Make<EffectorElement>(kKindEffector);
  Element_SetName(jaw, FWStr<63>("Jaw"));
  jaw->falloffShape = 2;
  ASSERT_TRUE(EffectorAddSkinBinding(jaw, group));
  auto* chin = Make<EffectorElement>(kKindEffector);
  Element_SetName(chin, FWStr<63>("Chin"));
  auto* handle = Make<IKHandleElement>(kKindIKHandle);
  Element_SetName(handle, FWStr<63>("Reach"));
  IKHandleSetSolver(handle, 2);
  handle->optionWord = 3;
  // One row of three doubles. The array does not know its length, so the count set next must match
  // the rows allocated here.
  handle->savedPose.reset(new double[1][3]{{0.1, -0.2, 0.3}});
  handle->savedPoseCount = 1;
  // The handle links two effectors by place, the first and the second made. After opening they are
  // compared with the first and second effector of the new scene.
  handle->root = jaw;
  handle->leaf = chin;
  auto* force = Force_Record(Make<Element>(kKindForce));
  Element_SetName(force, FWStr<63>("Wind"));
  force->referenceMass = 9;
  force->serial = 4;
  auto* smoke = Make<SmokeElement>(kKindSmoke);
  Element_SetName(smoke, FWStr<63>("Chimney"));
  smoke->dspf = 4;
  smoke->point[0] = 1.5;
  // The box runs from -1 to 2, 3 and 4, so its sizes are 3, 4 and 5. The check after opening reads
  // the middle one, 3 - (-1) = 4.
  RegionSetBox(&smoke->kindData.boxRegion, -1, -1, -1, 2, 3, 4);
  auto* sound = Make<SoundElement>(kKindSound);
  Element_SetName(sound, FWStr<63>("Bell"));
  sound->startTime = 1.25;
  sound->volm = 9000;
  sound->cues = {{1, {0.5, 1}, FWStr<255>("Ding")}};
  // Two kinds of constraint on the group, each aiming at an element of a
  // list written after the groups'.
  ASSERT_EQ(ConstraintAddTargetOfKind(group, kAim, chin), kTargetAccepted);
  ASSERT_EQ(ConstraintAddTargetOfKind(group, kAutoBank, smoke), kTargetAccepted);
  // The instance's data is the four letters without the closing zero, so the size is given as 4
  // and the check compares bytes, not strings.
  PlugInInstance* plugIn = PlugInInstanceNew(kPlugInKindModel, Atlas::FS_Locator("/plug-ins/Bulge.so"), 2, nullptr,
                                             group, kPlugInCreatorModel, "BULG", 4);
  PlugInListInsertAfter(nullptr, plugIn);
  // The entries refer to elements of two different kinds, the smoke here and the group in the next
  // line, so their numbers must each be looked up in the right list.
  gRadiositySettings.lights = {{1, smoke, 0}};
  gRadiositySettings.objects = {{2, 0, 1, group, 0}};
  gRadiositySettings.resultName.Set("Job");
  gShockWaveSettings.creaseAngle = 0.5;
  // The second pattern is set and not the first, so a string that came back in the wrong slot
  // would show.
  gShockWaveSettings.patterns[1].Set("bones");

  const Bytes first = Save();
  {
    Strm_MemoryStream top;
    top.Write(first.data(), std::uint32_t(first.size()));
    std::vector<std::string> forms;
    for (const TopChunk& c : TopChunks(top)) forms.push_back(c.formType);
    // Checked before the project is opened: a list that was not written is named here directly,
    // instead of appearing later as an element that was not found.
    for (const char* list : {"grpl", "afcl", "ikhl", "frcl", "smkl", "sndl", "pinl", "rado", "shwv"})
      EXPECT_NE(std::find(forms.begin(), forms.end(), list), forms.end()) << list;
  }
  // Everything below follows pointers into the opened scene, so the test stops here if the read
  // did not complete.
  ASSERT_EQ(Open(first), kProjectReadComplete);
  // These four are fetched once and shared by the checks, whose lambdas capture them by reference.
  // They are tested for null up front because several checks compare other elements' links with
  // them.
  auto* g = static_cast<GroupElement*>(Element_FirstOfKind(kKindGroup));
  auto* e = static_cast<EffectorElement*>(Element_FirstOfKind(kKindEffector));
  Element* end = Element_NthOfKind(kKindEffector, 2);
  Element* s = Element_FirstOfKind(kKindSmoke);
  ASSERT_NE(g, nullptr);
  ASSERT_NE(e, nullptr);
  ASSERT_NE(end, nullptr);
  ASSERT_NE(s, nullptr);

  // Each kind has a check of its own in a lambda, because a failed ASSERT returns only from the
  // function it stands in. If one kind is not found, its check ends there and the loop goes on to
  // the next, with the kind's name in the trace.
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
         // With no next entry, the one map was read once and no empty one was added after it.
         EXPECT_EQ(back->next, nullptr);
       }},
      {"morph",
       [&] {
         auto* back = static_cast<Deformation*>(Element_GetDeformations(g));
         ASSERT_NE(back, nullptr);
         EXPECT_STREQ(back->name.CString(), "Smile");
         auto* r = static_cast<MorphRecord*>(back->morphs);
         ASSERT_NE(r, nullptr);
         EXPECT_EQ(r->weight, 0.5);
         ASSERT_NE(r->targets, nullptr);
         // The pointer must be the newly read group; the address held before the save belonged to
         // an element since deleted.
         EXPECT_EQ(static_cast<MorphTarget*>(r->targets)->element, g);
       }},
      {"constraints",
       [&] {
         // The group's linked object is the head of its constraint list. Looking the nodes up by
         // code makes the check independent of their order in that list.
         auto* head = static_cast<ConstraintNode*>(Element_GetLinkedObject(g));
         ConstraintNode* aim = ConstraintListFindKind(head, kAimCode, 0);
         ConstraintNode* bank = ConstraintListFindKind(head, kAutoBankCode, 0);
         ASSERT_NE(aim, nullptr);
         ASSERT_NE(bank, nullptr);
         ASSERT_EQ(aim->targets.size(), 1u);
         ASSERT_EQ(bank->targets.size(), 1u);
         // The targets stand in lists that come after the group's, so they did not exist yet when
         // the constraint was read. The right name shows that the link was completed later.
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
         // Root and leaf are both effectors, so comparing them with two different elements also
         // shows whether they were swapped.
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
      {"smoke",
       [&] {
         auto* back = static_cast<SmokeElement*>(s);
         EXPECT_EQ(Name(back), "Chimney");
         EXPECT_EQ(back->dspf, 4);
         EXPECT_EQ(back->point[0], 1.5);
         EXPECT_EQ(back->sizes[1], 4);
       }},
      {"sound",
       [&] {
         auto* back = static_cast<SoundElement*>(Element_FirstOfKind(kKindSound));
         ASSERT_NE(back, nullptr);
         EXPECT_EQ(Name(back), "Bell");
         EXPECT_EQ(back->startTime, 1.25);
         EXPECT_EQ(back->volm, 9000);
         ASSERT_EQ(back->cues.size(), 1u);
         EXPECT_STREQ(back->cues[0].name.CString(), "Ding");
       }},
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
         // This link comes from the loop at the end of Open, not from resolving the project's
         // references.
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
    SCOPED_TRACE(k.kind);
    k.check();
  }
  // The second save is made from the opened scene after all the checks. Comparing the description
  // of the first difference with an empty string makes a failure name the chunk where the saves
  // part.
  const Bytes second = Save();
  EXPECT_EQ(FirstDifference(first, second), "");
}

}  // namespace
