// Elements copied to the clipboard and pasted back: the copies' element
// records equal the originals' but for their ids, in one undo step; the
// clipboard's bytes are outside input, and damaged or foreign ones paste
// nothing, say so and leave the scene and the undo steps as they were.
#include "animator/shell/element_clipboard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/project_time.h"
#include "animator/channels/curves/timing.h"
#include "animator/files/element_transfers.h"
#include "animator/files/fields/field_transfer.h"
#include "animator/files/project_state.h"
#include "animator/files/scratch_file.h"
#include "animator/elements/records/light_record.h"
#include "animator/files/tests/element_record_fixture.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_removal.h"
#include "animator/scene/group_element.h"
#include "animator/scene/hierarchy.h"
#include "animator/scene/model_file_element.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/hierarchy.h"
#include "animator/scene/scene_evaluation.h"
#include "animator/scene/scene_evaluation_services.h"
#include "animator/scene/scene_evaluation_slot.h"
#include "animator/scene/selection.h"
#include "animator/scene/undo_ring.h"
#include "animator/scene/transform_access.h"
#include "animator/channels/tests/channel_test_support.h"
#include "animator/shell/edit_commands.h"
#include "animator/shell/layout_edit_services.h"
#include "animator/shell/tests/shell_test_support.h"
#include "base/files/fs_folders.h"
#include "base/files/strm_memory_stream.h"
#include "framework/clipboard.h"
#include "framework/program_clipboard.h"
#include "framework/system_clipboard.h"

namespace {

using element_records_test::BytesOf;

std::vector<std::uint8_t> RecordOf(Element* e) {
  return BytesOf([&](Atlas::Strm_Stream& s) { TransferElementRecord(s, e, kTransferWrite); });
}

std::vector<Element*> Scene() {
  std::vector<Element*> out;
  for (Element* e = Element_ListHead(); e; e = Element_Next(e)) out.push_back(e);
  return out;
}

std::string Text(std::int16_t item) {
  FWDynamicString text;
  text.SetFromStringList(25211, item);
  return text.CString();
}

// Puts bytes on the clipboard as a copy of this program would.
void Offer(const std::vector<std::uint8_t>& bytes) {
  PutClipboardData(kElementsClipType, bytes.data(), std::uint32_t(bytes.size()));
  FWGetSystemClipboard().Publish({{kElementsClipTarget, bytes}});
}

class ElementClipboardTest : public element_records_test::ElementRecordTest {
 protected:
  void SetUp() override {
    ElementRecordTest::SetUp();
    Atlas::FS_RegisterFolder(1004, Atlas::FS_Locator(folder_.c_str()));
    UserFeedback::Install(&alerts_);
    Project_State().open = true;
    Selection_Reset();
    ClearClipboard();
    FWGetSystemClipboard().Publish({});
  }
  void TearDown() override {
    Selection_Reset();
    ClearClipboard();
    FWGetSystemClipboard().Publish({});
    Project_State().open = false;
    UserFeedback::Install(nullptr);
    ElementRecordTest::TearDown();
  }
  // A light with an effector below it, and a material: each with a name,
  // a label and an option word of its own.
  void MakeBranches() {
    light_ = Add(kKindLight);
    effector_ = Add(kKindEffector);
    Atlas::ObjectNodeSetParent(effector_, light_);
    material_ = Add(kKindMaterial);
    int seed = 1;
    for (Element* e : {light_, effector_, material_}) {
      Element_SetName(e, FWStr<31>(("element " + std::to_string(seed)).c_str()));
      e->label = seed++;
    }
    light_->optionWord = 0x41;
    Element_RenumberHierarchy();
  }
  // Pastes bytes that must not paste: nothing changes and the alert says so.
  void ExpectRefused(const std::vector<std::uint8_t>& bytes, const std::string& why) {
    const std::vector<Element*> before = Scene();
    const bool undoBefore = Undo_IsAvailable();
    const std::size_t alertsBefore = alerts_.alerts.size();
    Offer(bytes);
    EXPECT_TRUE(ElementClipboard_Paste().empty()) << why;
    EXPECT_EQ(Scene(), before) << why;
    EXPECT_EQ(Undo_IsAvailable(), undoBefore) << why;
    EXPECT_EQ(alerts_.alerts.size(), alertsBefore + 1) << why;
  }
  std::vector<std::uint8_t> CopiedBytes() {
    ClipboardSnapshot snapshot = ClipboardData(kElementsClipType);
    return std::vector<std::uint8_t>(snapshot.bytes.get(), snapshot.bytes.get() + snapshot.length);
  }

