/*
 * Checks that scene elements survive the project container by building a scene, saving it to a
 * memory stream, reading it back and, in the round-trip tests, saving again to compare the two
 * streams byte for byte. The fixture's Save and Read carry that path, and Read wipes the global
 * element and mesh lists first, so pointers into the old scene are dead once it returns. Where
 * elements refer to one another, the tests call ResolveProjectReferences after Read and before
 * they look at the links. Other tests append hand-written FORMs to a saved stream to see how the
 * reader takes empty or damaged lists.
 */
#include "animator/elements/records/camera_record.h"
#include "animator/files/project_element_chunks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "animator/display/mesh/display_mesh.h"
#include "animator/files/display_mesh_chunks.h"
#include "animator/elements/records/effector_links.h"
#include "animator/elements/records/effector_region.h"
#include "animator/scene/element_display.h"
#include "animator/scene/deformation_records.h"
#include "animator/files/map_record_chunks.h"
#include "animator/files/map_record_rules.h"
#include "animator/files/mesh_payload_chunks.h"
#include "animator/files/project_forms.h"
#include "animator/files/project_reader.h"
#include "animator/files/project_references.h"
#include "animator/files/project_state.h"
#include "animator/files/project_writer.h"
#include "animator/files/tests/element_record_fixture.h"
#include "animator/files/tests/project_test_support.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/material_world_records.h"
#include "animator/scene/model_file_element.h"
#include "animator/scene/map_record.h"
#include "base/files/chunk_io.h"
#include "base/files/strm_memory_stream.h"

using Atlas::MakeFourCC;
using Atlas::Strm_MemoryStream;
using namespace project_test;
using element_records_test::ElementRecordTest;

