// Reading a scene from a file through the base streams.
#include <gtest/gtest.h>

#include "base/files/fs_exceptions.h"
#include "base/fbx/fbx_read.h"
#include "base/fbx/fbx_scene.h"
#include "base/fbx/tests/support/fbx_fixtures.h"
#include "base/tests/scratch_folder.h"

namespace Atlas {
namespace {

using namespace FbxTest;

// Writes scene files into a scratch folder and checks that FbxReadScene reads a whole one, raises
// FS_FileNotFoundX for a missing one and FbxFormatErrorX for a cut or an empty one.
TEST(FbxReadFile, AFileOnDiskIsReadWholeAndAMissingOneRaises) {
  ScratchFolder folder;
  const std::vector<std::uint8_t> bytes = WriteFile(SkinnedScene(), {7500, Form::kBinaryCompressed});
  folder.WriteFile("walk.fbx", std::string(bytes.begin(), bytes.end()));
  const auto scene = FbxReadScene(folder.Locator("walk.fbx"), {});
  EXPECT_EQ(scene->Version(), 7500u);
  EXPECT_NE(scene->FindModel("Ankle"), nullptr);
  EXPECT_THROW(FbxReadScene(folder.Locator("none.fbx"), {}), FS_FileNotFoundX);
  // The first 400 bytes keep the true beginning of the file, so the refusal comes from the missing
  // rest.
  folder.WriteFile("cut.fbx", std::string(bytes.begin(), bytes.begin() + 400));
  EXPECT_THROW(FbxReadScene(folder.Locator("cut.fbx"), {}), FbxFormatErrorX);
  folder.WriteFile("empty.fbx", "");
  EXPECT_THROW(FbxReadScene(folder.Locator("empty.fbx"), {}), FbxFormatErrorX);
}

}  // namespace
}  // namespace Atlas