  // A model file of the object file `leaf` and a group of it (its first)
  // holding a mesh of three vertices, the mesh's source the model file.
  Element* ModelWithGroup(const char* leaf, Element** group, std::int32_t index = 1, Element* model = nullptr) {
    if (!model) {
      model = Add(kKindModelFile);
      const Atlas::FS_Locator file((folder_ + "/" + leaf).c_str());
      ModelFile_SetFileSpec(model, &file);
    }
    *group = Add(kKindGroup);
    Element_AssignLinkValues(*group, &model, nullptr, &index, nullptr);
    auto* mesh = new GroupDisplayMesh;
    Atlas::ObjectNodeNewID(mesh);
    mesh->vertices = VertexList_New(12, 3);
    for (std::int32_t i = 0; i < 3; ++i) {
      const double v[4] = {double(i), double(index), 7, 0};
      mesh->vertices->Set(i, v);
    }
    MeshSourceSetOwner(&mesh->source, model, 5);
    MeshListAdd(nullptr, mesh);
    Group_SetModel(*group, mesh);
    Element_RenumberHierarchy();
    return model;
  }
  static bool InScene(const Element* e) {
    const std::vector<Element*> scene = Scene();
    return std::find(scene.begin(), scene.end(), e) != scene.end();
  }
  // The group's mesh holds the three vertices ModelWithGroup gave it.
  static void ExpectMeshOf(Element* group, Element* model, std::int32_t index) {
    GroupDisplayMesh* mesh = Group_GetModel(group);
    ASSERT_NE(mesh, nullptr) << "the group has its geometry";
    EXPECT_EQ(mesh->source.modelFile, model);
    ASSERT_TRUE(mesh->vertices);
    ASSERT_EQ(mesh->vertices->Count(), 3);
    EXPECT_TRUE(mesh->heldParts & kMeshHoldsVertices) << "drawn as it is, not loaded again";
    double v[4];
    mesh->vertices->Get(2, v);
    EXPECT_EQ(v[0], 2);
    EXPECT_EQ(v[1], index);
  }

