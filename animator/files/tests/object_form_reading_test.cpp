#include "animator/files/object_form_reading.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include "animator/display/mesh/display_mesh.h"
#include "animator/feedback/user_feedback_services.h"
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

void Chunk(Atlas::Strm_Stream& s, Atlas::FourCC id, const Bytes& body) {
  ChunkWriteHeader(s, id, std::uint32_t(body.size()));
  if (!body.empty()) s.Write(body.data(), std::uint32_t(body.size()));
}

void Form(Atlas::Strm_Stream& s, Atlas::FourCC type, const std::function<void()>& body) {
  FormScope form(s, type);
  body();
  form.Complete();
}

// The element readers of the test: each makes an element of its kind whose
// child count is the first word of the FORM (or header) body.
class ReadersDouble : public ObjectFormReaderServices {
 public:
  ObjectReadResult ReadObjectCamera(Atlas::Strm_Stream& s, std::uint32_t size, std::int32_t) override {
    return Make(s, size, kKindCamera);
  }
  ObjectReadResult ReadObjectLight(Atlas::Strm_Stream& s, std::uint32_t size, std::int32_t) override {
    return Make(s, size, kKindLight);
  }
  ObjectReadResult ReadObjectSmoke(Atlas::Strm_Stream& s, std::uint32_t size, std::int32_t) override {
    return Make(s, size, kKindSmoke);
  }
  ObjectReadResult ReadObjectGroup(Atlas::Strm_Stream& s, std::uint32_t size, Element*, std::int32_t) override {
    return Make(s, size, kKindGroup);
  }
  ObjectReadResult ReadObjectEffector(Atlas::Strm_Stream& s, std::uint32_t size, std::int32_t) override {
    return Make(s, size, kKindEffector);
  }
  std::vector<Element*> made;

 private:
  ObjectReadResult Make(Atlas::Strm_Stream& s, std::uint32_t size, int kind) {
    ObjectReadResult r;
    r.childCount = std::int32_t(Atlas::Strm_Read32(s));
    Atlas::StreamSkip(s, std::int32_t(size - 4));
    r.element = kind == kKindGroup ? new GroupElement : new Element;
    Element_InitFull(r.element, kind);
    made.push_back(r.element);
    return r;
  }
};

Bytes Word(std::uint32_t w) { return {Bytes{std::uint8_t(w >> 24), std::uint8_t(w >> 16), std::uint8_t(w >> 8), std::uint8_t(w)}}; }

void Simple(Atlas::Strm_Stream& s, Atlas::FourCC type, std::uint32_t children) {
  Form(s, type, [&] { s.Write(Word(children).data(), 4); });
}

void Group(Atlas::Strm_Stream& s, std::uint32_t children, bool faces) {
  Form(s, kGRUP, [&] {
    Form(s, kGHDR, [&] { s.Write(Word(children).data(), 4); });
    Chunk(s, kCORD, Bytes(36));
    Chunk(s, kELEM, faces ? Bytes{0, 0, 0, 0, 0, 0, 1, 2, 3, 0} : Bytes{});
  });
}

class ObjectFormReadingTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { resources_ = OpenResourceFileByName(resource_test::OwnResourceFilePath()); }
  static void TearDownTestSuite() { CloseResourceFile(resources_); }
  static inline int resources_ = 0;

  void SetUp() override {
    path_ = fs::temp_directory_path() / ("objectform-" + std::to_string(::getpid()) + ".fct");
    Element_ResetRegistry();
    for (int kind : std::vector<int>{kKindCamera, kKindLight, kKindModelFile, kKindGroup, kKindEffector, kKindSmoke})
      Element_RegisterKind(kind);
    modelFile_ = ModelFile_Create();
    Atlas::FS_Locator file(path_.c_str());
    ModelFile_SetFileSpec(modelFile_, &file);
    ObjectFormReaders::Install(&readers_);
    UserFeedback::Install(&feedback_);
  }
  void TearDown() override {
    UserFeedback::Install(nullptr);
    ObjectFormReaders::Install(nullptr);
    for (Element* e : readers_.made) {
      ElementList_Remove(e);
      // Deleted as the type it was made as: the element record has no virtual destructor.
      if (GroupElement* g = Group_Record(e)) {
        g->mesh = nullptr;
        delete g;
      } else {
        delete e;
      }
    }
    MeshListFreeAll();
    ModelFile_Free(modelFile_);
    Element_ResetRegistry();
    fs::remove(path_);
  }

  void Write(const std::function<void(Atlas::Strm_Stream&)>& content) {
    Strm_MemoryStream s;
    content(s);
    bytes_.assign(s.Data(), s.Data() + s.Size());
    std::ofstream(path_, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes_.data()), std::streamsize(bytes_.size()));
  }


  fs::path path_;
  Bytes bytes_;
  Element* modelFile_ = nullptr;
  ReadersDouble readers_;
  RecordingFeedback feedback_;
};

