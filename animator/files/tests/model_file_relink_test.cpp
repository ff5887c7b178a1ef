/*
 * These tests build a small scene file in memory and a matching set of scene elements, then check
 * that the re-link pass ties the two together again. Each element carries the model file it came
 * from and its index among that file's elements; the pass uses these to store the position of the
 * element's FORM and, for a group, the positions and sizes of its mesh chunks. The first test
 * drives the pass over a stream by hand. The second goes through the file on disk, so it also
 * covers a model file with no reference and one whose file is gone. The fixture owns the elements
 * and the temporary file, while the mesh list owns the meshes.
 */
#include "animator/files/model_file_relink.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include "animator/display/mesh/display_mesh.h"
#include "animator/feedback/user_feedback_services.h"
#include "animator/files/mesh_part_loading.h"
#include "animator/files/object_file_format.h"
#include "animator/files/tests/recording_feedback.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/group_element.h"
#include "animator/scene/model_file_element.h"
#include "base/files/chunk_io.h"
#include "base/files/fs_locator.h"
#include "base/files/resource_file.h"
#include "base/files/strm_memory_stream.h"
#include "base/tests/resource_test_files.h"

namespace {

namespace fs = std::filesystem;
using Atlas::MakeFourCC;
using Atlas::Strm_MemoryStream;
using Bytes = std::vector<std::uint8_t>;
using namespace FactIds;

constexpr std::int32_t kKindSmoke = 10;

// An empty body writes the header alone, as data() of an empty vector may be null. No pad byte is
// added here; every body passed in this file has an even length.
void Chunk(Atlas::Strm_Stream& s, Atlas::FourCC id, const Bytes& body) {
  ChunkWriteHeader(s, id, std::uint32_t(body.size()));
  if (!body.empty()) s.Write(body.data(), std::uint32_t(body.size()));
}

// The body runs while the form is open, so whatever it writes to the same stream lands inside;
// Complete has to come after it.
void Form(Atlas::Strm_Stream& s, Atlas::FourCC type, const std::function<void()>& body) {
  FormScope form(s, type);
  body();
  form.Complete();
}

// FHDR, CAMR, SMOK, a group, an effector, a second group; the groups'
// coordinate chunks differ in size.
Bytes SceneFile() {
  Strm_MemoryStream s;
  // An empty form stands in front of the scene form, so positions counted from the start of the
  // 3DFL form would not pass for positions in the file.
  Form(s, MakeFourCC("ILBM"), [] {});
  Form(s, k3DFL, [&] {
    // The header form takes no index: the tests count the camera as 0, the smoke as 1 and the
    // three GRUP forms as 2, 3 and 4.
    Form(s, kFHDR, [&] { Chunk(s, kTVER, Bytes(8)); });
    Form(s, kCAMR, [&] { Chunk(s, MakeFourCC("CINF"), Bytes(134)); });
    Form(s, kSMOK, [&] { Chunk(s, MakeFourCC("SINF"), Bytes(128)); });
    Form(s, kGRUP, [&] {
      Form(s, kGHDR, [&] { Chunk(s, MakeFourCC("GINF"), Bytes(858)); });
      Chunk(s, kCORD, Bytes(36));
      Chunk(s, kELEM, Bytes{0, 0, 0, 0, 0, 0, 1, 2, 3, 0});
    });
    // The effector is a GRUP form as well, told from a group only by the TBNE chunk in its header.
    Form(s, kGRUP, [&] { Form(s, kGHDR, [&] { Chunk(s, MakeFourCC("TBNE"), Bytes(4)); }); });
    Form(s, kGRUP, [&] {
      Form(s, kGHDR, [&] { Chunk(s, MakeFourCC("GINF"), Bytes(858)); });
      // Three points at 24 bytes each make 72, against 36 in the first group at 12 bytes each.
      Chunk(s, kDCOR, Bytes(72));
      Chunk(s, kNVRT, Bytes(36));
      Chunk(s, kELEM, Bytes{0, 0, 0, 0, 0, 0, 1, 2, 3, 0});
    });
  });
  return Bytes(s.Data(), s.Data() + s.Size());
}


class ModelFileRelinkTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { resources_ = OpenResourceFileByName(resource_test::OwnResourceFilePath()); }
  static void TearDownTestSuite() { CloseResourceFile(resources_); }
  static inline int resources_ = 0;