  shell_test::RecordingAlerts alerts_;
  Element* light_ = nullptr;
  Element* effector_ = nullptr;
  Element* material_ = nullptr;
};

TEST_F(ElementClipboardTest, PastedElementsHaveTheCopiedRecordsButTheirOwnIdsInOneUndoStep) {
  MakeBranches();
  Selection_Add(light_);
  Selection_Add(effector_);  // comes with the light, copied once
  Selection_Add(material_);
  ASSERT_TRUE(ElementClipboard_CanCopy());
  ASSERT_TRUE(ElementClipboard_Copy()) << (alerts_.alerts.empty() ? "" : alerts_.alerts.back().second);
  EXPECT_TRUE(ElementClipboard_CanPaste());
  // The copies come in scene order, parents before children.
  std::vector<Element*> originals;
  for (Element* e : Scene())
    if (e == light_ || e == effector_ || e == material_) originals.push_back(e);
  const std::size_t before = Scene().size();

  const std::vector<Element*> pasted = ElementClipboard_Paste();
  ASSERT_EQ(pasted.size(), 3u) << (alerts_.alerts.empty() ? "" : alerts_.alerts.back().second);
  EXPECT_EQ(Scene().size(), before + 3);
  // The copies are brought to the current time; the originals, as the
  // program's evaluation would have, are too before they are compared.
  ChannelTiming timing;
  ChannelTiming_Init(&timing, 3, 0, Time_TimeToFrame(gProjectTime.currentTime), gProjectTime.currentTime,
                     Time_FrameDuration());
  timing.flagA = 1;
  for (Element* e : originals) Element_EvaluateAtTime(e, &timing);
  for (std::size_t i = 0; i < pasted.size(); ++i) {
    EXPECT_EQ(Atlas::ObjectNodeKind(pasted[i]), Atlas::ObjectNodeKind(originals[i]));
    EXPECT_EQ(RecordOf(pasted[i]), RecordOf(originals[i])) << "element " << i;
    EXPECT_NE(pasted[i]->id, originals[i]->id);
    EXPECT_TRUE(Element_IsSelected(pasted[i]));
    EXPECT_FALSE(Element_IsSelected(originals[i])) << "the pasted elements alone are selected";
  }
  const auto copyOf = [&](Element* original) {
    return pasted[std::size_t(std::find(originals.begin(), originals.end(), original) - originals.begin())];
  };
  EXPECT_EQ(Atlas::ObjectNodeParent(copyOf(effector_)), copyOf(light_)) << "the effector's copy below the light's copy";
  EXPECT_EQ(Atlas::ObjectNodeParent(copyOf(light_)), nullptr);
  EXPECT_TRUE(alerts_.alerts.empty());

  ASSERT_TRUE(Undo_IsAvailable());
  Undo_PerformStep();
  EXPECT_EQ(Scene().size(), before) << "one step takes every pasted element out";
  const std::vector<Element*> after = Scene();
  for (Element* e : originals) EXPECT_NE(std::find(after.begin(), after.end(), e), after.end());

  // The clipboard still holds them: a second paste makes new ones again.
  EXPECT_EQ(ElementClipboard_Paste().size(), 3u);
}

TEST_F(ElementClipboardTest, DamagedOrForeignBytesPasteNothingAndSaySo) {
  MakeBranches();
  Selection_Add(light_);
  Selection_Add(material_);
  ASSERT_TRUE(ElementClipboard_Copy());
  const std::vector<std::uint8_t> good = CopiedBytes();
  ASSERT_GT(good.size(), 24u);
  // A paste that worked: the undo step that the refused ones must leave last.
  const std::size_t sceneBefore = Scene().size();
  ASSERT_EQ(ElementClipboard_Paste().size(), 3u);
  const int alive = element_records_test::TypedRoutines<LightElement>::alive +
                    element_records_test::TypedRoutines<EffectorElement>::alive +
                    element_records_test::TypedRoutines<MaterialElement>::alive;

  // An empty payload holds no elements; every other shorter prefix of a
  // good one is damaged.
  ExpectRefused({}, "no bytes");
  ASSERT_EQ(alerts_.alerts.size(), 1u);
  EXPECT_EQ(alerts_.alerts.back().second, Text(2));
  alerts_.alerts.clear();
  for (std::size_t n = 1; n < good.size(); n += (n < 64 ? 1 : 7))
    ExpectRefused(std::vector<std::uint8_t>(good.begin(), good.begin() + std::ptrdiff_t(n)),
                  "cut to " + std::to_string(n) + " bytes");

  const auto patched = [&](std::size_t at, std::uint32_t value) {
    std::vector<std::uint8_t> bytes = good;
    std::memcpy(bytes.data() + at, &value, 4);  // the payload's own byte order
    return bytes;
  };
  ExpectRefused(patched(0, Atlas::MakeFourCC("TWSP")), "another type");
  ExpectRefused(patched(4, 1), "the version before model files were carried");
  ExpectRefused(patched(8, 0x7FFFFFFF), "a count far past the bytes");
  ExpectRefused(patched(8, 0x80000000u), "a negative count");
  ExpectRefused(patched(8, 4), "a count past the elements there");
  ExpectRefused(patched(22, 0), "the first element's parent after it");
  ExpectRefused(patched(26, 0), "the first element following itself as its model file");
  std::vector<std::uint8_t> trailing = good;
  trailing.push_back(0);
  ExpectRefused(trailing, "a byte after the last element");
  std::vector<std::uint8_t> world = good;
  const std::uint16_t worldKind = kKindWorld;
  std::memcpy(world.data() + 20, &worldKind, 2);
  ExpectRefused(world, "a kind a copy never holds");

  for (const auto& [kind, text] : alerts_.alerts) EXPECT_EQ(text, Text(3));
  EXPECT_EQ(element_records_test::TypedRoutines<LightElement>::alive +
                element_records_test::TypedRoutines<EffectorElement>::alive +
                element_records_test::TypedRoutines<MaterialElement>::alive,
            alive)
      << "what a refused paste made is freed";
  Undo_PerformStep();
  EXPECT_EQ(Scene().size(), sceneBefore) << "the last undo step is still the paste that worked";
}

// Keys and frame samples come from the clipboard as they come from a file: a
// key time or value, or a sample, of no finite number is refused, the scene
// and the undo steps untouched; the same payload with finite numbers there
// pastes them.
TEST_F(ElementClipboardTest, KeysAndSamplesOfNoFiniteNumberAreRefusedAndFiniteOnesPaste) {
  MakeBranches();
  constexpr std::int32_t kChannelId = 9310;
  constexpr double kTime = 0.71875, kValue = 13.8125, kSample = 42.4375;
  Channel* channel = channel_test::AppendChannel(light_, ChannelScalar, kChannelId);
  ASSERT_NE(channel, nullptr);
  ScalarValue* part = Channel_ScalarPart(channel);
  ASSERT_TRUE(ScalarValue_InsertKey(part, 0, 1, true));
  ASSERT_TRUE(ScalarValue_InsertKey(part, kTime, kValue, true));
  ASSERT_TRUE(ScalarValue_InsertKey(part, 2, 3, true));
  Curve_FrameTableAdd(&part->valueCurve, FrameEntry{0, 16, kSample});
  Selection_Add(light_);
  ASSERT_TRUE(ElementClipboard_Copy());
  const std::vector<std::uint8_t> good = CopiedBytes();
  // Each number stands once in the payload: the middle key's time and value
  // and the sample, in the payload's own byte order.
  const auto placeOf = [&](double v) {
    std::vector<std::size_t> at;
    for (std::size_t i = 0; i + 8 <= good.size(); ++i)
      if (std::memcmp(good.data() + i, &v, 8) == 0) at.push_back(i);
    return at;
  };
  const auto patched = [&](double was, double now) {
    std::vector<std::uint8_t> bytes = good;
    std::memcpy(bytes.data() + placeOf(was).at(0), &now, 8);
    return bytes;
  };
  for (double v : {kTime, kValue, kSample}) ASSERT_EQ(placeOf(v).size(), 1u) << v;

  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  const struct {
    double was, now;
    const char* what;
  } refused[] = {{kTime, nan, "a key time of no number"},   {kTime, inf, "an infinite key time"},
                 {kValue, nan, "a key value of no number"}, {kValue, -inf, "an infinite key value"},
                 {kSample, nan, "a sample of no number"},   {kSample, inf, "an infinite sample"}};
  const int alive = element_records_test::TypedRoutines<LightElement>::alive;
  for (const auto& c : refused) {
    ExpectRefused(patched(c.was, c.now), c.what);
    EXPECT_EQ(alerts_.alerts.empty() ? "" : alerts_.alerts.back().second, Text(7)) << c.what;
  }
  EXPECT_EQ(element_records_test::TypedRoutines<LightElement>::alive, alive) << "what a refused paste made is freed";

  const auto pastedCurve = [&](const std::vector<std::uint8_t>& bytes) -> const CurveBlock* {
    Offer(bytes);
    const std::vector<Element*> pasted = ElementClipboard_Paste();
    if (pasted.size() != 2u) return nullptr;
    Channel* copy = Channel_FindById(Element_GetChannels(pasted[0]), kChannelId);
    return copy ? &Channel_ScalarPart(copy)->valueCurve : nullptr;
  };
  // The keys of a curve as (time, value) pairs.
  const auto keysOf = [](const CurveBlock* curve) {
    std::vector<std::pair<double, double>> keys;
    for (const CurveKey* k = curve ? curve->firstKey : nullptr; k; k = NextKey(k)) keys.emplace_back(k->time, k->value);
    return keys;
  };
  const auto has = [](const std::vector<std::pair<double, double>>& keys, std::pair<double, double> key) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
  };
  const std::size_t alertsBefore = alerts_.alerts.size();
  const CurveBlock* curve = pastedCurve(patched(kValue, -3.25));
  ASSERT_NE(curve, nullptr);
  EXPECT_TRUE(has(keysOf(curve), {kTime, -3.25}));
  EXPECT_EQ(keysOf(curve).size(), keysOf(&part->valueCurve).size());
  curve = pastedCurve(patched(kTime, 0.78125));
  ASSERT_NE(curve, nullptr);
  EXPECT_TRUE(has(keysOf(curve), {0.78125, kValue}));
  curve = pastedCurve(patched(kSample, 7.5));
  ASSERT_NE(curve, nullptr);
  ASSERT_TRUE(curve->frameTable);
  ASSERT_EQ(curve->frameTable->size(), 1u);
  EXPECT_EQ((*curve->frameTable)[0].value, 7.5);
  EXPECT_EQ(alerts_.alerts.size(), alertsBefore);
}