TEST_F(ObjectFormReadingTest, ChildCountsBuildTheHierarchyAndLinksNameTheForms) {
  // Child counts 2, 0, 1, 0; a force and an empty-faced group between.
  Write([](auto& s) {
    Form(s, k3DFL, [&] {
      Form(s, kFHDR, [&] { Chunk(s, kTVER, Bytes(8)); });
      Simple(s, kCAMR, 2);
      Group(s, 0, true);
      Form(s, kFORC, [] {});
      Simple(s, kLITE, 1);
      Group(s, 0, false);
    });
  });
  ASSERT_EQ(ReadModelFile(modelFile_), 1);
  EXPECT_TRUE(feedback_.alerts.empty());
  ASSERT_EQ(readers_.made.size(), 4u);
  Element* camera = readers_.made[0];
  Element* group = readers_.made[1];
  Element* light = readers_.made[2];
  Element* effector = readers_.made[3];
  EXPECT_EQ(Element_GetParent(camera), nullptr);
  EXPECT_EQ(Element_GetParent(group), camera);
  EXPECT_EQ(Element_GetParent(light), camera);
  EXPECT_EQ(Element_GetParent(effector), light);
  EXPECT_EQ(Atlas::ObjectNodeKind(effector), kKindEffector);

  // Model file, object index (the force counts), GRUP position.
  const std::pair<Element*, std::int32_t> indices[] = {{camera, 0}, {group, 1}, {light, 3}, {effector, 4}};
  for (auto [e, index] : indices) {
    Element* source = nullptr;
    std::int32_t value3 = -1;
    Element_GetDeformLinks(e, &source, nullptr, &value3, nullptr);
    EXPECT_EQ(source, modelFile_);
    EXPECT_EQ(value3, index);
  }
  std::int32_t position = 0;
  Element_GetDeformLinks(group, nullptr, nullptr, nullptr, &position);
  EXPECT_EQ(std::memcmp(&bytes_[std::size_t(position) + 8], "GRUP", 4), 0);

  // Only the group has a display mesh, pointing at its chunks.
  GroupDisplayMesh* mesh = Group_Record(group)->mesh;
  ASSERT_TRUE(mesh);
  EXPECT_EQ(mesh->source.modelFile, modelFile_);
  EXPECT_EQ(mesh->useCount, 1);
  EXPECT_EQ(mesh->source.slots[0].id, kCORD);
  EXPECT_EQ(std::memcmp(&bytes_[mesh->source.slots[1].position - 8], "ELEM", 4), 0);
  EXPECT_EQ(MeshListFirst(), mesh);
  EXPECT_EQ(Atlas::ObjectNodeNext(mesh), nullptr);
}

TEST_F(ObjectFormReadingTest, AFileWithoutObjectsIsRefused) {
  Write([](auto& s) { Form(s, MakeFourCC("ILBM"), [&] { Chunk(s, MakeFourCC("BODY"), Bytes(4)); }); });
  EXPECT_EQ(ReadModelFile(modelFile_), 0);
  ASSERT_EQ(feedback_.alerts.size(), 1u);
  EXPECT_NE(feedback_.alerts[0].find("is not an object file"), std::string::npos) << feedback_.alerts[0];
  EXPECT_NE(feedback_.alerts[0].find(path_.filename().string()), std::string::npos);
  EXPECT_TRUE(readers_.made.empty());

  fs::remove(path_);
  feedback_.alerts.clear();
  EXPECT_EQ(ReadModelFile(modelFile_), 0);
  ASSERT_EQ(feedback_.alerts.size(), 1u);
  EXPECT_NE(feedback_.alerts[0].find("could not be read"), std::string::npos);
}

}  // namespace
