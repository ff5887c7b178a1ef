// Projection locks in a project file, through the program's save and open:
// the held matrices come back, and a damaged lock table fails the open
// without touching the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "rendered_scene_fixture.h"
#include "animator/elements/camera_lock_set.h"
#include "animator/files/object_file_format.h"
#include "animator/files/project_operations.h"
#include "animator/scene/materials_services.h"
#include "animator/scene/map_record.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "base/files/chunk_io.h"
#include "base/files/strm_stream.h"
#include "base/math/matrix4.h"
#include "base/object_list.h"
#include "base/string_lists.h"

namespace {

namespace fs = std::filesystem;

std::vector<char> FileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& path, const std::vector<char>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
}

std::uint32_t BigEndianAt(const std::vector<char>& b, std::size_t at) {
  return std::uint32_t(std::uint8_t(b[at])) << 24 | std::uint32_t(std::uint8_t(b[at + 1])) << 16 |
         std::uint32_t(std::uint8_t(b[at + 2])) << 8 | std::uint8_t(b[at + 3]);
}

void PutBigEndian(std::vector<char>& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + std::size_t(i)] = char(v >> (24 - 8 * i));
}

class CameraLocksProjectTest : public rendered_scene::RenderedSceneTest {
 protected:
  void TearDown() override {
    CLSet_FreeAll();
    RenderedSceneTest::TearDown();
  }
  // Two texture maps for the camera, the second locked on the group with
  // the matrix.
  static Atlas::ObjectNode* Lock(Element* camera, Element* group, const Atlas::Matrix4& m) {
    for (int i = 0; i < 2; ++i) {
      Atlas::ObjectNode* map = Materials::Require("materials").MapRecordCreateDefault(camera);
      static_cast<MapRecord*>(map)->role = 1;  // a texture: saved with the camera
      Atlas::ObjectNode* head = Element_GetTextureMaps(camera);
      Atlas::ObjectNodeInsertAfter(head ? Atlas::ObjectNodeLast(head) : nullptr, map);
      if (!head) Element_SetTextureMaps(camera, map);
    }
    Atlas::ObjectNode* map = Atlas::ObjectNodeLast(Element_GetTextureMaps(camera));
    GetGlobalCLSet().Add(camera, group, map, &m);
    return map;
  }
  // A project whose camera's second texture map is locked on the imported
  // group, with a matrix no float holds exactly; saved.
  void SaveLockedProject() {
    ASSERT_TRUE(NewProject(Atlas::FS_Locator(File().c_str()))) << LastAlert();
    Element* group = ImportTriangle("triangle.fact");
    ASSERT_NE(group, nullptr);
    Element* camera = Element_FirstOfKind(kKindCamera);
    ASSERT_NE(camera, nullptr);
    held_.m[3][0] = 1.0 / 3;
    held_.m[0][1] = 0.1;
    held_.m[2][2] = std::sqrt(2.0);
    Lock(camera, group, held_);
    ASSERT_TRUE(SaveProject(FWStr<1>(""))) << LastAlert();
  }
  // Each element of the matrix as the nearest float.
  static bool AsFloats(const Atlas::Matrix4& back, const Atlas::Matrix4& held) {
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c)
        if (back.m[r][c] != double(float(held.m[r][c]))) return false;
    return true;
  }
  fs::path File() const { return folder_ / "locks.prj"; }
  // The offset of the lock table's FORM header in the saved file.
  static std::size_t LockForm(const std::vector<char>& bytes) {
    const std::string tag = "CMLS";
    const auto at = std::search(bytes.begin(), bytes.end(), tag.begin(), tag.end());
    EXPECT_NE(at, bytes.end());
    return at == bytes.end() ? 0 : std::size_t(at - bytes.begin()) - 8;
  }

  Atlas::Matrix4 held_;
};

TEST_F(CameraLocksProjectTest, AReopenedProjectHoldsTheLockedMatricesAsTheNearestFloats) {
  SaveLockedProject();
  FreeScene();
  CLSet_FreeAll();
  ASSERT_TRUE(OpenProject()) << LastAlert();

  Element* camera = Element_FirstOfKind(kKindCamera);
  Element* group = Element_FirstOfKind(kKindGroup);
  ASSERT_NE(camera, nullptr);
  ASSERT_NE(group, nullptr);
  ASSERT_EQ(GetGlobalCLSet().Count(), 1);
  Atlas::Matrix4 back;
  ASSERT_TRUE(GetGlobalCLSet().FindMatrix(camera, group, Atlas::ObjectNodeAt(Element_GetTextureMaps(camera), 2), &back));
  EXPECT_TRUE(AsFloats(back, held_));
}