// Cut of a model's only group takes the model file too (nothing is left
// of it); the paste brings both back, the group following the model file
// and showing its geometry again, and one undo step takes them out.
TEST_F(ElementClipboardTest, ACutGroupComesBackWithItsModelFileAndItsMesh) {
  Element* group = nullptr;
  Element* model = ModelWithGroup("cube.fac", &group);
  Element_SetName(group, FWStr<31>("cube"));
  Selection_Add(group);
  ASSERT_TRUE(ElementClipboard_Cut()) << (alerts_.alerts.empty() ? "" : alerts_.alerts.back().second);
  EXPECT_FALSE(InScene(group));
  EXPECT_FALSE(InScene(model)) << "the model file left with no group goes";
  EXPECT_EQ(MeshListFirst(), nullptr) << "the group's mesh went with it";
  const std::size_t before = Scene().size();

  const std::vector<Element*> pasted = ElementClipboard_Paste();
  ASSERT_EQ(pasted.size(), 2u) << (alerts_.alerts.empty() ? "" : alerts_.alerts.back().second);
  Element* newModel = pasted[0];
  Element* newGroup = pasted[1];
  ASSERT_EQ(newModel->kind, kKindModelFile);
  ASSERT_EQ(newGroup->kind, kKindGroup);
  Atlas::FS_Locator file;
  ModelFile_GetFileSpec(newModel, &file);
  EXPECT_EQ(file.PathString(), folder_ + "/cube.fac");
  EXPECT_EQ(Element_GetLinkValue0(newGroup), newModel);
  EXPECT_EQ(ModelFile_Groups(newModel), std::vector<Element*>{newGroup});
  ExpectMeshOf(newGroup, newModel, 1);
  EXPECT_TRUE(alerts_.alerts.empty());
  Undo_PerformStep();
  EXPECT_EQ(Scene().size(), before) << "one step takes the model file and its group out";
}

