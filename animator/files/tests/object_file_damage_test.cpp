// Object files cut short, damaged byte by byte or claiming absurd counts:
// the import either succeeds or leaves the scene as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <limits>

#include "animator/files/display_mesh_passes.h"
#include "animator/scene/display_mesh_services.h"
#include "animator/files/mesh_part_loading.h"
#include "animator/files/object_camera_form.h"
#include "animator/files/object_file_import.h"
#include "animator/files/object_file_writer.h"
#include "animator/files/object_light_smoke_forms.h"
#include "animator/files/tests/object_file_test_support.h"
#include "animator/scene/linking.h"
#include "base/files/fs_locator.h"
#include "base/user_hooks.h"

namespace {

using namespace object_file_test;
using namespace FactIds;

// Feeds byte arrays through a scratch file to the importer and checks that a refused import leaves
// no elements and no meshes. Each import has to start from an empty scene, which is why the
// helpers end with Clear.
class ObjectFileDamageTest : public ObjectFileFixture {
 protected:
  // The mesh services of the program, so that a removed import's meshes go.
  void SetUp() override {
    ObjectFileFixture::SetUp();
    DisplayMeshes::Install(&meshes_);
  }
  void TearDown() override {
    ObjectFileFixture::TearDown();
    // The services stay installed while the base fixture cleans up, and are taken out before the
    // member they point to is destroyed.
    DisplayMeshes::Install(nullptr);
  }
  // A camera with a wide name holding a cube group, and a light: every
  // reader and the hierarchy take part.
  Bytes Sample() {
    // The group comes from importing a small cube file, so that it carries real meshes when the
    // sample is written out. The file lists only the camera and the light; the group gets in as
    // the camera's child through the hierarchy mode.
    const fs::path cube = Path("damage-cube");
    WriteBytes(cube, ObjectFile({CubeGroup()}));
    EXPECT_TRUE(ImportObjectFile(kImportSilent, Atlas::FS_Locator(cube.c_str()), Atlas::FS_Locator()));
    Element* group = OfKind(kKindGroup).at(0);
    Element* camera = Make(kKindCamera);
    Element_SetName(camera, FWDynamicString("Kam\xC3\xA9ra"));
    Element_SetParentAll(camera, {group});
    Element* light = Make(kKindLight);
    const fs::path out = Path("damage-sample");
    EXPECT_TRUE(WriteObjectFile(Atlas::FS_Locator(out.c_str()), {camera, light}, kObjectListHierarchy, 0));
    // The elements used to write the sample must go, or the checks for an empty scene would count
    // them.
    Clear();
    return ReadBytes(out);
  }
  void Clear() {
    // Takes the head afresh on every round, and unlinks the element before deleting it so that the
    // list does not hold a dead pointer.
    while (Element* e = Element_ListHead()) {
      ElementList_Remove(e);
      Element_Delete(e);
    }
    MeshListFreeAll();
  }
  Element* ImportBytes(const Bytes& b, std::int32_t mode) {
    // The scratch path is made once and then overwritten, because the damage test imports a great
    // many variants.
    if (scratch_.empty()) scratch_ = Path("damaged");
    WriteBytes(scratch_, b);
    return ImportObjectFile(mode, Atlas::FS_Locator(scratch_.c_str()), Atlas::FS_Locator());
  }
  // After an import that answered none nothing of it may be left.
  void ExpectImportedOrNothing(const Bytes& b, const std::string& what, std::initializer_list<std::int32_t> modes) {
    for (std::int32_t mode : modes) {
      SCOPED_TRACE(what + (mode == kImportSilent ? " silent" : " interactive"));
      // Damage may go unnoticed, for example in a byte that has no influence on the result, so a
      // successful import is accepted as it is. Only a null answer is held to leaving nothing.
      if (!ImportBytes(b, mode)) {
        EXPECT_EQ(Element_CountAll(), 0);
        EXPECT_EQ(MeshListFirst(), nullptr);
        for (auto& [kind, routines] : kinds_) EXPECT_EQ(routines.live, 0) << kind;
      }
      Clear();
    }
  }
  fs::path scratch_;
  DisplayMeshLibrary meshes_;
};

// Offsets of the id and size bytes of every chunk and FORM of the file.
std::vector<std::size_t> HeaderBytes(const Bytes& b, std::size_t at, std::size_t end) {
  // Walks one level of chunks and recurses into each FORM. A parent's offsets come before its
  // children's and those before the next sibling's, so for a well-formed file the list is
  // ascending, which the binary search in the test relies on.
  std::vector<std::size_t> out;
  while (at + 8 <= end) {
    // Sizes are stored with the highest byte first: 00 00 01 2C is 300.
    const std::uint32_t size = std::uint32_t(b[at + 4]) << 24 | std::uint32_t(b[at + 5]) << 16 |
                               std::uint32_t(b[at + 6]) << 8 | b[at + 7];
    const bool form = std::memcmp(&b[at], "FORM", 4) == 0;
    // A FORM has four more bytes, its type, ahead of its children. One at offset 0 with size 100
    // gives offsets 0 to 11, and its children are walked from 12 up to 108.
    for (std::size_t k = 0; k < (form ? 12u : 8u); ++k) out.push_back(at + k);
    if (form) {
      const std::vector<std::size_t> inner = HeaderBytes(b, at + 12, std::min<std::size_t>(end, at + 8 + size));
      out.insert(out.end(), inner.begin(), inner.end());
    }
    // The step is 8 plus the size with no pad byte after odd sizes, and the sum is made in size_t.
    at += 8 + std::size_t(size);
  }
  return out;
}

TEST_F(ObjectFileDamageTest, CutShortOrDamagedFilesImportOrLeaveNothing) {
  const Bytes sample = Sample();
  // Guards against an empty sample or a failed header walk, with which the loops below would pass
  // without testing much.
  ASSERT_GT(sample.size(), 1000u);
  ASSERT_TRUE(ImportBytes(sample, kImportSilent));
  Clear();
  // Besides the header offsets, every length divisible by 29 is tried, starting with 0, the empty
  // file.
  const std::vector<std::size_t> headers = HeaderBytes(sample, 0, sample.size());
  ASSERT_GT(headers.size(), 200u);
  // Cut inside every chunk header and every few bytes of the bodies.
  for (std::size_t length = 0; length < sample.size(); ++length)
    if (length % 29 == 0 || std::binary_search(headers.begin(), headers.end(), length))
      ExpectImportedOrNothing(Bytes(sample.begin(), sample.begin() + std::ptrdiff_t(length)),
                              "cut at " + std::to_string(length), {kImportSilent});
  // Written to the highest byte of a size, 0x7F and 0xFF make it at least 0x7F000000 or
  // 0xFF000000, far beyond the file, while 0x00 leaves a small size unchanged and is skipped
  // below.
  for (std::size_t at : headers)
    for (std::uint8_t value : {std::uint8_t(0x00), std::uint8_t(0x7F), std::uint8_t(0xFF)}) {
      Bytes damaged = sample;
      // Equal bytes would just import the undamaged sample again.
      if (damaged[at] == value) continue;
      damaged[at] = value;
      ExpectImportedOrNothing(damaged, "byte " + std::to_string(at) + " = " + std::to_string(value),
                              {kImportSilent, kImportInteractive});
    }
}

TEST_F(ObjectFileDamageTest, ChildCountsNearTheLimitDoNotOverflow) {
  Element* camera = Make(kKindCamera);
  Element* light = Make(kKindLight);
  const Bytes file = Build([&](Atlas::Strm_Stream& s) {
    Form(s, k3DFL, [&] {
      Form(s, kFHDR, [&] { Chunk(s, kTVER, Bytes(8)); });
      // Each count claims far more or fewer children than the five objects in the file. The import
      // must still succeed and keep all five, so an excessive count alone is not damage.
      WriteObjectCamera(s, camera, INT_MAX, INT_MAX);
      WriteObjectLight(s, light, INT_MAX, INT_MAX);
      WriteObjectCamera(s, camera, INT_MAX, 0);
      WriteObjectLight(s, light, INT_MIN, 0);
      WriteObjectCamera(s, camera, INT_MIN, 0);
    });
  });
  // Deletes the two source elements, so that the counts below cover imported objects only; camera
  // and light must not be used after this.
  Clear();
  for (std::int32_t mode : {kImportSilent, kImportInteractive}) {
    Element* modelFile = ImportBytes(file, mode);
    ASSERT_TRUE(modelFile);
    EXPECT_EQ(OfKind(kKindCamera).size(), 3u);
    EXPECT_EQ(OfKind(kKindLight).size(), 2u);
    Clear();
  }
}

TEST_F(ObjectFileDamageTest, ACancelWhileTheMeshesLoadLeavesTheSceneAsItWas) {
  Element* camera = Make(kKindCamera);
  int polls = 0;
  UserHooks hooks;
  // The first poll lets the import go on and the second cancels it. With two cube groups there is
  // still work to abandon at that moment.
  hooks.pollCancelKey = [&](std::uint8_t& cancelled) { cancelled = ++polls >= 2; };
  const UserHooks previous = User_SetHooks(hooks);
  Element* imported = ImportBytes(ObjectFile({CubeGroup(), CubeGroup()}), kImportSilent);
  // The hook refers to the local polls, so the former hooks go back before the checks and before
  // that variable ends.
  User_SetHooks(previous);
  EXPECT_EQ(imported, nullptr);
  // Exactly two polls means that the import did not ask again once it was cancelled.
  EXPECT_EQ(polls, 2);
  EXPECT_EQ(Element_CountAll(), 1);
  // The camera that was there before must survive as the same element, so undoing the import may
  // not simply empty the scene.
  EXPECT_EQ(Element_ListHead(), camera);
  EXPECT_EQ(MeshListFirst(), nullptr);
  EXPECT_EQ(kinds_.at(kKindGroup).live, 0);
}

TEST_F(ObjectFileDamageTest, AFolderOrAMissingFileIsRefused) {
  const fs::path folder = Path("folder");
  fs::create_directory(folder);
  // The folder exists but is no file, and the other path was not created. Both must give null and
  // an alert in interactive mode.
  for (const fs::path& p : {folder, Path("missing")}) {
    SCOPED_TRACE(p.string());
    feedback_.alerts.clear();
    EXPECT_EQ(ImportObjectFile(kImportInteractive, Atlas::FS_Locator(p.c_str()), Atlas::FS_Locator()), nullptr);
    EXPECT_FALSE(feedback_.alerts.empty());
    EXPECT_EQ(Element_CountAll(), 0);
  }
  fs::remove(folder);
}

}  // namespace
