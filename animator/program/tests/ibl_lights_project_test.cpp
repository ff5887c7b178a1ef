// The lights a preset brings in, under the program: one "IBL Lights"
// effector and its lights in the IBL light set, replaced as a whole by the
// next preset and undone a step at a time; and the set and the IBL state
// through a project's save, open and merge.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "rendered_scene_fixture.h"
#include "animator/channels/channel.h"
#include "animator/elements/effector_element.h"
#include "animator/files/project_forms.h"
#include "animator/files/project_operations.h"
#include "animator/materials/ibl/ibl_file.h"
#include "animator/materials/ibl/ibl_lights.h"
#include "animator/materials/ibl/ibl_project_state.h"
#include "animator/materials/maps/map_record_values.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/ibl_light_set.h"
#include "animator/scene/selection_set.h"
#include "animator/scene/transform_access.h"
#include "animator/scene/undo_ring.h"
#include "base/fourcc.h"
#include "base/fw_string.h"

namespace {

namespace fs = std::filesystem;

// The name is copied into the result, because the buffer it is read into ends with the function.
std::string NameOf(const Element* e) {
  FWDynamicString name;
  Element_GetName(e, name);
  return name.CString();
}

// Lists the scene's lights in registry order. The pointers are good only until lights are removed
// or an undo makes them anew, so tests call it again after each change.
std::vector<Element*> Lights() {
  std::vector<Element*> out;
  for (Element* e = Element_FirstOfKind(kKindLight); e; e = Element_NextOfKind(e)) out.push_back(e);
  return out;
}

// The bytes of the project file's 'env2' group, header included.
std::vector<char> Env2Group(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const std::string tag = "env2";
  // A group is laid out as four bytes of id, four of size and four of form type. The tag found
  // here is the type, so the group starts 8 bytes before it; with no tag, or fewer than 8 bytes
  // ahead of it, the result is empty.
  const auto at = std::search(bytes.begin(), bytes.end(), tag.begin(), tag.end());
  if (at == bytes.end() || at - bytes.begin() < 8) return {};
  const auto start = at - 8;
  // The size is big-endian and counts what follows the first 8 bytes, the type included: a group
  // with no content has size 4 and gives 12 bytes. Each byte goes through uint8_t so that values
  // from 0x80 up do not turn negative.
  const std::size_t size = std::size_t(std::uint8_t(start[4])) << 24 | std::size_t(std::uint8_t(start[5])) << 16 |
                           std::size_t(std::uint8_t(start[6])) << 8 | std::uint8_t(start[7]);
  return {start, start + std::ptrdiff_t(8 + size)};
}

// Gives each test a new project and a preset with a sun and one light. The light set, the
// selection sets and the IBL state are shared by the whole program and outlive a project, so
// TearDown has to put them back.
class IBLLightsProjectTest : public rendered_scene::RenderedSceneTest {
 protected:
  void SetUp() override {
    RenderedSceneTest::SetUp();
    Effectors_Install();
    Undo_CreateRing(8);
    // Copied before the project is made, so TearDown can hand the state on to later tests as it
    // was.
    keptState_ = IBLState();
    ASSERT_TRUE(NewProject(Atlas::FS_Locator(File().c_str()))) << LastAlert();
    preset_.DeclareSections();
    CINISection* sun = preset_.FindSection("Sun");
    sun->FindEntry("SUNcolor")->SetColor(255, 128, 0);
    sun->FindEntry("SUNmulti")->SetReal(2);
    sun->FindEntry("SUNu")->SetReal(0.25);
    sun->FindEntry("SUNv")->SetReal(0.3);
    // DeclareSections has already provided "Sun", but a numbered light has to be declared by its
    // index; 1 makes the section "Light1" that Options looks up.
    CINISection* key = preset_.DeclareLightSection(1);
    key->FindEntry("LIGHTname")->SetText("key");
    key->FindEntry("LIGHTu")->SetReal(0.75);
    key->FindEntry("LIGHTv")->SetReal(0.6);
    key->FindEntry("TW_ID")->SetInteger(12);
  }
  void TearDown() override {
    // The pointer to the set is cleared before the sets are freed, so it never points at freed
    // memory. The scene goes before the undo ring.
    SetIBLLightSet(nullptr);
    FreeScene();
    SelectionSet_FreeAll();
    Undo_DestroyRing();
    IBLState() = keptState_;
    Effectors_Uninstall();
    RenderedSceneTest::TearDown();
  }
  IBLLoadOptions Options() {
    IBLLoadOptions options;
    InitLightOptions(options);
    options.loadLights = true;
    // The order fixes the indices used in the tests: entry 0 is the sun and entry 1 is "key". The
    // sections still belong to preset_, and the light of each entry is filled in by
    // ApplyIBLLights.
    for (const char* section : {"Sun", "Light1"}) {
      IBLLightEntry entry;
      entry.section = preset_.FindSection(section);
      options.lightEntries.push_back(entry);
    }
    return options;
  }
  // The light step of a preset's load, in the load's undo step.
  static bool Apply(IBLLoadOptions& options) {
    const bool applied = ApplyIBLLights(options);
    // The step is closed whether the lights were applied or not, so one Undo_PerformStep takes
    // back one whole load, a failed one included.
    if (Undo_IsRecording()) Undo_EndStep();
    return applied;
  }
  fs::path File() const { return folder_ / "ibl.prj"; }