// Cut deletes what it copied and nothing else: a world (never copied) and
// a model file keeping another group stay, and so does a model file of no
// group that Clear would take.  Pasted into the scene it came from, the
// group joins the model file still there, sharing its mesh.
TEST_F(ElementClipboardTest, CutDeletesOnlyWhatTheClipboardCarries) {
  Element* first = nullptr;
  Element* second = nullptr;
  Element* model = ModelWithGroup("two.fac", &first, 1);
  ModelWithGroup("two.fac", &second, 2, model);
  Element* empty = Add(kKindModelFile);
  Element* world = Add(kKindWorld);
  Selection_Add(first);
  Selection_Add(world);
  Project_State().identity = 77;
  ASSERT_TRUE(ElementClipboard_Cut());
  EXPECT_FALSE(InScene(first));
  for (Element* kept : {model, second, empty, world}) EXPECT_TRUE(InScene(kept));

  const std::vector<Element*> pasted = ElementClipboard_Paste();
  ASSERT_EQ(pasted.size(), 1u) << "no second model file";
  EXPECT_EQ(Element_GetLinkValue0(pasted[0]), model);
  ExpectMeshOf(pasted[0], model, 1);

  // Copied while its mesh is there, the copy shares it.
  Selection_Reset();
  Selection_Add(second);
  ASSERT_TRUE(ElementClipboard_Copy());
  const std::vector<Element*> again = ElementClipboard_Paste();
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(Group_GetModel(again[0]), Group_GetModel(second));
  Project_State().identity = kProjectNoIdentity;
}