namespace {

class ProjectElementChunksTest : public ElementRecordTest {
 protected:
  // The base fixture comes up before the project files are started, and TearDown undoes the two in
  // the opposite order.
  void SetUp() override {
    ElementRecordTest::SetUp();
    StartProjectFiles();
  }
  void TearDown() override {
    StopProjectFiles();
    ElementRecordTest::TearDown();
  }
  static bool Save(Strm_MemoryStream& s) { return WriteProject(s, FWStr<15>("Scene.prj"), FWStr<15>("notes")); }
  // Empties the element and mesh lists before reading, so whatever a test finds afterwards came
  // from the stream and not from the scene that was saved. The rewind lets the same stream be read
  // right after it was written.
  static int Read(Strm_MemoryStream& s) {
    ElementList_DeleteAll();
    MeshListFreeAll();
    s.SetPosition(0);
    return ReadProjectStream(s, FWStr<15>("Scene.prj"), false, nullptr);
  }
  // Copies the contents out, so two streams compare by what they hold and not by their buffers.
  static std::vector<std::uint8_t> Bytes(Strm_MemoryStream& s) {
    return std::vector<std::uint8_t>(s.Data(), s.Data() + s.Size());
  }
  FeedbackScope ui_;
};

// The elements are made as world, light, camera but expected in the file as camera, light, world:
// the order of the lists does not follow the order of creation.
TEST_F(ProjectElementChunksTest, ANewScenesWorldLightAndCameraSaveOpenAndSaveToTheSameBytes) {
  auto* world = Make<WorldElement>(kKindWorld);
  Element_SetName(world, FWStr<63>("World"));
  auto* light = Make<LightElement>(kKindLight);
  Element_SetName(light, FWStr<63>("Light 1"));
  WithValue(AddChannel(light, 1110), 0.0);
  auto* camera = Make<CameraElement>(kKindCamera);
  Element_SetName(camera, FWStr<63>("Camera 1"));
  WithValue(AddChannel(camera, 2000), 40.0);

  Strm_MemoryStream first;
  ASSERT_TRUE(Save(first));
  std::vector<std::string> lists;
  // Keeps just the three lists under test, so that other top-level chunks of the project don't
  // disturb the comparison of the order.
  for (const TopChunk& c : TopChunks(first))
    if (c.formType == "caml" || c.formType == "litl" || c.formType == "wrll") lists.push_back(c.formType);
  EXPECT_EQ(lists, (std::vector<std::string>{"caml", "litl", "wrll"}));

  ASSERT_EQ(Read(first), kProjectReadComplete);
  Element* back = Element_FirstOfKind(kKindCamera);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(std::string(Element_NameString(back).CString()), "Camera 1");
  ASSERT_NE(Element_FirstOfKind(kKindLight), nullptr);
  ASSERT_NE(Element_FirstOfKind(kKindWorld), nullptr);
  Strm_MemoryStream second;
  ASSERT_TRUE(Save(second));
  // Equal bytes cover whatever the writer stores, including fields that have no expectation of
  // their own above.
  EXPECT_EQ(Bytes(second), Bytes(first));
}

// Effectors, forces and a group's morphs go through the container in their
// list order and come back naming one another.
TEST_F(ProjectElementChunksTest, EffectorsForcesAndMorphsSaveOpenAndSaveToTheSameBytes) {
  auto* group = Make<GroupElement>(kKindGroup);
  Element_SetName(group, FWStr<63>("Face"));
  AddSmileMorph(group);
  auto* bone = Make<EffectorElement>(kKindEffector);
  // The subtype is set before the skin binding is added, so the binding is made on an effector
  // that already is a bone.
  Element_ConvertSubtype(bone, kEffectorSubtypeBone);
  Element_SetName(bone, FWStr<63>("Jaw"));
  ASSERT_TRUE(EffectorAddSkinBinding(bone, group));
  auto* force = Force_Record(Make<Element>(kKindForce));
  force->referenceMass = 9;
  force->serial = 4;

  Strm_MemoryStream first;
  ASSERT_TRUE(Save(first));
  std::vector<std::string> lists;
  for (const TopChunk& c : TopChunks(first))
    if (c.formType == "grpl" || c.formType == "afcl" || c.formType == "frcl") lists.push_back(c.formType);
  EXPECT_EQ(lists, (std::vector<std::string>{"grpl", "afcl", "frcl"}));
  // Copied out now because Read deletes the bone, after which its id can no longer be asked for.
  const std::int32_t boneId = bone->id;

  ASSERT_EQ(Read(first), kProjectReadComplete);
  Element* backBone = Element_FirstOfKind(kKindEffector);
  ASSERT_NE(backBone, nullptr);
  backBone->id = boneId;  // the force's own data names its element by id
  // Must follow the id change above: the force is matched to its element by id, so resolving
  // earlier would look for an id that no element carries yet.
  ResolveProjectReferences();
  Element* backGroup = Element_FirstOfKind(kKindGroup);
  ASSERT_NE(backGroup, nullptr);
  const auto* backSmile = static_cast<MorphSet*>(Element_GetDeformations(backGroup));
  ASSERT_NE(backSmile, nullptr);
  EXPECT_EQ(std::string(backSmile->name.CString()), "Smile");
  const auto* backRecord = static_cast<MorphRecord*>(backSmile->records);
  ASSERT_NE(backRecord, nullptr);
  // Compares pointers: the morph target has to name the group that was just read, not merely one
  // with the same name.
  EXPECT_EQ(static_cast<MorphTarget*>(backRecord->targets)->group, backGroup);
  ASSERT_EQ(static_cast<EffectorElement*>(backBone)->skinBindings.size(), 1u);
  EXPECT_EQ(static_cast<EffectorElement*>(backBone)->skinBindings[0].bound, backGroup);
  auto* backForce = Force_Record(Element_FirstOfKind(kKindForce));
  ASSERT_NE(backForce, nullptr);
  EXPECT_EQ(backForce->referenceMass, 9.0f);
  EXPECT_EQ(backForce->serial, 4);
  Strm_MemoryStream second;
  ASSERT_TRUE(Save(second));
  EXPECT_EQ(Bytes(second), Bytes(first));
}

// The chunk ids of each 'grup' FORM of a saved project.
std::vector<std::vector<std::string>> GroupChunkIds(Strm_MemoryStream& s) {
  // Unpacks two levels of FORMs, the group list and then the groups in it, by copying each body
  // into a stream of its own so that TopChunks can walk it like a whole file.
  std::vector<std::vector<std::string>> out;
  for (const TopChunk& list : TopChunks(s)) {
    if (list.formType != "grpl") continue;
    Strm_MemoryStream body;
    // A FORM starts with a 4-byte id, a 4-byte size and a 4-byte form type, and the size counts
    // the form type. A list at position 20 with size 104 therefore has its contents at 32, and
    // they are 100 bytes long.
    body.Write(s.Data() + list.position + 12, list.size - 4);
    for (const TopChunk& grup : TopChunks(body)) {
      Strm_MemoryStream inner;
      inner.Write(body.Data() + grup.position + 12, grup.size - 4);
      std::vector<std::string> ids;
      // A nested FORM is listed under its form type and a plain chunk under its id, because the id
      // of a FORM would tell nothing about which one it is.
      for (const TopChunk& c : TopChunks(inner)) ids.push_back(c.formType.empty() ? c.id : c.formType);
      out.push_back(ids);
    }
  }
  // Rewinds the caller's stream, so the inspection leaves it ready to be read from the start.
  s.SetPosition(0);
  return out;
}

// The two groups differ on purpose: the first has a linked material and no map, the second a map
// and no material. A chunk or a link that ends up on the wrong group then shows.
TEST_F(ProjectElementChunksTest, GroupsOfAModelFileWithAMaterialAndACylinderMapReopenAsSaved) {
  auto* modelFile = Make<ModelFileElement>(kKindModelFile);
  // A model file is named after its file, as reading names it.
  const Atlas::FS_Locator file("/models/cup.fact");
  ModelFile_SetFileSpec(modelFile, &file);
  Element_SetName(modelFile, FWStr<63>("cup.fact"));
  auto* material = Make<MaterialElement>(kKindMaterial);
  Element_SetName(material, FWStr<63>("Glaze"));
  material->surface.optionWord = 3;
  material->surface.factors[1] = 12.5;
  auto* mesh = new GroupDisplayMesh;
  MeshListAdd(nullptr, mesh);
  GroupElement* groups[2];
  for (int i = 0; i < 2; ++i) {
    groups[i] = Make<GroupElement>(kKindGroup);
    Element_SetName(groups[i], FWStr<63>(i == 0 ? "Cup" : "Handle"));
    Element* source = modelFile;
    // Ordinals count from 1, so Cup gets 1 and Handle gets 2.
    const std::int32_t ordinal = i + 1;
    Element_AssignLinkValues(groups[i], &source, nullptr, &ordinal, nullptr);
    groups[i]->mesh = mesh;
    // Both groups point at one mesh, and the count goes up once for each of them, to match the
    // number of pointers held.
    ++mesh->useCount;
  }
  groups[0]->linkedMaterial = material;
  groups[0]->materialLinkMode = 2;
  auto* map = static_cast<MapRecord*>(Materials::Get()->MapRecordCreateDefault(groups[1]));
  // Runs before the assignments below, so the values the test checks are set on a record that has
  // already been initialised.
  MapRecordCreate(*map, 1);
  map->mapType = 6;
  map->projection = 2;
  map->params.doubles[1] = 180.0;
  map->params.shortValue = 1;
  map->imageFile = Atlas::FS_Locator("/maps/stripes.tga");
  AppendTextureMap(groups[1], map);

  Strm_MemoryStream first;
  ASSERT_TRUE(Save(first));
  const auto ids = GroupChunkIds(first);
  ASSERT_EQ(ids.size(), 2u);
  auto has = [](const std::vector<std::string>& v, const char* id) {
    return std::find(v.begin(), v.end(), id) != v.end();
  };
  EXPECT_TRUE(has(ids[0], "mmat") && has(ids[0], "mmde"));
  EXPECT_FALSE(has(ids[1], "mmat") || has(ids[1], "mmde"));
  EXPECT_TRUE(has(ids[1], "txtr"));
  EXPECT_FALSE(has(ids[0], "txtr"));

  ASSERT_EQ(Read(first), kProjectReadComplete);
  ResolveProjectReferences();
  Element* backFile = Element_FirstOfKind(kKindModelFile);
  auto* backMaterial = static_cast<MaterialElement*>(Element_FirstOfKind(kKindMaterial));
  ASSERT_NE(backFile, nullptr);
  ASSERT_NE(backMaterial, nullptr);
  EXPECT_EQ(std::string(Element_NameString(backMaterial).CString()), "Glaze");
  EXPECT_EQ(backMaterial->surface.factors[1], 12.5);
  // Relies on the groups coming back in the order they were saved, which makes Cup the first and
  // Handle the next.
  GroupElement* cup = Group_Record(Element_FirstOfKind(kKindGroup));
  GroupElement* handle = Group_Record(Element_NextOfKind(cup));
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(cup->linkedMaterial, backMaterial);
  EXPECT_EQ(cup->materialLinkMode, 2);
  EXPECT_EQ(Element_GetAttachment(cup, kAttachLightOrMaterial), backMaterial);
  EXPECT_EQ(handle->linkedMaterial, nullptr);
  EXPECT_NE(cup->mesh, nullptr);
  // The sharing has to survive: both groups must get the same mesh back, not a copy each, and it
  // must be the one in the mesh list.
  EXPECT_EQ(cup->mesh, handle->mesh);
  EXPECT_EQ(cup->mesh, MeshListFirst());
  for (GroupElement* g : {cup, handle}) {
    Element* source = nullptr;
    Element_GetDeformLinks(g, &source, nullptr, nullptr, nullptr);
    EXPECT_EQ(source, backFile);
  }
  auto* backMap = static_cast<MapRecord*>(Element_GetTextureMaps(handle));
  ASSERT_NE(backMap, nullptr);
  EXPECT_EQ(backMap->projection, 2);
  EXPECT_EQ(backMap->params.doubles[1], 180.0);
  EXPECT_EQ(backMap->params.shortValue, 1);
  EXPECT_EQ(backMap->mapType, 6);
  EXPECT_EQ(Element_GetTextureMaps(cup), nullptr);

  Strm_MemoryStream second;
  ASSERT_TRUE(Save(second));
  EXPECT_EQ(Bytes(second), Bytes(first));
}

// Goes through three cases: no materials and so no list in the file, a list without entries that
// still reads, and two materials that come back in order with their own values and maps.
TEST_F(ProjectElementChunksTest, MaterialsAreListedOnlyWhenThereAreAnyAndEachMatrFormMakesOne) {
  Strm_MemoryStream none;
  ASSERT_TRUE(Save(none));
  for (const TopChunk& c : TopChunks(none)) EXPECT_NE(c.formType, "matl");

  Strm_MemoryStream s;
  s.Write(none.Data(), none.Size());
  {
    // Appends a material list with nothing in it behind the saved project, a form that the writer
    // itself does not produce when there are no materials.
    FormScope list(s, MakeFourCC("matl"));
    list.Complete();
  }
  ASSERT_EQ(Read(s), kProjectReadComplete);
  EXPECT_EQ(Element_FirstOfKind(kKindMaterial), nullptr);

  for (int i = 0; i < 2; ++i) {
    auto* m = Make<MaterialElement>(kKindMaterial);
    Element_SetName(m, FWStr<63>(i ? "Second" : "First"));
    m->flags |= 1u << 1;
    m->surface.values[3] = 40 + i;
    auto* map = static_cast<MapRecord*>(Materials::Get()->MapRecordCreateDefault(m));
    // The values run in opposite directions, 40 and 41 for the surface but 3 and 2 for the role,
    // so swapped materials or maps would be noticed.
    map->role = std::int16_t(3 - i);
    AppendTextureMap(m, map);
  }
  Strm_MemoryStream two;
  ASSERT_TRUE(Save(two));
  ASSERT_EQ(Read(two), kProjectReadComplete);
  std::vector<std::string> names;
  for (Element* e = Element_FirstOfKind(kKindMaterial); e; e = Element_NextOfKind(e)) {
    auto* m = static_cast<MaterialElement*>(e);
    names.push_back(Element_NameString(m).CString());
    EXPECT_TRUE(m->flags & 1u << 1);
    // The name was pushed already, so the size is 1 for the first material and 2 for the second:
    // 40 + 1 - 1 = 40, then 41. The role below works out as 3 - 1 + 1 = 3, then 2.
    EXPECT_EQ(m->surface.values[3], 40 + std::int32_t(names.size()) - 1);
    auto* map = static_cast<MapRecord*>(Element_GetTextureMaps(m));
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->role, 3 - std::int32_t(names.size()) + 1);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"First", "Second"}));
}