  CFileIBL preset_;
  IBLProjectState keptState_;
};

TEST_F(IBLLightsProjectTest, APresetsLightsComeUnderOneEffectorInTheSetWithTheirColourIntensityAndAim) {
  // A new project has lights of its own, so the tests count from this number and not from zero.
  const std::size_t before = Lights().size();
  IBLLoadOptions options = Options();
  ASSERT_TRUE(Apply(options)) << LastAlert();

  SelectionSet* set = IBLLightSet();
  ASSERT_NE(set, nullptr);
  Element* effector = options.lightsParent;
  ASSERT_NE(effector, nullptr);
  EXPECT_EQ(Atlas::ObjectNodeKind(effector), kKindEffector);
  EXPECT_EQ(NameOf(effector), "IBL Lights");
  // The set holds the effector as well as its lights: 1 + 2 = 3.
  EXPECT_EQ(SelectionSet_Count(set), 3);
  EXPECT_EQ(Lights().size(), before + 2);
  Element* sun = options.lightEntries[0].light;
  Element* key = options.lightEntries[1].light;
  ASSERT_NE(sun, nullptr);
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(NameOf(sun), "Sun");
  EXPECT_EQ(NameOf(key), "key");
  EXPECT_EQ(Element_GetParent(sun), effector);
  EXPECT_EQ(Element_GetParent(key), effector);
  std::uint8_t argb[4] = {};
  ASSERT_TRUE(MapOwnerChannelValue(sun, 2050, 0.0, ValueTypeColour, argb));
  // Alpha comes first and is full; the sun's 255, 128, 0 follows it.
  EXPECT_EQ(std::vector<int>(argb, argb + 4), (std::vector<int>{255, 255, 128, 0}));
  double intensity = 0;
  ASSERT_TRUE(MapOwnerChannelValue(sun, 2040, 0.0, ValueTypeDouble, &intensity));
  EXPECT_DOUBLE_EQ(intensity, 2);
  double u = 0, v = 0;
  // The light keeps an aim and not u and v, so the coordinates are worked out again from it and
  // compared with a small tolerance.
  LightToUV(key, &u, &v);
  EXPECT_NEAR(u, 0.75, 1e-6);
  EXPECT_NEAR(v, 0.6, 1e-6);
  // The answer is the entry inside options and not a copy, found by the TW_ID of 12 that SetUp
  // gave it. An id that no entry has gives null.
  EXPECT_EQ(FindLightEntryByID(options, 12), &options.lightEntries[1]);
  EXPECT_EQ(FindLightEntryByID(options, 13), nullptr);
}

TEST_F(IBLLightsProjectTest, ASecondPresetReusesTheEffectorAndReplacesTheLightsAndUndoTakesItBack) {
  const std::size_t before = Lights().size();
  IBLLoadOptions first = Options();
  ASSERT_TRUE(Apply(first));
  SelectionSet* set = IBLLightSet();
  Element* effector = first.lightsParent;
  const std::vector<Element*> firstLights = {first.lightEntries[0].light, first.lightEntries[1].light};

  IBLLoadOptions second = Options();
  ASSERT_TRUE(Apply(second));
  EXPECT_EQ(second.lightsParent, effector) << "the set's effector is reused";
  EXPECT_EQ(IBLLightSet(), set);
  EXPECT_EQ(SelectionSet_Count(set), 3) << "the effector and the two new lights";
  const std::vector<Element*> now = Lights();
  // If the first lights had stayed there would be before + 4.
  EXPECT_EQ(now.size(), before + 2) << "the first lights went";
  for (Element* l : {second.lightEntries[0].light, second.lightEntries[1].light})
    EXPECT_NE(std::find(now.begin(), now.end(), l), now.end());

  Undo_PerformStep();
  EXPECT_EQ(Lights().size(), before + 2) << "undo brings back the first preset's lights";
  Undo_PerformStep();
  EXPECT_EQ(Lights().size(), before) << "and then takes them away";
  // The effector was made in the first load's step, so undoing that step removes it together with
  // the lights.
  EXPECT_EQ(Element_FirstOfKind(kKindEffector), nullptr);
}

TEST_F(IBLLightsProjectTest, UndoOfAFailedOrWholeApplyBringsTheEarlierLightsBackIntoTheSet) {
  // Both passes must end alike: after one undo the first preset's lights are back, whether the
  // second load broke off or went through.
  for (const bool fails : {true, false}) {
    const std::size_t before = Lights().size();
    IBLLoadOptions first = Options();
    ASSERT_TRUE(Apply(first));
    SelectionSet* set = IBLLightSet();

    IBLLoadOptions next = Options();
    // Only the second entry loses its section; the sun before it is still complete. The load as a
    // whole must then answer false.
    if (fails) next.lightEntries[1].section = nullptr;  // a light the preset lost on the way
    EXPECT_EQ(Apply(next), !fails);

    Undo_PerformStep();
    const std::vector<Element*> now = Lights();
    ASSERT_EQ(now.size(), before + 2) << fails;
    EXPECT_EQ(IBLLightSet(), set) << fails;
    // The undone removal made the first lights anew: they are known by name.
    Element* parent = nullptr;
    std::vector<Element*> inSet;
    // Splits the set into its lights and the effector above them, which comes back through parent.
    CollectIBLLights(set, inSet, &parent);
    std::vector<std::string> names;
    for (Element* light : inSet) {
      EXPECT_NE(std::find(now.begin(), now.end(), light), now.end()) << fails << ": a light of the scene";
      names.push_back(NameOf(light));
    }
    // Sorted so that the order within the set does not matter; "Sun" comes first because capitals
    // sort before small letters.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Sun", "key"})) << fails;
    // The effector is reused and not removed by the second load, so unlike the lights it can be
    // compared by pointer.
    EXPECT_EQ(parent, first.lightsParent) << fails;

    Undo_PerformStep();
    EXPECT_EQ(Lights().size(), before) << fails;
    // The second pass has to start without a set, as the first did, and the pointer is cleared
    // before the sets are freed.
    SetIBLLightSet(nullptr);
    SelectionSet_FreeAll();
  }
}

TEST_F(IBLLightsProjectTest, LoadLightsOffLeavesThePresetLightsThere) {
  IBLLoadOptions first = Options();
  ASSERT_TRUE(Apply(first));
  const std::vector<Element*> lights = Lights();
  IBLLoadOptions off = Options();
  off.loadLights = false;
  // With loading switched off the step has nothing to do and counts as a success. The same lights
  // stay, pointer for pointer, and the entries get no light.
  EXPECT_TRUE(Apply(off));
  EXPECT_EQ(Lights(), lights);
  EXPECT_FALSE(off.lightsChanged);
  EXPECT_EQ(off.lightEntries[0].light, nullptr);
}

TEST_F(IBLLightsProjectTest, ALightAimedFromImageCoordinatesReadsThemBack) {
  Element* light = Element_FirstOfKind(kKindLight);
  ASSERT_NE(light, nullptr);
  // Tries 45 aims, with u from 0 to 8/9 and v from 1/6 to 5/6, so the edges v = 0, v = 1 and u = 1
  // are left out. The results start at -1, which no aim gives, so a call that wrote nothing would
  // fail.
  for (int i = 0; i < 9; ++i) {
    for (int j = 1; j <= 5; ++j) {
      const double u0 = i / 9.0, v0 = j / 6.0;
      AimLight(light, u0, v0);
      double u = -1, v = -1;
      LightToUV(light, &u, &v);
      EXPECT_NEAR(u, u0, 1e-6) << u0 << " " << v0;
      EXPECT_NEAR(v, v0, 1e-6) << u0 << " " << v0;
    }
  }
  // A target on the light's position has no direction to keep: it goes one
  // unit away.
  double position[3];
  Element_GetPosition(light, nullptr, position);
  // A light's rotation values hold the point it looks at. Writing the position there puts the
  // target on the light itself, at distance zero.
  Element_SetRotation(light, position, 7, 0);
  AimLight(light, 0.5, 0.5);
  double target[3];
  Element_GetRotation(light, nullptr, target);
  EXPECT_NEAR(std::hypot(target[0] - position[0], target[1] - position[1], target[2] - position[2]), 1.0, 1e-9);
  double u = -1, v = -1;
  LightToUV(light, &u, &v);
  EXPECT_NEAR(u, 0.5, 1e-6);
  EXPECT_NEAR(v, 0.5, 1e-6);
}

TEST_F(IBLLightsProjectTest, AReopenedProjectResolvesTheSetByItsPositionAndKeepsTheSameEnv2Bytes) {
  FWDynamicString alpha;
  alpha = "Alpha";
  // Placed in the list first, so the IBL set comes second. Positions count from 1, since 0 is what
  // a project without a set stores.
  SelectionSet_AddToList(nullptr, SelectionSet_Create(&alpha));
  IBLLoadOptions options = Options();
  ASSERT_TRUE(Apply(options));
  ASSERT_EQ(IBLLightSetPosition(), 2);
  // Four different bytes, so one that is lost or swapped on the way through the project would
  // show.
  IBLState().reserved = 0x0A0B0C0D;
  ASSERT_TRUE(SaveProject(FWStr<1>(""))) << LastAlert();
  const std::vector<char> saved = Env2Group(File());
  ASSERT_FALSE(saved.empty());

  // Everything the group describes is cleared from memory, so what is found after the open must
  // have been read from the project.
  SetIBLLightSet(nullptr);
  FreeScene();
  SelectionSet_FreeAll();
  IBLState().reserved = 0;
  ASSERT_TRUE(OpenProject()) << LastAlert();
  ASSERT_NE(IBLLightSet(), nullptr);
  EXPECT_EQ(IBLLightSet(), SelectionSet_AtIndex(2));
  FWDynamicString name;
  NamedEntry_GetName(IBLLightSet(), name);
  EXPECT_STREQ(name.CString(), "IBL Lights Set");
  EXPECT_EQ(IBLState().reserved, 0x0A0B0C0D);
  ASSERT_TRUE(SaveProject(FWStr<1>(""))) << LastAlert();
  // Saving again what was just read must give the same bytes, the set's position and the reserved
  // value included.
  EXPECT_EQ(Env2Group(File()), saved);
}

TEST_F(IBLLightsProjectTest, AProjectWithoutALightSetStoresPositionZeroAndOpensWithNone) {
  ASSERT_TRUE(SaveProject(FWStr<1>(""))) << LastAlert();
  const std::vector<char> group = Env2Group(File());
  // 12 bytes of header and form type, then two big-endian 32-bit numbers: the version at offset 12
  // and the position at 16.
  ASSERT_GE(group.size(), 20u);
  EXPECT_EQ(std::vector<char>(group.begin() + 12, group.begin() + 20), (std::vector<char>{0, 0, 0, 1, 0, 0, 0, 0}))
      << "version 1, position 0";
  SetIBLLightSet(SelectionSet_Create(nullptr));  // a stale pointer the open must not keep
  SelectionSet* stale = IBLLightSet();
  FreeScene();
  SelectionSet_FreeAll();
  ASSERT_TRUE(OpenProject()) << LastAlert();
  EXPECT_EQ(IBLLightSet(), nullptr);
  // It was never added to the list, so SelectionSet_FreeAll did not take it and the test frees it
  // here.
  SelectionSet_Free(stale);
}

TEST_F(IBLLightsProjectTest, MergingAProjectKeepsTheScenesLightSet) {
  FWDynamicString name;
  name = "Other";
  SelectionSet_AddToList(nullptr, SelectionSet_Create(&name));
  IBLLoadOptions options = Options();
  ASSERT_TRUE(Apply(options));
  ASSERT_TRUE(SaveProject(FWStr<1>(""))) << LastAlert();  // its own set at position 2
  const fs::path other = folder_ / "other.prj";
  // The merge reads a copy, so the project that is open and the one merged in are different files.
  fs::copy_file(File(), other);

  SelectionSet* own = IBLLightSet();
  ASSERT_TRUE(MergeProjectFromFile(Atlas::FS_Locator(other.c_str()), nullptr)) << LastAlert();
  EXPECT_EQ(IBLLightSet(), own);
  // Two sets of the scene's own, "Other" and the IBL set, and the same two again from the merged
  // project.
  EXPECT_EQ(SelectionSet_ListCount(), 4);
}

TEST_F(IBLLightsProjectTest, AProjectWhoseEnv2IsEmptyKeepsTheStateInMemory) {
  // Earlier versions wrote the group empty.
  ProjectForms_Register(Atlas::MakeFourCC("env2"), nullptr, *ProjectForms_Reader(Atlas::MakeFourCC("env2")));
  // With no writer registered for 'env2' the save puts out the bare group, 8 bytes of header and 4
  // of type, which is the 12 checked below. The usual registration is restored straight after it.
  ASSERT_TRUE(SaveProject(FWStr<1>(""))) << LastAlert();
  IBLProjectState_Register();
  ASSERT_EQ(Env2Group(File()).size(), 12u);
  // Set after the save, so neither the 7 nor the author below can come from the project; they
  // survive only if the open leaves the state alone.
  IBLState().reserved = 7;
  // The remembered header is shared by the whole program, so it is copied here and put back at the
  // end.
  CFileIBL keptHeader = RememberedIBLHeader();
  RememberedIBLHeader().FindEntry("Header", "Author")->SetText("Ada");
  FreeScene();
  SelectionSet_FreeAll();
  ASSERT_TRUE(OpenProject()) << LastAlert();
  EXPECT_EQ(IBLState().reserved, 7);
  EXPECT_EQ(RememberedIBLHeader().FindEntry("Header", "Author")->Text(), "Ada");
  RememberedIBLHeader() = keptHeader;
}

TEST(IBLSunNamesTest, TheFirstSunMustStartTheNameOrAWord) {
  for (const char* name : {"Sun", "key_sun", "My SUN", "Sunset"}) EXPECT_TRUE(IsSunLightName(name)) << name;
  // Only the first "sun" in the name is judged: in "Tsun sun" it follows a T, and the later word
  // does not rescue it. An underscore or a space before it starts a word, and letters after it do
  // no harm, as "key_sun" and "Sunset" show.
  for (const char* name : {"Tsunami", "Tsun sun", "", "Moon"}) EXPECT_FALSE(IsSunLightName(name)) << name;
}

}  // namespace