// A merged project's locks join the open project's on the merged camera,
// group and map; a merge that fails on a damaged lock table leaves the open
// project's locks as they were.
TEST_F(CameraLocksProjectTest, AMergedProjectsLocksJoinTheOpenOnesAndAFailedMergeKeepsThem) {
  SaveLockedProject();
  FreeScene();
  CLSet_FreeAll();
  ASSERT_TRUE(NewProject(Atlas::FS_Locator((folder_ / "open.prj").c_str()))) << LastAlert();
  Element* ownGroup = ImportTriangle("own.fact");
  ASSERT_NE(ownGroup, nullptr);
  Element* ownCamera = Element_FirstOfKind(kKindCamera);
  Atlas::Matrix4 own;
  own.m[3][1] = 7;
  Atlas::ObjectNode* ownMap = Lock(ownCamera, ownGroup, own);

  ASSERT_TRUE(MergeProjectFromFile(Atlas::FS_Locator(File().c_str()), nullptr)) << LastAlert();
  ASSERT_EQ(GetGlobalCLSet().Count(), 2);
  Atlas::Matrix4 back;
  EXPECT_TRUE(GetGlobalCLSet().FindMatrix(ownCamera, ownGroup, ownMap, &back));
  EXPECT_EQ(back.m[3][1], 7);
  Element* mergedCamera = Element_NextOfKind(ownCamera);
  ASSERT_NE(mergedCamera, nullptr);
  Element* mergedGroup = nullptr;
  for (Element* g = Element_FirstOfKind(kKindGroup); g; g = Element_NextOfKind(g))
    if (g != ownGroup) mergedGroup = g;
  ASSERT_NE(mergedGroup, nullptr);
  Atlas::ObjectNode* mergedMap = Atlas::ObjectNodeAt(Element_GetTextureMaps(mergedCamera), 2);
  ASSERT_TRUE(GetGlobalCLSet().FindMatrix(mergedCamera, mergedGroup, mergedMap, &back));
  EXPECT_TRUE(AsFloats(back, held_));

  std::vector<char> damaged = FileBytes(File());
  PutBigEndian(damaged, LockForm(damaged) + 16, 0x4c494e58u);  // 'LINX'
  WriteBytes(File(), damaged);
  EXPECT_FALSE(MergeProjectFromFile(Atlas::FS_Locator(File().c_str()), nullptr));
  EXPECT_EQ(GetGlobalCLSet().Count(), 2);
  EXPECT_TRUE(GetGlobalCLSet().FindMatrix(ownCamera, ownGroup, ownMap, nullptr));
  EXPECT_TRUE(GetGlobalCLSet().FindMatrix(mergedCamera, mergedGroup, mergedMap, nullptr));
}

// A negative count, a record that is not 'LINF', and a count one short (the
// content ends before the FORM does) each fail the open with the read-error
// alert; the open writes nothing into the file.
TEST_F(CameraLocksProjectTest, ADamagedLockTableFailsTheOpenAndLeavesTheFile) {
  SaveLockedProject();
  const std::vector<char> saved = FileBytes(File());
  const std::size_t form = LockForm(saved);
  ASSERT_GT(form, 0u);
  const std::size_t count = form + 12;
  ASSERT_EQ(BigEndianAt(saved, count), 1u);
  ASSERT_EQ(std::string(saved.begin() + std::ptrdiff_t(count) + 4, saved.begin() + std::ptrdiff_t(count) + 8), "LINF");
  struct Case {
    const char* what;
    std::size_t at;
    std::uint32_t value;
  };
  for (const Case& k : {Case{"negative count", count, 0xffffffffu}, Case{"not LINF", count + 4, 0x4c494e58u},
                        Case{"content short of the FORM", count, 0}}) {
    SCOPED_TRACE(k.what);
    std::vector<char> damaged = saved;
    PutBigEndian(damaged, k.at, k.value);
    WriteBytes(File(), damaged);
    FreeScene();
    CLSet_FreeAll();
    const std::size_t alerts = feedback_->feedback.alerts.size();
    EXPECT_FALSE(OpenProject());
    ASSERT_EQ(feedback_->feedback.alerts.size(), alerts + 1);
    FWDynamicString expected;
    GetIndStringToFWString(expected, 25102, kAlertProjectReadFailed);  // the alerts list
    const std::string text = expected.CString();
    EXPECT_EQ(LastAlert().substr(0, text.find('^')), text.substr(0, text.find('^')));
    EXPECT_NE(LastAlert().find("locks.prj"), std::string::npos) << LastAlert();
    EXPECT_EQ(FileBytes(File()), damaged);
  }
}

}  // namespace