// Two groups at the same place of the model's object file (a copy of one
// pasted beside it): a cut model file takes both and gives both back.
TEST_F(ElementClipboardTest, ACutModelFileBringsBackEveryGroupThatFollowedIt) {
  Element* group = nullptr;
  Element* copy = nullptr;
  Element* model = ModelWithGroup("same.fac", &group, 1);
  ModelWithGroup("same.fac", &copy, 1, model);
  Selection_Add(model);
  ASSERT_TRUE(ElementClipboard_Cut());
  for (Element* gone : {model, group, copy}) EXPECT_FALSE(InScene(gone));

  const std::vector<Element*> pasted = ElementClipboard_Paste();
  ASSERT_EQ(pasted.size(), 3u) << "the model file and both groups";
  EXPECT_EQ(pasted[0]->kind, kKindModelFile);
  for (Element* g : {pasted[1], pasted[2]}) {
    EXPECT_EQ(g->kind, kKindGroup);
    EXPECT_EQ(Element_GetLinkValue0(g), pasted[0]);
  }
}

// Into another project the model file comes anew, and the group gets a
// mesh of its own from the clipboard, not one of this scene found by id.
TEST_F(ElementClipboardTest, IntoAnotherProjectTheGroupBringsItsModelFileAndMesh) {
  Element* group = nullptr;
  Element* model = ModelWithGroup("cube.fac", &group);
  Selection_Add(group);
  Project_State().identity = 77;
  ASSERT_TRUE(ElementClipboard_Copy());
  Project_State().identity = 78;
  const std::vector<Element*> pasted = ElementClipboard_Paste();
  Project_State().identity = kProjectNoIdentity;
  ASSERT_EQ(pasted.size(), 2u);
  EXPECT_NE(pasted[0], model);
  EXPECT_EQ(Element_GetLinkValue0(pasted[1]), pasted[0]);
  EXPECT_NE(Group_GetModel(pasted[1]), Group_GetModel(group));
  ExpectMeshOf(pasted[1], pasted[0], 1);

  // Damaged anywhere, a payload with a mesh pastes nothing and leaks nothing.
  const std::vector<std::uint8_t> good = CopiedBytes();
  for (std::size_t n = 1; n < good.size(); n += 13)
    ExpectRefused(std::vector<std::uint8_t>(good.begin(), good.begin() + std::ptrdiff_t(n)),
                  "cut to " + std::to_string(n) + " bytes");
}

// References to other elements hold in the scene copied from; pasted into
// another project they would find unrelated elements of the same ids, and
// find none.
TEST_F(ElementClipboardTest, AReferenceToAnotherElementHoldsOnlyInTheSceneCopiedFrom) {
  auto* smoke = Add(kKindSmoke);
  auto* light = static_cast<LightElement*>(Add(kKindLight));
  light->glowSmoke = smoke;
  Selection_Add(light);
  Project_State().identity = 77;
  ASSERT_TRUE(ElementClipboard_Copy());
  std::vector<Element*> pasted = ElementClipboard_Paste();
  ASSERT_EQ(pasted.size(), 1u);
  EXPECT_EQ(static_cast<LightElement*>(pasted[0])->glowSmoke, smoke);

  Project_State().identity = 78;  // another project
  pasted = ElementClipboard_Paste();
  ASSERT_EQ(pasted.size(), 1u);
  EXPECT_EQ(static_cast<LightElement*>(pasted[0])->glowSmoke, nullptr);
  EXPECT_EQ(Scene().size(), 4u) << "the scene set aside for the reading is back whole";
  Project_State().identity = kProjectNoIdentity;
}

