// The scene fixture's set-up and tear-down, compiled once for every test
// program that uses it.
#include "animator/scene/tests/scene_test_support.h"

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>

#include "base/files/fs_folders.h"
#include "base/files/fs_locator.h"

namespace scene_test {

// mkdtemp fills in the six X's inside pattern itself, so folder_ is copied only afterwards. TMPDIR
// counts only as an absolute path: unset, or a value such as "tmp", gives a folder under /tmp.
void OwnTempFolder::Make() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && base[0] == '/' ? base : "/tmp") + "/scene_temp_XXXXXX";
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  folder_ = pattern;
  Atlas::FS_CreateFolderRegistry();
  Atlas::FS_RegisterFolder(Atlas::kFolderTemp, Atlas::FS_Locator(folder_.c_str()));
}

// The registry is cleared even when Make stopped early. The empty test keeps remove_all from
// running without a path, and clearing folder_ makes a second call stop there. A failed removal is
// ignored through the error code.
void OwnTempFolder::Remove() {
  Atlas::FS_ClearFolderRegistry();
  if (folder_.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
  folder_.clear();
}

SceneTest::SceneTest() = default;
SceneTest::~SceneTest() = default;

void SceneTest::SetUp() {
  Element_ResetRegistry();
  ChangeQueue_Clear();
  DirtyChannels_Clear();
  for (int32_t kind : kKindsInStartupOrder) {
    Element_RegisterKind(kind);
    // routines_ keeps ownership and the element registry gets the bare pointer, so TearDown has to
    // unset the routines of each kind.
    routines_[kind] = std::make_unique<TestKindRoutines>(kind);
    Element_SetKindRoutines(kind, routines_[kind].get());
  }
  Scene_Start();
  ChannelWindows::Install(&windows_);
  PluginHost::Install(&host_);
  Elements::Install(&elements_);
  Rigging::Install(&rigging_);
  Views::Install(&views_);
  Shell::Install(&shell_);
  ON_CALL(shell_, NewElementsAnimated()).WillByDefault(::testing::Return(true));
  // Tests that expect particular events add their own expectations.
  EXPECT_CALL(host_, PluginHost_NotifyElement(::testing::_, ::testing::_, ::testing::_))
      .Times(::testing::AnyNumber());
  ON_CALL(views_, DisplayBrightness()).WillByDefault(::testing::Return(1.0));
  ON_CALL(elements_, LightGetAttributeSource(::testing::_, ::testing::_))
      .WillByDefault(::testing::ReturnArg<0>());
}

void SceneTest::TearDown() {
  // Elements go first, while the kind routines and service doubles are still installed. The alive
  // count at the end then shows elements that this deletion missed.
  ElementList_DeleteAll();
  ChangeQueue_Clear();
  DirtyChannels_Clear();
  for (int32_t kind : kKindsInStartupOrder) Element_SetKindRoutines(kind, nullptr);
  ChannelWindows::Install(nullptr);
  PluginHost::Install(nullptr);
  Elements::Install(nullptr);
  Rigging::Install(nullptr);
  Views::Install(nullptr);
  Shell::Install(nullptr);
  Element_ResetRegistry();
  Scene_Stop();
  EXPECT_EQ(TestKindRoutines::alive, 0) << "elements left alive";
}

}  // namespace scene_test
