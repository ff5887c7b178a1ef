// Path texts on the file system and the file search list.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "framework/file_search_list.h"
#include "framework/path_string.h"

namespace {

namespace fs = std::filesystem;

class PathTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = std::string(std::getenv("HOME")) + "/paths/";
    fs::remove_all(root);
    fs::create_directories(root + "folder");
    std::ofstream(root + "file.txt") << "x";
  }
  std::string root;
};

TEST_F(PathTextTest, FilesAndFoldersAreToldApartMadeAndDeleted) {
  const FWPathString file((root + "file.txt").c_str()), folder((root + "folder").c_str()),
      missing((root + "missing").c_str()), empty("");
  EXPECT_TRUE(file.IsRegularFile());
  EXPECT_FALSE(file.IsFolder());
  EXPECT_TRUE(folder.IsFolder());
  EXPECT_FALSE(folder.IsRegularFile());
  EXPECT_FALSE(missing.IsRegularFile() || missing.IsFolder());
  EXPECT_FALSE(empty.IsRegularFile() || empty.IsFolder() || empty.MakeFolder() || empty.DeleteFile());
  // A folder is never deleted as a file; a link goes without its target.
  EXPECT_FALSE(folder.DeleteFile());
  EXPECT_TRUE(fs::exists(root + "folder"));
  fs::create_symlink(root + "file.txt", root + "link");
  EXPECT_TRUE(FWPathString((root + "link").c_str()).DeleteFile());
  EXPECT_TRUE(fs::exists(root + "file.txt"));
  EXPECT_TRUE(file.DeleteFile());
  EXPECT_FALSE(file.DeleteFile());
  const FWPathString made((root + "made").c_str());
  EXPECT_TRUE(made.MakeFolder());
  EXPECT_TRUE(made.MakeFolder());  // already there
  EXPECT_FALSE(FWPathString((root + "no/such/parent").c_str()).MakeFolder());
}

TEST_F(PathTextTest, TheSearchListTriesItsFoldersThenAsksAndRemembersThePick) {
  std::vector<std::string> asked;
  std::string pick;
  bool answer = true;
  FWFileSearchList list({[&](const std::string& m) {
                           asked.push_back(m);
                           return answer;
                         },
                         [&](const std::string&, std::string& path) {
                           path = pick;
                           return !pick.empty();
                         }});
  fs::create_directories(root + "moved");
  std::ofstream(root + "moved/scene.prj") << "p";
  std::string path = root + "old/scene.prj";
  // Not remembered yet: the user is asked and picks it.
  pick = root + "moved/scene.prj";
  ASSERT_TRUE(list.Locate(path));
  EXPECT_EQ(path, root + "moved/scene.prj");
  EXPECT_EQ(asked, (std::vector<std::string>{"Please locate the file \"scene.prj\"."}));
  EXPECT_EQ(list.Folders(), (std::vector<std::string>{root + "moved"}));
  // The next file of that folder is found without a question.
  std::ofstream(root + "moved/texture.png") << "t";
  path = root + "old/texture.png";
  ASSERT_TRUE(list.Locate(path));
  EXPECT_EQ(path, root + "moved/texture.png");
  EXPECT_EQ(asked.size(), 1u);
  EXPECT_EQ(list.Found(), 2);
  // A path that exists is left alone; a cancel or a missing pick finds nothing.
  ASSERT_TRUE(list.Locate(path));
  path = root + "old/gone.png";
  answer = false;
  EXPECT_FALSE(list.Locate(path));
  answer = true;
  pick = root + "moved/none.png";
  EXPECT_FALSE(list.Locate(path));
  EXPECT_EQ(path, root + "old/gone.png");
  // Adding a folder or a file's folder, once.
  list.Add(root + "folder");
  list.Add(root + "folder/x.txt");
  list.Add(root + "moved/scene.prj");
  EXPECT_EQ(list.Folders(), (std::vector<std::string>{root + "moved", root + "folder"}));
}

}  // namespace