// Another program took the clipboard since the copy: its text is not
// pasted as elements, nor are the program's old ones.
TEST_F(ElementClipboardTest, TextFromAnotherProgramIsRefusedAndTheOldElementsAreNotPasted) {
  MakeBranches();
  Selection_Add(light_);
  ASSERT_TRUE(ElementClipboard_Copy());
  const std::vector<Element*> before = Scene();
  FWGetSystemClipboard().Publish({{"UTF8_STRING", {'h', 'i'}}});
  EXPECT_TRUE(ElementClipboard_Paste().empty());
  EXPECT_EQ(Scene(), before);
  ASSERT_EQ(alerts_.alerts.size(), 1u);
  EXPECT_EQ(alerts_.alerts[0].second, Text(2));
}

// A scratch file of this process still there (an interrupted copy) makes
// the paste read nothing and leave it; once it is gone the paste works.
TEST_F(ElementClipboardTest, AScratchFileInTheWayIsNeitherReadNorDeleted) {
  MakeBranches();
  Selection_Add(light_);
  Atlas::FS_Locator own;
  GetScratchFileLocator(&own);
  const std::filesystem::path ownPath = own.PathString();
  ASSERT_TRUE(ElementClipboard_Copy());
  EXPECT_FALSE(std::filesystem::exists(ownPath)) << "the copy deletes its scratch file";

  { std::ofstream(ownPath) << "left"; }
  const std::vector<Element*> before = Scene();
  EXPECT_TRUE(ElementClipboard_Paste().empty());
  EXPECT_EQ(Scene(), before);
  ASSERT_EQ(alerts_.alerts.size(), 1u);
  EXPECT_EQ(alerts_.alerts[0].second, Text(6));
  std::string text;
  std::getline(std::ifstream(ownPath), text);
  EXPECT_EQ(text, "left") << "the paste leaves a file it did not write";
  std::filesystem::remove(ownPath);
  EXPECT_EQ(ElementClipboard_Paste().size(), 2u);
  EXPECT_FALSE(std::filesystem::exists(ownPath));
}

// A pasted element stands where its original stood: its channels, read
// from the clipboard, are brought to the current time, and its matrix is
// built from them (left at 0, a pasted group was drawn shrunk to a point).
TEST_F(ElementClipboardTest, APastedElementIsPlacedByItsChannelsAtTheCurrentTime) {
  MakeBranches();
  const double at[3] = {2.5, -1, 4}, origin[3] = {0, 0, 0};
  Channel* position = Channel_FindById(Element_GetChannels(light_), 1010);
  if (!position) position = channel_test::AppendChannel(light_, ChannelThree, 1010, nullptr, origin, CurveLinear, ValueTypeThree);
  ASSERT_NE(position, nullptr);
  Element_DeriveTransformModes(light_);
  Channel_InsertKey(position, gProjectTime.currentTime, ValueTypeThree, at);
  ChannelTiming timing;
  ChannelTiming_Init(&timing, 3, 0, Time_TimeToFrame(gProjectTime.currentTime), gProjectTime.currentTime,
                     Time_FrameDuration());
  timing.flagA = 1;
  Element_EvaluateAtTime(light_, &timing);
  double held[3], rotation[3], scale[3], second[3];
  Element_GetPositionAndSecondPoint(light_, held, rotation, scale, second);
  ASSERT_EQ(std::vector<double>(held, held + 3), std::vector<double>(at, at + 3));
  Selection_Add(light_);
  ASSERT_TRUE(ElementClipboard_Copy());
  // The scene's own evaluation, which also solves the constraints, places
  // them: one pass at the current time with the pasted elements in the scene.
  struct Recording : SceneEvaluationServices {
    void Scene_EvaluateAt(double time, double blurTime, bool withBlur) override {
      times.push_back(time);
      sceneAtCall = Scene();
      SceneFrameEvaluation().Scene_EvaluateAt(time, blurTime, withBlur);
    }
    void Scene_RestoreCurrentTime() override { SceneFrameEvaluation().Scene_RestoreCurrentTime(); }
    std::vector<double> times;
    std::vector<Element*> sceneAtCall;
  } evaluation;
  SceneEvaluation::Install(&evaluation);
  const std::vector<Element*> pasted = ElementClipboard_Paste();
  SceneEvaluation::Install(&SceneFrameEvaluation());
  ASSERT_FALSE(pasted.empty());
  EXPECT_EQ(evaluation.times, std::vector<double>{gProjectTime.currentTime});
  for (Element* e : pasted)
    EXPECT_NE(std::find(evaluation.sceneAtCall.begin(), evaluation.sceneAtCall.end(), e), evaluation.sceneAtCall.end());
  double placed[3];
  Element_GetPositionAndSecondPoint(pasted.front(), placed, rotation, scale, second);
  EXPECT_EQ(std::vector<double>(placed, placed + 3), std::vector<double>(at, at + 3));
}