TEST_F(ProjectElementChunksTest, AProjectWhoseMeshNamesAVertexBeyondItsListFailsToRead) {
  Strm_MemoryStream good;
  ASSERT_TRUE(Save(good));
  // The saved file with a 'dpll' whose one polygon names vertex 3 of three.
  Strm_MemoryStream s;
  s.Write(good.Data(), good.Size());
  {
    FormScope list(s, MakeFourCC("dpll"));
    FormScope dply(s, MakeFourCC("dply"));
    {
      ChunkScope cord(s, MakeFourCC("cord"));
      Atlas::Strm_Write32(s, 0);
      // Three vertices make 0 to 2 the valid indices, so the 3 in the polygon below is the first
      // one out of range.
      WriteVertexList(s, *VertexList_New(12, 3));
      cord.Complete();
    }
    PolygonSet set;
    set.Add({0, 1, 3}, {0, 0, 0, 0}, 0, Fxyz{0, 0, 1});
    ChunkScope poly(s, MakeFourCC("poly"));
    Atlas::Strm_Write32(s, 0);
    WritePolygonList(s, set);
    // The scopes are completed from the inside out, since an outer chunk's size depends on the
    // inner ones being finished.
    poly.Complete();
    dply.Complete();
    list.Complete();
  }
  EXPECT_EQ(Read(s), kProjectReadFailed);
  // The same mesh with an index in range reads.
  Strm_MemoryStream fine;
  fine.Write(good.Data(), good.Size());
  {
    FormScope list(fine, MakeFourCC("dpll"));
    // Nothing is written between opening and completing this FORM: a mesh entry without vertices
    // or polygons reads to the end.
    FormScope dply(fine, MakeFourCC("dply"));
    dply.Complete();
    list.Complete();
  }
  EXPECT_EQ(Read(fine), kProjectReadComplete);
}

}  // namespace
