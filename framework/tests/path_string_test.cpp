#include "framework/path_string.h"

#include <gtest/gtest.h>

#include <string>

#include "base/tests/scratch_folder.h"
#include "framework/file_dialog.h"
#include "framework/save_request.h"
#include "framework/tests/file_dialog_double.h"
#include "framework/tests/headless_fixture.h"

namespace {

std::string Text(const FWString& s) { return std::string(s.Data(), s.Length()); }

TEST(PathString, ComponentOperations) {
  // Without a separator there is no last component to split off: "b.txt" gives an empty name and
  // removal empties the path. A file directly under the root leaves "/" behind.
  const struct {
    const char* path;
    const char* fileName;
    const char* removed;  // after RemoveLastComponent
  } parts[] = {
      {"/a/b.txt", "b.txt", "/a"}, {"/b.txt", "b.txt", "/"}, {"/a/", "", "/a"},
      {"b.txt", "", ""},           {"", "", ""},             {"/", "", ""},
  };
  for (const auto& c : parts) {
    FWPathString p(c.path);
    // The old text shows that GetFileName clears its result when there is no name.
    FWStr<255> name("stale");
    p.GetFileName(name);
    EXPECT_EQ(Text(name), c.fileName) << c.path;
    p.RemoveLastComponent();
    EXPECT_EQ(Text(p), c.removed) << c.path;
  }

  // Exactly one separator ends up between the parts, whichever side brings one. An empty path
  // still gains a leading separator.
  const struct {
    const char* path;
    const char* component;
    const char* joined;
  } appends[] = {
      {"/a/", "/b", "/a/b"}, {"/a", "b", "/a/b"}, {"/a/", "b", "/a/b"}, {"/a", "/b", "/a/b"}, {"", "b", "/b"},
  };
  for (const auto& c : appends) {
    FWPathString p(c.path);
    p.AppendComponent(c.component);
    EXPECT_EQ(Text(p), c.joined) << c.path << " + " << c.component;
  }

  // A bare name is replaced as a whole, although GetFileName reports none for it.
  const struct {
    const char* path;
    const char* name;
    const char* replaced;
  } replaces[] = {
      {"/docs/old.prj", "new.prj", "/docs/new.prj"},
      {"old.prj", "new.prj", "new.prj"},
      {"/old.prj", "new.prj", "/new.prj"},
  };
  for (const auto& c : replaces) {
    FWPathString p(c.path);
    p.ReplaceFileName(FWStr<63>(c.name));
    EXPECT_EQ(Text(p), c.replaced) << c.path;
  }
}

TEST(PathString, OtherSeparatorsAndCopies) {
  FWPathString p(nullptr);
  EXPECT_TRUE(p.IsEmpty());
  EXPECT_EQ(p.separator, '/');
  p.separator = '\\';
  p.SetText("C:\\docs\\old.prj");
  p.SetText(nullptr);  // changes nothing
  FWPathString copy(p);
  EXPECT_EQ(copy.separator, '\\');
  FWPathString assigned("/x");
  // Assignment must carry the separator along with the text; with "/" the backslash path could not
  // be split at its last component.
  assigned = p;
  EXPECT_EQ(assigned.separator, '\\');
  assigned.ReplaceFileName(FWStr<63>("new.prj"));
  EXPECT_EQ(Text(assigned), "C:\\docs\\new.prj");
  assigned.RemoveLastComponent();
  // The first removal leaves "C:\docs", this one "C:".
  assigned.RemoveLastComponent();
  EXPECT_EQ(Text(assigned), "C:");  // only "/" is a root
}

TEST(PathString, FileExistsForFilesAndFolders) {
  ScratchFolder dir;
  dir.WriteFile("f.txt", "x");
  EXPECT_TRUE(FWFileExists(FWPathString(dir.Path("f.txt").c_str())));
  EXPECT_TRUE(FWFileExists(FWPathString(dir.Path().c_str())));
  EXPECT_FALSE(FWFileExists(FWPathString(dir.Path("absent").c_str())));
  EXPECT_FALSE(FWFileExists(FWPathString("")));
}

class SaveRequestTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    FileDialogs::Install(&dialogs);
  }
  void TearDown() override {
    FileDialogs::Install(nullptr);
    HeadlessTest::TearDown();
  }
  ScriptedDialogs dialogs;
};

TEST_F(SaveRequestTest, OffersTheNameWithoutItsExtensionAndKeepsTheChosenPath) {
  FWSaveRequest request("Save swatches as:");
  request.SetDefaultName(FWStr<63>("Colours.swt"));
  request.AddFileType(Atlas::MakeFourCC("SWAT"), "Swatches");
  request.AddFileType(Atlas::MakeFourCC("TEXT"), "Text");
  // The starting text proves that GetPath overwrites its argument even after a cancelled run.
  FWPathString path("/untouched");
  EXPECT_FALSE(request.Run());  // cancelled
  request.GetPath(path);
  EXPECT_TRUE(path.IsEmpty());
  // The extension is cut from the offered name: "Colours.swt" becomes "Colours".
  EXPECT_EQ(dialogs.offeredName, "Colours");
  ASSERT_EQ(dialogs.lastFilters.size(), 2u);
  EXPECT_EQ(dialogs.lastFilters[1].name, "Text");

  dialogs.answer = "/home/u/Colours.swt";
  EXPECT_TRUE(request.Run());
  request.GetPath(path);
  EXPECT_EQ(Text(path), "/home/u/Colours.swt");
  EXPECT_EQ(path.separator, '/');
  EXPECT_EQ(dialogs.titles.back(), "Save swatches as:");
}

TEST_F(SaveRequestTest, OpenDialogAddsAllFilesAndRemembersTheFilterChosen) {
  FWFileDialog first("Open project:");
  first.AddFilter("Projects", {Atlas::MakeFourCC("PROJ")});
  dialogs.answer = "/p/a.prj";
  // Filters count from 0, so this picks the "All Files" entry, which follows the one added above.
  dialogs.filterToChoose = 1;
  ASSERT_TRUE(first.RunOpen());
  EXPECT_EQ(Text(first.GetPath()), "/p/a.prj");
  ASSERT_EQ(dialogs.lastFilters.size(), 2u);
  EXPECT_EQ(dialogs.lastFilters[1].name, "All Files");
  EXPECT_EQ(dialogs.lastFilters[1].types[0], Atlas::MakeFourCC("****"));

  FWFileDialog second("Open project:");
  // A new object with no filters of its own still starts from the choice made in the first dialog.
  ASSERT_TRUE(second.RunOpen());
  EXPECT_EQ(dialogs.preselected, 1);
  FWFileDialog withFolder("Open project:");
  withFolder.SetDefaultFolder("/p");
  ASSERT_TRUE(withFolder.RunOpen());
  EXPECT_EQ(dialogs.preselected, -1);  // a starting folder preselects nothing
}

}  // namespace