// Without the scene's evaluation the pasted elements could not be placed: a
// start-up fault, which pastes nothing and says so.
TEST_F(ElementClipboardTest, WithoutTheScenesEvaluationAPastePastesNothingAndSaysSo) {
  MakeBranches();
  Selection_Add(light_);
  ASSERT_TRUE(ElementClipboard_Copy());
  const std::vector<Element*> before = Scene();
  const std::size_t alertsBefore = alerts_.alerts.size();
  SceneEvaluation::Install(nullptr);
  const std::vector<Element*> pasted = ElementClipboard_Paste();
  SceneEvaluation::Install(&SceneFrameEvaluation());
  EXPECT_TRUE(pasted.empty());
  EXPECT_EQ(Scene(), before);
  EXPECT_EQ(alerts_.alerts.size(), alertsBefore + 1);
}

}  // namespace

namespace {

// A light its model's object file brought stays when the model file is cut
// and follows no model file; undo brings the model file back and the light
// follows it again, so a later revert or relink of the model reaches it.
TEST_F(ElementClipboardTest, UndoOfACutModelFileGivesItsLightBackItsModelFileLink) {
  Element* group = nullptr;
  Element* model = ModelWithGroup("lit.fac", &group);
  Element* light = Add(kKindLight);
  const std::int32_t second = 2;
  Element_AssignLinkValues(light, &model, nullptr, &second, nullptr);
  const std::int32_t modelId = model->id;
  Selection_Add(model);
  ASSERT_TRUE(ElementClipboard_Cut());
  ASSERT_TRUE(InScene(light));
  EXPECT_EQ(Element_GetLinkValue0(light), nullptr);

  ASSERT_TRUE(Undo_IsAvailable());
  Undo_PerformStep();
  Element* back = Element_GetLinkValue0(light);
  ASSERT_NE(back, nullptr) << "the light follows its model file again";
  EXPECT_EQ(back->kind, kKindModelFile);
  EXPECT_EQ(back->id, modelId);
  EXPECT_TRUE(InScene(back));
  std::int32_t index = 0;
  Element_GetDeformLinks(light, nullptr, nullptr, &index, nullptr);
  EXPECT_EQ(index, second) << "at its place in the object file";
}

}  // namespace

namespace {

// The layout window's field as the undo sees it.
class ShownValueDouble : public LayoutEditServices {
 public:
  FWWindow* LayoutEdit_Window() override { return nullptr; }
  bool LayoutEdit_TextInUse() override { return false; }
  void LayoutEdit_TextUndo() override {}
  void LayoutEdit_ShowCurrentValue() override { ++shown; }
  bool LayoutEdit_CanCopyValues() override { return false; }
  bool LayoutEdit_CopyValues() override { return false; }
  bool LayoutEdit_PasteValues() override { return false; }
  int shown = 0;
};

// After an undo of the scene the layout's field, which may stand over a
// value the undo changed, shows it anew: a Return would write the old one
// back.
TEST_F(ElementClipboardTest, AnUndoOfTheSceneHasTheLayoutFieldShowItsValueAnew) {
  ShownValueDouble layout;
  LayoutEdit::Install(&layout);
  Element* group = nullptr;
  Element* model = ModelWithGroup("shown.fac", &group);
  const std::int32_t id = model->id;
  Selection_Add(model);
  ASSERT_TRUE(ElementClipboard_Cut());
  ASSERT_TRUE(Undo_IsAvailable());
  UndoSceneStep();
  EXPECT_NE(Element_FindByIdFast(id), nullptr) << "the model file is back";
  EXPECT_EQ(layout.shown, 1);
  LayoutEdit::Install(nullptr);
}

}  // namespace
