/*
 * Runs whole imports on generated object files and checks what they leave behind: elements and
 * their links, meshes, alerts and the records handed to the doubles. Most tests build the bytes in
 * memory, write them to a scratch path and call ImportObjectFile; a few go through ReadModelFile,
 * RelinkModelFile or the mesh loaders instead. The fixture's dialog, feedback and owners steer an
 * import beforehand and are inspected afterwards. Scene and mesh list carry over between the
 * imports of one test, so element counts and OfKind indices run on.
 */
#include "animator/files/object_file_import.h"

#include <gtest/gtest.h>

#include "animator/files/fact_record_transfer.h"
#include "animator/files/mesh_part_loading.h"
#include "animator/files/model_file_relink.h"
#include "animator/files/object_file_writer.h"
#include "animator/files/object_map_completion.h"
#include "animator/files/object_form_common.h"
#include "animator/files/object_record_services.h"
#include "animator/files/tests/object_file_test_support.h"
#include "base/files/fs_locator.h"

namespace {

using namespace object_file_test;
using namespace FactIds;

class ObjectFileImportTest : public ObjectFileFixture {
 protected:
  // Path adds to paths_, so successive calls write import0, import1 and so on instead of
  // overwriting one file. The files stay on disk until TearDown, which matters to tests that load
  // mesh parts from them after the import.
  Element* Import(const Bytes& file, std::int32_t mode = kImportInteractive) {
    const fs::path p = Path("import" + std::to_string(paths_.size()));
    WriteBytes(p, file);
    return ImportObjectFile(mode, Atlas::FS_Locator(p.c_str()), Atlas::FS_Locator());
  }
  static bool HasAlert(const std::vector<std::string>& alerts, const std::string& part) {
    for (const std::string& a : alerts)
      if (a.find(part) != std::string::npos) return true;
    return false;
  }
};

TEST_F(ObjectFileImportTest, TheParentQuestionComesOnlyForSeveralUnlinkedObjects) {
  ASSERT_TRUE(Import(ObjectFile({CubeGroup()})));
  EXPECT_EQ(dialog_.asked, 0);

  Element* camera = Make(kKindCamera);
  dialog_.answer = camera;
  ASSERT_TRUE(Import(ObjectFile({CubeGroup(), CubeGroup()})));
  EXPECT_EQ(dialog_.asked, 1);
  // groups[0] came with the first import, which asked nothing; the two groups of the second import
  // follow it and get the camera as parent.
  const std::vector<Element*> groups = OfKind(kKindGroup);
  ASSERT_EQ(groups.size(), 3u);
  for (Element* g : {groups[1], groups[2]}) {
    EXPECT_EQ(Element_GetParent(g), camera);
    JointConstraint joint;
    Element_GetPivotRecord(g, &joint);
    EXPECT_EQ(joint.jointType, 9);
  }
  EXPECT_EQ(Element_GetParent(groups[0]), nullptr);

  // Cancelling the question removes what the import made.
  dialog_.confirm = false;
  // The count already includes the camera and both earlier imports, so an equal count afterwards
  // means the cancelled model file and its two groups are gone while the rest stayed.
  const std::int32_t before = Element_CountAll();
  EXPECT_EQ(Import(ObjectFile({CubeGroup(), CubeGroup()})), nullptr);
  EXPECT_EQ(Element_CountAll(), before);
  EXPECT_EQ(dialog_.asked, 2);
}

// Once the file is in, each group's maps are completed with the file's
// folder to look in and merge into: once keeping what fails, then once
// removing it.
TEST_F(ObjectFileImportTest, EachGroupsMapsAreCompletedTwiceFromTheFilesFolder) {
  struct Completion : ObjectMapCompletionServices {
    struct Call {
      Element* element;
      std::string first, second, merge;
      bool remove;
    };
    void CompleteElementMaps(Element* element, const Atlas::FS_Locator& first, const Atlas::FS_Locator& second,
                             const Atlas::FS_Locator& merge, bool removeFailures) override {
      // The locators are kept as strings because the references need not outlive the call.
      calls.push_back({element, first.PathString(), second.PathString(), merge.PathString(), removeFailures});
    }
    std::vector<Call> calls;
  } completion;
  ObjectMapCompletion::Install(&completion);
  const fs::path p = Path("maps.fac");
  WriteBytes(p, ObjectFile({CubeGroup(), CubeGroup()}));
  Element* camera = Make(kKindCamera);
  dialog_.answer = camera;
  Element* modelFile = ImportObjectFile(kImportInteractive, Atlas::FS_Locator(p.c_str()), Atlas::FS_Locator("/search"));
  // Taken out before the first ASSERT, which returns from the test on failure and would leave the
  // service pointing at a dead local.
  ObjectMapCompletion::Install(nullptr);
  ASSERT_TRUE(modelFile);
  const std::vector<Element*> groups = OfKind(kKindGroup);
  ASSERT_EQ(groups.size(), 2u);
  ASSERT_EQ(completion.calls.size(), 4u);
  // The calls run group 0, group 1 keeping failures, then group 0, group 1 removing them; hence i
  // % 2 for the group and i >= 2 for the flag.
  for (std::size_t i = 0; i < 4; ++i) {
    const Completion::Call& c = completion.calls[i];
    EXPECT_EQ(c.element, groups[i % 2]);
    EXPECT_EQ(c.remove, i >= 2) << "every group is kept a chance before any map is removed";
    EXPECT_EQ(c.first, p.parent_path().string());
    EXPECT_EQ(c.merge, c.first);
    EXPECT_EQ(c.second, "/search");
  }
}

TEST_F(ObjectFileImportTest, RefusedFilesLeaveNothingBehind) {
  // The refused group comes second in its file, so there is already a finished first group to
  // undo.
  GroupSpec noCoordinates;
  noCoordinates.coordinates = false;
  const struct {
    const char* name;
    Bytes file;
    const char* alert;
  } cases[] = {
      {"no coordinates", ObjectFile({CubeGroup(), noCoordinates}), "has no coordinates"},
      {"no object file", Build([](Atlas::Strm_Stream& s) { Form(s, Atlas::MakeFourCC("ILBM"), [] {}); }),
       "is not an object file"},
      {"no objects", ObjectFile({}), "is not an object file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    feedback_.alerts.clear();
    EXPECT_EQ(Import(c.file), nullptr);
    EXPECT_TRUE(HasAlert(feedback_.alerts, c.alert));
    EXPECT_EQ(Element_CountAll(), 0);
    // The count above covers elements in the scene, model files included; the live counters also
    // catch an element that was created but never freed.
    for (auto& [kind, routines] : kinds_) EXPECT_EQ(routines.live, 0) << kind;
  }
}

TEST_F(ObjectFileImportTest, ARefusedImportTakesItsMeshesAlong) {
  // The first group's mesh is made before the second group stops the import.
  GroupSpec noCoordinates;
  // The header still announces 8 coordinates; just the 'CORD' chunk is left out.
  noCoordinates.coordinates = false;
  EXPECT_EQ(Import(ObjectFile({CubeGroup(), noCoordinates})), nullptr);
  EXPECT_EQ(MeshListFirst(), nullptr);
  // A mesh left behind would name the removed model file as its source.
  LoadMeshParts(nullptr, kMeshAllParts, true);

  // Meshes of other model files stay.
  ASSERT_TRUE(Import(ObjectFile({CubeGroup()})));
  GroupDisplayMesh* kept = MeshListFirst();
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(Import(ObjectFile({CubeGroup(), noCoordinates})), nullptr);
  EXPECT_EQ(MeshListFirst(), kept);
  // The kept mesh is the first and also the last of the list, so the refused import added none
  // beside it.
  EXPECT_EQ(Atlas::ObjectNodeNext(kept), nullptr);
}

TEST_F(ObjectFileImportTest, AGroupWithoutFacesBecomesAnEffectorWithoutMesh) {
  GroupSpec noFaces;
  // An empty 'ELEM' chunk is still written and the header still counts 6 polygons, so the import
  // has to go by the faces themselves.
  noFaces.elem.clear();
  ASSERT_TRUE(Import(ObjectFile({noFaces}), kImportSilent));
  EXPECT_TRUE(OfKind(kKindGroup).empty());
  EXPECT_EQ(OfKind(kKindEffector).size(), 1u);
  EXPECT_EQ(MeshListFirst(), nullptr);
}

TEST_F(ObjectFileImportTest, AGroupWithoutLinkOrShadowWordHangsAtItsBoxCentre) {
  GroupSpec g;
  // Minimum corner, then maximum. The centre is the mean on each axis: (0 + 2) / 2 = 1, (2 + 4) /
  // 2 = 3 and (4 + 8) / 2 = 6.
  const float box[6] = {0, 2, 4, 2, 4, 8};
  std::memcpy(g.box, box, sizeof box);
  const fs::path p = Path("centre");
  WriteBytes(p, ObjectFile({g}));
  // The model file element is made by hand and read with ReadModelFile, without ImportObjectFile
  // around it.
  Element* modelFile = Element_Create(kKindModelFile);
  Element_AddToScene(modelFile);
  const Atlas::FS_Locator file(p.c_str());
  ModelFile_SetFileSpec(modelFile, &file);
  ASSERT_EQ(ReadModelFile(modelFile), 1);
  Element* group = OfKind(kKindGroup).at(0);
  HierarchyLink link;
  Element_GetBaseFrame(group, &link);
  EXPECT_EQ(link.loff[0], 1);
  EXPECT_EQ(link.loff[1], 3);
  EXPECT_EQ(link.loff[2], 6);
  // Bit 19 must be set in two places, the group's shadow word and the element's own flag.
  EXPECT_TRUE(owners_.shadows[group] & 1u << 19);
  EXPECT_TRUE(Element_FlagBit19(group));
}

TEST_F(ObjectFileImportTest, TranslatorChunksAndBoxesReachTheirOwners) {
  GroupSpec g;
  const float box[6] = {0, 0, 0, 4, 5, 6};
  std::memcpy(g.box, box, sizeof box);
  // These chunks land inside 'GHDR' behind 'GINF'. Distinct values, 7 and 2.5, show that each
  // reached its own owner.
  g.translatorChunks = Build([](Atlas::Strm_Stream& s) {
    ChunkWriteHeader(s, Atlas::MakeFourCC("AGIB"), 4);
    Atlas::Strm_Write32(s, 7);
    ChunkWriteHeader(s, Atlas::MakeFourCC("lwdh"), 4);
    Atlas::Strm_WriteFloat(s, 2.5f);
  });
  GroupSpec noFaces;
  noFaces.elem.clear();
  Element* modelFile = Import(ObjectFile({g, noFaces}), kImportSilent);
  ASSERT_TRUE(modelFile);
  Element* group = OfKind(kKindGroup).at(0);
  EXPECT_EQ(owners_.extraDisplays[group], 7);
  EXPECT_EQ(owners_.heights[group], 2.5f);
  // The group's and the effector's boxes, in file order.
  ASSERT_EQ(owners_.boxes[modelFile].size(), 2u);
  EXPECT_EQ(owners_.boxes[modelFile][0], std::vector<float>(box, box + 6));
  EXPECT_EQ(owners_.boxes[modelFile][1], std::vector<float>({-1, -1, -1, 1, 1, 1}));
}

TEST_F(ObjectFileImportTest, TheWritersMarkAfterTheObjectsReachesTheGroupsBeforeIt) {
  // With -1 ObjectFile writes no 'SRCE' and the code stays 0; 10 gives 1 and 4 gives 32767.
  // Earlier groups remain in the scene, so back() picks the newest.
  for (std::int32_t word : {-1, 10, 4}) {
    GroupSpec g;
    g.sourceWord = word;
    ASSERT_TRUE(Import(ObjectFile({g}), kImportSilent));
    EXPECT_EQ(owners_.sourceCodes[OfKind(kKindGroup).back()], word == -1 ? 0 : word == 10 ? 1 : 32767) << word;
  }
}

TEST_F(ObjectFileImportTest, RelinkingGivesAGroupWithoutMeshOneAndItsHeaderAgain) {
  Element* modelFile = Import(ObjectFile({CubeGroup()}), kImportSilent);
  ASSERT_TRUE(modelFile);
  Element* group = OfKind(kKindGroup).at(0);
  Group_SetModel(group, nullptr);
  // The header is blanked so that the count of 8 checked below can come from the relink alone.
  owners_.headers[group] = GroupInfoRecord();
  ASSERT_TRUE(RelinkModelFile(modelFile));
  const GroupDisplayMesh* mesh = Group_GetModel(group);
  ASSERT_TRUE(mesh);
  EXPECT_EQ(mesh->source.modelFile, modelFile);
  EXPECT_EQ(mesh->source.slots[0].id, kCORD);
  EXPECT_EQ(mesh->source.slots[1].id, kELEM);
  EXPECT_EQ(owners_.headers[group].coordinateCount, 8);
}

TEST_F(ObjectFileImportTest, ARootWithoutScaleRecordHangsAtItsLinkOffset) {
  const Bytes file = Build([](Atlas::Strm_Stream& s) {
    Form(s, k3DFL, [&] {
      Form(s, kFHDR, [&] { Chunk(s, kTVER, Bytes(8)); });
      Form(s, kSMOK, [&] {
        Form(s, kSHDR, [&] {
          Chunk(s, kSINF, Bytes(128));
          LinkFileRecord link;
          InitObjectTransformRecord(&link);
          link.loff[0] = 1, link.loff[1] = 2, link.loff[2] = 3;
          ChunkScope c(s, kGLNK);
          TransferObjectTransformRecord(s, &link, kObjectTransformSize, 1);
          c.Complete();
        });
      });
    });
  });
  ASSERT_TRUE(Import(file, kImportSilent));
  Element* smoke = OfKind(kKindSmoke).at(0);
  HierarchyLink link;
  Element_GetBaseFrame(smoke, &link);
  // The base frame's poff is the link's loff negated: loff 1, 2, 3 gives -1, -2, -3.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(link.poff[i], -(i + 1.0)) << i;
  EXPECT_FALSE(Element_FlagBit19(smoke));
}

TEST_F(ObjectFileImportTest, ReferenceVertexGroupsTakeTheirColoursAsTheOtherForm) {
  GroupSpec g;
  g.colours = true;
  for (bool reference : {false, true}) {
    // The file is the same in both rounds; the owner's answer alone decides which chunk id the
    // mesh's fourth slot names.
    owners_.referenceVertices = reference;
    ASSERT_TRUE(Import(ObjectFile({g}), kImportSilent));
    const GroupDisplayMesh* mesh = Group_GetModel(OfKind(kKindGroup).back());
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->source.slots[3].id, reference ? Atlas::MakeFourCC("RVRT") : kCVRT);
  }
}

TEST_F(ObjectFileImportTest, AWideNameTravelsInItsOwnChunk) {
  Element* camera = Make(kKindCamera);
  // The escapes are the UTF-8 bytes of an accented letter, used twice, so the name does not fit in
  // plain ASCII.
  const std::string name = "Kamera \xC3\xA9t\xC3\xA9";
  Element_SetName(camera, FWDynamicString(name.c_str()));
  const fs::path out = Path("wide");
  ASSERT_TRUE(WriteObjectFile(Atlas::FS_Locator(out.c_str()), {camera}, kObjectListGiven, 0));
  const Bytes bytes = ReadBytes(out);
  EXPECT_NE(std::search(bytes.begin(), bytes.end(), std::begin("UCNE"), std::end("UCNE") - 1), bytes.end());
  ASSERT_TRUE(ImportObjectFile(kImportSilent, Atlas::FS_Locator(out.c_str()), Atlas::FS_Locator()));
  // The camera that was written is still in the scene at index 0; the imported one is at index 1.
  EXPECT_EQ(std::string(Element_NameString(OfKind(kKindCamera).at(1)).CString()), name);
}

// Until a kind's record services are installed, a file holding that kind
// is refused whole: not even its model file element stays.
TEST_F(ObjectFileImportTest, AFileHoldingAKindWithoutRecordServicesIsRefusedAndLeavesNothing) {
  const fs::path out = Path("camera");
  ASSERT_TRUE(WriteObjectFile(Atlas::FS_Locator(out.c_str()), {Make(kKindCamera)}, kObjectListGiven, 0));
  const Bytes withCamera = ReadBytes(out);
  const std::int32_t before = Element_CountAll();
  // Removed only after the file is written, so the refusal comes from reading. TearDown installs
  // null here anyway, so nothing has to be restored.
  ObjectRecords::Install(nullptr);
  feedback_.alerts.clear();
  EXPECT_EQ(Import(withCamera, kImportSilent), nullptr);
  EXPECT_EQ(Element_CountAll(), before);
  EXPECT_TRUE(HasAlert(feedback_.alerts, "could not be read"));
  EXPECT_EQ(MeshListFirst(), nullptr);
}

TEST_F(ObjectFileImportTest, MissingPartsLoadOnlyTheFilesWhoseMeshesLackTheFirstPart) {
  ASSERT_TRUE(Import(ObjectFile({CubeGroup()}), kImportSilent));
  ASSERT_TRUE(Import(ObjectFile({CubeGroup()}), kImportSilent));
  const std::vector<Element*> groups = OfKind(kKindGroup);
  ASSERT_EQ(groups.size(), 2u);
  GroupDisplayMesh* holdsVertices = Group_GetModel(groups[0]);
  GroupDisplayMesh* empty = Group_GetModel(groups[1]);
  // The first mesh keeps its vertices and loses its faces, the second loses everything. The
  // heldParts bits are cleared along with the data because the loaders' results are judged by
  // them.
  holdsVertices->faces.reset();
  holdsVertices->faceSet.reset();
  holdsVertices->heldParts &= ~(kMeshHoldsFaceList | kMeshHoldsFaceSet);
  MeshFreeParts(empty);
  empty->heldParts = 0;

  // Vertices are the first part asked for. The first mesh still holds them, so its file is passed
  // over although its faces are missing; the second mesh's file is loaded for both parts.
  LoadMissingMeshParts(nullptr, kMeshHoldsVertices | kMeshHoldsFaceList);
  EXPECT_EQ(empty->heldParts & (kMeshHoldsVertices | kMeshHoldsFaceList), kMeshHoldsVertices | kMeshHoldsFaceList);
  EXPECT_FALSE(holdsVertices->heldParts & kMeshHoldsFaceList);
  // LoadMeshParts does not make that distinction and brings the first mesh's faces back.
  LoadMeshParts(nullptr, kMeshHoldsFaceList, false);
  EXPECT_TRUE(holdsVertices->heldParts & kMeshHoldsFaceList);
}

}  // namespace