  void SetUp() override {
    // The process id keeps test programs running at the same time off each other's file.
    path_ = fs::temp_directory_path() / ("relink-" + std::to_string(::getpid()) + ".fct");
    Element_ResetRegistry();
    for (int kind : std::vector<int>{kKindCamera, kKindModelFile, kKindGroup, kKindEffector, kKindSmoke}) Element_RegisterKind(kind);
    modelFile_ = ModelFile_Create();
    Element_AddToScene(modelFile_);
    UserFeedback::Install(&feedback_);
  }
  void TearDown() override {
    UserFeedback::Install(nullptr);
    for (Element* e : elements_) {
      ElementList_Remove(e);
      // Deleted as the type it was made as: the element record has no virtual destructor.
      if (GroupElement* g = Group_Record(e)) {
        // The mesh was put on the mesh list in Add and is freed by MeshListFreeAll below, so the
        // group lets go of it before it is deleted.
        g->mesh = nullptr;
        delete g;
      } else {
        delete e;
      }
    }
    MeshListFreeAll();
    // The model file goes after the elements, which hold a link to it.
    ElementList_Remove(modelFile_);
    ModelFile_Free(modelFile_);
    Element_ResetRegistry();
    fs::remove(path_);
  }

  void WriteFile(const Bytes& bytes) {
    // The stream is a temporary, closed at the end of this statement, so the bytes are on disk
    // before the file is named to the model file.
    std::ofstream(path_, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    Atlas::FS_Locator file(path_.c_str());
    ModelFile_SetFileSpec(modelFile_, &file);
  }

  // Makes an element as if it had been loaded from the model file earlier. Two elements may share
  // an index, as instances of one form do. The fixture deletes the element in TearDown.
  Element* Add(int kind, std::int32_t index) {
    Element* e = kind == kKindGroup ? new GroupElement : new Element;
    Element_InitFull(e, kind);
    Element_AddToScene(e);
    Element* file = modelFile_;
    // No form can start at -1, so a position that was never renewed shows up in the tests.
    const std::int32_t stale = -1;
    Element_AssignLinkValues(e, &file, nullptr, &index, &stale);
    if (kind == kKindGroup) {
      auto* mesh = new GroupDisplayMesh;
      // Parts read from a coordinate chunk of another size.
      MeshSourceSetSlot(&mesh->source, 1, kCORD, 999, 999);
      mesh->vertices = VertexList_New(12, 3);
      mesh->heldParts = kMeshHoldsVertices;
      MeshListAdd(nullptr, mesh);
      Group_Record(e)->mesh = mesh;
    }
    elements_.push_back(e);
    return e;
  }

  // Reads back the value that Add passes last to Element_AssignLinkValues.
  static std::int32_t FormPosition(const Element* e) {
    std::int32_t value4 = 0;
    Element_GetDeformLinks(e, nullptr, nullptr, nullptr, &value4);
    return value4;
  }

  fs::path path_;
  Element* modelFile_ = nullptr;
  RecordingFeedback feedback_;
  std::vector<Element*> elements_;
};

TEST_F(ModelFileRelinkTest, GroupsLearnTheirFormAndChunksWhateverKindsComeBefore) {
  const Bytes file = SceneFile();
  WriteFile(file);
  Add(kKindCamera, 0);
  Add(kKindSmoke, 1);  // of no kind the re-link reads: it must not hold the groups back
  Element* first = Add(kKindGroup, 2);
  Element* instance = Add(kKindGroup, 2);
  Element* effector = Add(kKindEffector, 3);
  Element* last = Add(kKindGroup, 4);

  Strm_MemoryStream s;
  s.SetContents(file.data(), std::uint32_t(file.size()));
  std::uint32_t left = s.Size();
  FactChunk c;
  NextFactChunk(s, left, c);
  Atlas::StreamSkip(s, std::int32_t(c.size));
  NextFactChunk(s, left, c);
  ASSERT_EQ(c.formType, k3DFL);
  EXPECT_EQ(RelinkModelFileForm(s, c.size, modelFile_), 3);

  // The position is that of the FORM id itself; the type follows 4 bytes of id and 4 of size.
  // Testing for a position above 0 first keeps a stale -1 from being used as an index.
  auto formAt = [&](std::int32_t position, const char* type) {
    return position > 0 && std::memcmp(&file[std::size_t(position)], "FORM", 4) == 0 &&
           std::memcmp(&file[std::size_t(position) + 8], type, 4) == 0;
  };
  EXPECT_TRUE(formAt(FormPosition(first), "GRUP"));
  EXPECT_EQ(FormPosition(instance), FormPosition(first));
  EXPECT_TRUE(formAt(FormPosition(effector), "GRUP"));
  // All three forms have the type GRUP, so only their order in the file tells the effector's from
  // the groups' on either side.
  EXPECT_GT(FormPosition(effector), FormPosition(first));
  EXPECT_TRUE(formAt(FormPosition(last), "GRUP"));
  EXPECT_GT(FormPosition(last), FormPosition(effector));

  const GroupDisplayMesh* a = Group_Record(first)->mesh;
  const GroupDisplayMesh* b = Group_Record(instance)->mesh;
  const GroupDisplayMesh* d = Group_Record(last)->mesh;
  EXPECT_EQ(a->source.slots[0].id, kCORD);
  EXPECT_EQ(a->source.slots[0].size, 36u);
  // A slot holds the position of the chunk's body, 8 bytes past its id.
  EXPECT_EQ(std::memcmp(&file[a->source.slots[0].position - 8], "CORD", 4), 0);
  EXPECT_EQ(b->source.slots[0].position, a->source.slots[0].position);
  EXPECT_EQ(b->source.slots[1].position, a->source.slots[1].position);
  // Slot 0 takes the coordinate chunk the form has, CORD in the first group and DCOR here.
  EXPECT_EQ(d->source.slots[0].id, kDCOR);
  EXPECT_EQ(d->source.slots[2].id, kNVRT);
  // No chunk of the file is 999 bytes long as Add claimed, so the lists loaded earlier were
  // dropped along with their held bit.
  for (const GroupDisplayMesh* m : {a, b, d}) {
    EXPECT_FALSE(m->vertices);
    EXPECT_EQ(m->heldParts, 0u);
  }

  // A second pass finds the same chunks: what was loaded stays.
  Group_Record(first)->mesh->vertices = VertexList_New(12, 3);
  Group_Record(first)->mesh->heldParts = kMeshHoldsVertices;
  s.SetContents(file.data(), std::uint32_t(file.size()));
  left = s.Size();
  NextFactChunk(s, left, c);
  Atlas::StreamSkip(s, std::int32_t(c.size));
  NextFactChunk(s, left, c);
  EXPECT_EQ(RelinkModelFileForm(s, c.size, modelFile_), 3);
  EXPECT_TRUE(Group_Record(first)->mesh->vertices);
  EXPECT_EQ(Group_Record(first)->mesh->heldParts, kMeshHoldsVertices);
}

TEST_F(ModelFileRelinkTest, UnreadableFilesEndThePassAndUnnamedOnesArePassedOver) {
  Element* group = Add(kKindGroup, 2);
  // No file reference: passed over without an alert.
  RelinkModelFiles();
  EXPECT_TRUE(feedback_.alerts.empty());
  EXPECT_EQ(feedback_.phases, (std::vector<std::int32_t>{1}));

  WriteFile(SceneFile());
  RelinkModelFiles();
  EXPECT_TRUE(feedback_.alerts.empty());
  EXPECT_GT(FormPosition(group), 0);

  fs::remove(path_);
  EXPECT_THROW(RelinkModelFiles(), User_KeyCancelX);
  // Exactly one alert: the two earlier passes raised none.
  ASSERT_EQ(feedback_.alerts.size(), 1u);
  EXPECT_EQ(feedback_.alertKinds[0], kAlertNote);
  EXPECT_EQ(feedback_.alerts[0].rfind("The file could not be read: ", 0), 0u) << feedback_.alerts[0];
  // One for each of the three passes, the one that threw included.
  EXPECT_EQ(feedback_.pops, 3);
}

}  // namespace
