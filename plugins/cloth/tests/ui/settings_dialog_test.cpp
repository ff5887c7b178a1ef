// The settings dialog headless: what its items show and enable for the
// selected object, the role popup, the data folder's texts, the rename and
// delete buttons on real folders, and what OK and Cancel keep.
#include <cmath>
#include <set>
#include <string>

#include "plugins/cloth/data_folder.h"
#include "plugins/cloth/substeps_channel.h"
#include "plugins/cloth/tests/ui/cloth_ui_host.h"
#include "plugins/cloth/veltrix_dialog.h"

namespace cloth_ui_test {
namespace {

// Runs the settings dialog on a fake host whose controls are plain records. Building a
// CVeltrixDialog fills the items from the tag, so a test sets up rows, folder name and files
// first. It then plays the user by changing an item and calling ItemHit, or by clicking the list,
// and checks both the tag and the items. Pop-ups, boxes and the modal loop run inside those calls,
// so their answers are scripted beforehand. The data folder tests work on real directories under
// DataFoldersRoot.
constexpr std::int32_t kRow = 18;

class SettingsDialogTest : public ClothUiTest {
 protected:
  SettingsDialogTest() { AddSettingsLayout(); }
  // Real folders outlive a test, so they are removed here, which also happens when a test stops
  // early. A root that was never made is no error for remove_all.
  ~SettingsDialogTest() override { fs::remove_all(DataFoldersRoot()); }

  std::int32_t RowTop(int row) const { return listBounds.top + 4 + row * kRow; }
  // The name starts 24 pixels into the content (4, the 16-pixel icon, 4), and the click goes 10
  // further to be clear of its edge. ClickIcon stays within the icon cell, so the two take
  // different paths through the list.
  void ClickName(int row) { ClickList(listBounds.left + 4 + 24 + 10, RowTop(row) + 5); }
  void ClickIcon(int row) { ClickList(listBounds.left + 4 + 8, RowTop(row) + 9); }
  bool Enabled(std::int32_t id) { return Item(id).enabled != 0; }
  // Only the ids passed in can come back, so an item left out of the list goes unchecked.
  // Comparing whole sets makes a failure print every item that differs at once.
  std::set<std::int32_t> EnabledOf(std::initializer_list<std::int32_t> ids) {
    std::set<std::int32_t> on;
    for (std::int32_t id : ids)
      if (Enabled(id)) on.insert(id);
    return on;
  }
  // The user choosing entry (0 none, 1 deflector, 2 cloth; -1 letting go
  // outside) of the role popup once it shows.
  void ChooseRole(int entry) {
    // The old script is dropped and its position set back to 0, so a second choice in the same
    // test does not replay the first.
    host.mouse.clear();
    host.mouseAt = 0;
    // The popup's bounds are read at the first poll, not when the choice is made, so the points
    // follow where it stands by then. Entries are 16 high below a 2-pixel edge: entry 2 is hit at
    // top + 2 + 32 + 8 = top + 42. Once the script is filled, later polls leave it alone.
    host.onPoll = [this, entry] {
      if (!host.mouse.empty()) return;
      const TW_Rect frame = Item(4).bounds;
      const std::int32_t h = frame.left + 10, v = entry < 0 ? frame.bottom + 20 : frame.top + 2 + 16 * entry + 8;
      host.mouse = {{true, h, v}, {false, h, v}};
    };
  }
  // Built from the tag's folder name at the moment of the call, so the path changes when the
  // folder is renamed.
  fs::path Folder() const { return DataFoldersRoot() / PStrChars(tag->FolderName); }
  void SetFolderName(const char* name) {
    // PStrAppend adds to what is there, so the old name has to be cleared first.
    PStrClear(tag->FolderName);
    PStrAppend(tag->FolderName, name);
  }
};

TEST_F(SettingsDialogTest, ANewTagAndANewRowShowTheirDefaults) {
  AddRows({"Drape"});
  CVeltrixDialog dialog(*tag);
  EXPECT_EQ(host.madeLayout, 4000);
  EXPECT_EQ(host.title, "Veltrix 1.0");
  EXPECT_EQ(Item(10).text, "10");
  EXPECT_EQ(Item(11).text, "500.0");
  EXPECT_EQ(Item(51).value, 0) << "data mode 1, the popup's first entry";
  EXPECT_EQ(Item(4).visible, 0);
  // No object selected: nothing of the options panel is enabled.
  EXPECT_FALSE(Enabled(19));
  EXPECT_EQ(Item(17).text, "");
  // A missing data folder: no files, no range, nothing to delete.
  EXPECT_EQ(Item(48).text, PStrChars(tag->FolderName));
  EXPECT_EQ(Item(42).text, "0");
  EXPECT_EQ(Item(43).text, "n/a");
  EXPECT_FALSE(Enabled(44));

  ClickName(0);
  EXPECT_TRUE(tag->Objects.At(0).IsSelected());
  EXPECT_EQ(Item(17).text, "Drape Options");
  EXPECT_TRUE(Enabled(19));
  EXPECT_EQ(Item(19).text, "1");
  // Popup values count from 0 while the stored choices count from 1, so model 3 is value 2 and
  // second model 4 is value 3.
  EXPECT_EQ(Item(24).value, 2) << "model 3";
  EXPECT_EQ(Item(25).text, "200.0");
  EXPECT_EQ(Item(26).text, "1.0");
  EXPECT_EQ(Item(29).value, 3) << "second model 4";
  EXPECT_EQ(Item(30).text, "0.1");
  EXPECT_EQ(Item(31).text, "0.1");
  EXPECT_EQ(LiveDirectoryRefs(), 0);
}

TEST_F(SettingsDialogTest, EachRoleEnablesItsItems) {
  const std::set<std::int32_t> cloth{18, 21, 22, 24, 25, 26, 27, 29, 30, 31, 33, 34, 35, 36, 37};
  const struct {
    std::int32_t role;
    std::set<std::int32_t> enabled;
  } rows[] = {
      {kRoleNone, {}},
      {kRoleDeflector, {22}},
      {kRoleCloth, cloth},
      {kRoleRigid, {18, 22, 24, 25, 26, 27, 33, 34, 35}},
      {7, {}},  // outside 1 to 4: none
  };
  AddRows({"Drape"});
  tag->Objects.At(0).SetSelected(true);
  CVeltrixDialog dialog(*tag);
  // The order makes items switch both ways: going from cloth to rigid must turn 21, 29, 30, 31, 36
  // and 37 off again and keep the rest on.
  for (const auto& row : rows) {
    tag->Objects.At(0).Role = row.role;
    // The role is written straight into the object, which tells the dialog nothing, so the refresh
    // is asked for here.
    dialog.RefreshOptions();
    EXPECT_EQ(EnabledOf({18, 21, 22, 24, 25, 26, 27, 29, 30, 31, 33, 34, 35, 36, 37}), row.enabled)
        << "role " << row.role;
    EXPECT_TRUE(Enabled(19));
    // A state already right is not set again.
    const int sets = host.calls["SetControlEnable"];
    dialog.RefreshOptions();
    EXPECT_EQ(host.calls["SetControlEnable"], sets) << "role " << row.role;
  }
}

TEST_F(SettingsDialogTest, SwitchingTheModelRelabelsItsValuesAndKeepsEachModelsOwn) {
  AddRows({"Drape"});
  tag->Objects.At(0).Role = kRoleCloth;
  tag->Objects.At(0).SetSelected(true);
  CVeltrixDialog dialog(*tag);
  EXPECT_EQ(LabelOf(25), "Stiffness:");
  // Hidden is not the same as disabled: a cloth row with model 3 has item 27 enabled but not
  // visible, because that model has only two values.
  EXPECT_EQ(Item(27).visible, 0);
  Item(25).text = "250";
  // The typed text reaches the object only through this hit. It has to happen before the model
  // changes, since item 25 then stands for another model's value.
  dialog.ItemHit(25);
  EXPECT_EQ(tag->Objects.At(0).Model3Stiffness, 250.0f);

  Item(24).value = 1;  // model 2
  dialog.ItemHit(24);
  EXPECT_EQ(tag->Objects.At(0).Model, 2);
  EXPECT_EQ(LabelOf(25), "Stretch:");
  EXPECT_EQ(LabelOf(26), "Shear:");
  // Damping moves from item 26 to item 27 here, because model 2 puts Shear in between. Each model
  // keeps its own fields, which is why 250 is back once model 3 is chosen again.
  EXPECT_EQ(LabelOf(27), "Damping:");
  EXPECT_EQ(Item(27).visible, 1);
  EXPECT_EQ(Item(25).text, "100.0");
  EXPECT_EQ(Item(26).text, "50.0");
  EXPECT_EQ(Item(27).text, "1.0");

  Item(24).value = 2;  // model 3 again
  dialog.ItemHit(24);
  EXPECT_EQ(LabelOf(25), "Stiffness:");
  EXPECT_EQ(LabelOf(26), "Damping:");
  EXPECT_EQ(Item(27).visible, 0);
  EXPECT_EQ(Item(25).text, "250.0");
  EXPECT_EQ(Item(26).text, "1.0");
}

TEST_F(SettingsDialogTest, TheSecondModelsValuesFollowItsChoice) {
  AddRows({"Drape"});
  tag->Objects.At(0).Role = kRoleCloth;
  tag->Objects.At(0).SetSelected(true);
  CVeltrixDialog dialog(*tag);
  Item(29).value = 0;  // none
  dialog.ItemHit(29);
  // The choice itself stays enabled with none chosen, or the user could not pick a second model
  // again.
  EXPECT_TRUE(Enabled(29));
  EXPECT_FALSE(Enabled(30));
  EXPECT_FALSE(Enabled(31));
  Item(29).value = 1;  // second model 2
  dialog.ItemHit(29);
  EXPECT_TRUE(Enabled(30));
  EXPECT_TRUE(Enabled(31));
  EXPECT_EQ(Item(31).text, "10.0");
  EXPECT_EQ(Item(30).text, "0.1");
  Item(30).text = "0.25";
  dialog.ItemHit(30);
  // The first index counts from second model 2, so that model is row 0. Item 30 holds the value at
  // index 1, although its id comes before item 31.
  EXPECT_EQ(tag->Objects.At(0).SecondModelValues[0][1], 0.25f);
}

TEST_F(SettingsDialogTest, TheRolePopupSetsTheRowsRoleOnlyWhenItChanges) {
  AddRows({"Drape", "Ball"});
  CVeltrixDialog dialog(*tag);
  ClickName(0);
  // Scripted before the icon click, because the popup opens, is tracked and closes within that
  // click.
  ChooseRole(2);
  ClickIcon(0);
  EXPECT_EQ(tag->Objects.At(0).Role, kRoleCloth);
  EXPECT_TRUE(tag->Objects.At(0).IsSelected()) << "the icon leaves the selection";
  EXPECT_EQ(Item(19).text, "3") << "the selected row's options follow";
  EXPECT_TRUE(Enabled(18));
  EXPECT_EQ(Item(4).visible, 0);

  // The same role again, or letting go outside the popup: nothing changes,
  // and the options are not written again.
  Item(19).text = "typed";
  for (int entry : {2, -1}) {
    ChooseRole(entry);
    ClickIcon(0);
    EXPECT_EQ(tag->Objects.At(0).Role, kRoleCloth) << entry;
    EXPECT_EQ(Item(19).text, "typed") << entry;
  }
  // Another row's role changes without touching the selected row's options.
  ChooseRole(1);
  // Row 0 is still the selected one, so row 1 gets its role while the panel goes on showing row 0.
  ClickIcon(1);
  EXPECT_EQ(tag->Objects.At(1).Role, kRoleDeflector);
  EXPECT_EQ(Item(19).text, "typed");
}

TEST_F(SettingsDialogTest, TheDataPanelShowsTheFirstFilesRangeAndDeletingResetsTheDataMode) {
  SetFolderName("Bake");
  WriteFile(Folder() / "1.gnm", FramesOnlyFile({3, 4, 7}));
  WriteFile(Folder() / "notes.txt", {1, 2, 3});
  const fs::path outside = DataFoldersRoot().parent_path() / "keep.gnm";
  WriteFile(outside, FramesOnlyFile({1}));
  // The link's name matches the pattern and its target is a valid file with frame 1, so following
  // it would change the count to 2.
  fs::create_symlink(outside, Folder() / "2.gnm");
  tag->DataMode = 2;
  CVeltrixDialog dialog(*tag);
  EXPECT_EQ(Item(48).text, "Bake");
  EXPECT_EQ(Item(42).text, "1") << "a link is no file of the folder";
  EXPECT_EQ(Item(43).text, "3 - 7");
  EXPECT_TRUE(Enabled(44));
  EXPECT_EQ(Item(51).value, 1);

  // The answer is queued first because the box opens and closes inside ItemHit.
  AnswerNested({{false, ""}});  // Cancel
  dialog.ItemHit(44);
  EXPECT_TRUE(fs::exists(Folder() / "1.gnm"));
  EXPECT_EQ(tag->DataMode, 2);

  AnswerNested({{true, ""}});
  dialog.ItemHit(44);
  EXPECT_EQ(alerts, (std::vector<std::string>{"Ok to delete files ?", "Ok to delete files ?"}));
  EXPECT_FALSE(fs::exists(Folder() / "1.gnm"));
  // Deleting covers more than the count shows: notes.txt was not counted as a data file, yet it
  // goes as well.
  EXPECT_FALSE(fs::exists(Folder() / "notes.txt"));
  EXPECT_TRUE(fs::exists(outside)) << "deleting follows no link out of the folder";
  // With the files gone the mode falls back to 1, and the popup follows to its value 0. After
  // Cancel it was still 2.
  EXPECT_EQ(tag->DataMode, 1);
  EXPECT_EQ(Item(51).value, 0);
  EXPECT_EQ(Item(42).text, "0");
  EXPECT_EQ(Item(43).text, "n/a");
  EXPECT_FALSE(Enabled(44));
  EXPECT_EQ(LiveDirectoryRefs(), 0);
  EXPECT_EQ(LiveFileRefs(), 0);
  EXPECT_EQ(OpenStreams(), 0);
}

TEST_F(SettingsDialogTest, AFileThatIsNoBakedFileShowsNoRange) {
  SetFolderName("Bake");
  WriteFile(Folder() / "1.gnm", {'F', 'O', 'R', 'M', 0, 0, 0, 4, 0, 0, 0, 0});
  CVeltrixDialog dialog(*tag);
  // The file is counted by its name alone, before its content matters. The range needs readable
  // frames, and without one the delete button stays off even though the count is 1.
  EXPECT_EQ(Item(42).text, "1");
  EXPECT_EQ(Item(43).text, "n/a");
  EXPECT_FALSE(Enabled(44));
  EXPECT_EQ(OpenStreams(), 0);
}

TEST_F(SettingsDialogTest, RenamingTheDataFolder) {
  const struct {
    const char* typed;
    bool ok;
    const char* name;   // the folder name afterwards
    const char* alert;  // or none
  } rows[] = {
      {"  Drape 2\t", true, "Drape 2", nullptr},
      {"Start", true, "Start", nullptr},  // the current name: nothing, no alert
      {"Other", false, "Start", nullptr},  // Cancel
      {" \t ", true, "Start", "The specified name is invalid"},
      {"../x", true, "Start", "The specified name is invalid"},
      {"a/b", true, "Start", "The specified name is invalid"},
      {"..", true, "Start", "The specified name is invalid"},
      {"Taken", true, "Start", "The folder already exists"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.typed);
    // All rows share one tag and one home, so each starts from the same state: the first row
    // really renames the folder, and without the reset the later ones would begin with Drape 2.
    fs::remove_all(DataFoldersRoot());
    fs::remove_all(DataFoldersRoot().parent_path() / "x");
    SetFolderName("Start");
    WriteFile(Folder() / "1.gnm", FramesOnlyFile({0, 1}));
    fs::create_directories(DataFoldersRoot() / "Taken");
    // With this folder in place a move to a/b could succeed on disk, so only the check of the name
    // stops it.
    fs::create_directories(DataFoldersRoot() / "a");
    alerts.clear();
    CVeltrixDialog dialog(*tag);
    // A refused name opens a second box, the alert, which needs an answer of its own after the
    // rename window's.
    AnswerNested(row.alert ? std::vector<Answer>{{row.ok, row.typed}, {true, ""}}
                           : std::vector<Answer>{{row.ok, row.typed}});
    dialog.ItemHit(45);
    EXPECT_EQ(PStrChars(tag->FolderName), std::string(row.name));
    // The baked file shows where the folder really is: moved along for an accepted name, still
    // under Start for a refused or cancelled one.
    EXPECT_TRUE(fs::exists(DataFoldersRoot() / row.name / "1.gnm"));
    EXPECT_EQ(alerts, row.alert ? std::vector<std::string>{row.alert} : std::vector<std::string>{});
    EXPECT_EQ(Item(48).text, row.name);
    // Nothing moved out of the data folders.
    EXPECT_FALSE(fs::exists(DataFoldersRoot().parent_path() / "x"));
    EXPECT_FALSE(fs::exists(DataFoldersRoot() / "a" / "b"));
    EXPECT_EQ(LiveDirectoryRefs(), 0);
  }
}

// Nonsense typed into every number of the world and of a cloth row, each
// read as the user leaves it: nothing faults, and what the run and the
// reader take from them stays inside their ranges.
TEST_F(SettingsDialogTest, NonsenseInEveryNumberLeavesUsableSettings) {
  AddRows({"Drape"});
  tag->Objects.At(0).Role = kRoleCloth;
  CVeltrixDialog dialog(*tag);
  ClickName(0);
  // 255 nines are about 1e255, which a double can hold but a float cannot. Narrowing such a number
  // gives infinity, which the finite check below would catch.
  const std::string digits(255, '9');
  for (const char* text : {"abc", "", "-", "-99999999999999", "99999999999999", "1e9", "NaN", "0x10", " 4", "5 ",
                           "1.2.3", "--1", digits.c_str()}) {
    SCOPED_TRACE(text);
    // The dialog and the tag are not reset between texts, so each text meets whatever the earlier
    // ones left in the fields.
    for (std::int16_t id : {10, 11, 12, 13, 14, 15, 18, 22, 25, 26, 30, 31, 33, 34, 35}) {
      Item(id).text = text;
      dialog.ItemHit(id);
    }
    const CVXItem& row = tag->Objects.At(0);
    // The ranges are asked of the functions that hand the numbers on, not of the raw fields, so
    // limiting a value on reading is enough to pass.
    EXPECT_GE(row.SubdivisionSteps(), 0);
    EXPECT_LE(row.SubdivisionSteps(), 5);
    EXPECT_GE(EngineSubSteps(*tag), 1);
    EXPECT_LE(EngineSubSteps(*tag), kMaxSubSteps);
    for (float v : {tag->Gravity, row.Param1, row.Param2, row.Param3, row.Model3Stiffness, row.Model3Damping})
      EXPECT_TRUE(std::isfinite(v)) << v;
  }
}

TEST_F(SettingsDialogTest, CancelKeepsWhatAHitReadAndOkReadsEveryItem) {
  AddRows({"Drape"});
  // The scripted user is set up before the dialog exists, so it reaches it through this pointer,
  // which is filled in just before Run.
  CVeltrixDialog* shown = nullptr;
  host.user = [&] {
    Item(11).text = "9.5";
    shown->ItemHit(11);
    // Item 10 is changed without a hit while item 11 got one. That difference is what the checks
    // after Cancel look at: 9.5 was stored by the hit, 25 was never read.
    Item(10).text = "25";
    Item(7).tab = 2;
    TW_StopDialog(host.Dialog(), 0);
  };
  {
    CVeltrixDialog dialog(*tag);
    shown = &dialog;
    EXPECT_FALSE(dialog.Run());
  }
  EXPECT_EQ(tag->Gravity, 9.5f);
  EXPECT_EQ(tag->SubSteps, 10) << "Cancel reads nothing back";
  // The panel is remembered on Cancel as well, unlike the items that had no hit.
  EXPECT_EQ(tag->CurrentPanel, 2);

  // Putting the control back to 0 means a 2 seen during the next run can only come from the tag.
  Item(7).tab = 0;
  host.user = [&] {
    EXPECT_EQ(Item(7).tab, 2) << "the stored panel shows again";
    // No hit follows here either, so the 25 found afterwards was read by OK itself.
    Item(10).text = "25";
    TW_StopDialog(host.Dialog(), 1);
  };
  CVeltrixDialog dialog(*tag);
  EXPECT_TRUE(dialog.Run());
  EXPECT_EQ(tag->SubSteps, 25);
}

TEST(DataFolderTest, TheFolderOperationsOnRealFolders) {
  // There is no fixture here, so the test installs the heap memory itself, before its first host
  // call, and has to clean up its own folder and reference.
  ClothUiTest::ScopedHooks hooks;
  PStr255 name;
  PStrAppend(name, "Drape");
  const TW_DirectoryRef folder = DataFolderNamed(name);
  ASSERT_NE(folder, nullptr);
  std::string path;
  ASSERT_TRUE(GetFolderPath(folder, path));
  EXPECT_EQ(path, (DataFoldersRoot() / "Drape").string());
  // A reference only names a place. It can be made, and its path read, while nothing is on disk
  // yet.
  EXPECT_FALSE(FolderExists(folder));
  TVector<PStr255> names;
  EXPECT_FALSE(ListFolder(folder, "*.gnm", names));
  // Made when missing, emptied when there.
  EXPECT_TRUE(EnsureFolder(folder));
  EXPECT_TRUE(FolderExists(folder));
  WriteFile(DataFoldersRoot() / "Drape" / "1.gnm", {1});
  WriteFile(DataFoldersRoot() / "Drape" / "README", {1});
  // A directory whose name matches the pattern, to show that listing looks at the kind of entry
  // and not just at its name.
  fs::create_directories(DataFoldersRoot() / "Drape" / "sub.gnm");
  EXPECT_TRUE(ListFolder(folder, "*.gnm", names));
  EXPECT_EQ(names.Count(), 1) << "a folder is no file";
  // Emptied between listings so that the next count is that listing's alone.
  names.Free();
  EXPECT_TRUE(ListFolder(folder, "*.*", names));
  EXPECT_EQ(names.Count(), 2) << "every file, one without a dot too";
  names.Free();
  // The folder is already there this time, so the call takes its other course and clears the files
  // out.
  EXPECT_TRUE(EnsureFolder(folder));
  EXPECT_FALSE(fs::exists(DataFoldersRoot() / "Drape" / "1.gnm"));
  EXPECT_FALSE(fs::exists(DataFoldersRoot() / "Drape" / "README"));
  // The subfolder is taken away by hand, so DeleteFolder meets an empty folder.
  fs::remove(DataFoldersRoot() / "Drape" / "sub.gnm");
  EXPECT_TRUE(DeleteFolder(folder));
  EXPECT_FALSE(FolderExists(folder));
  EXPECT_TRUE(DeleteFolder(folder)) << "a missing folder is deleted already";
  // The reference belongs to the caller and outlives the folder it names, so it is given back only
  // after the last call that uses it.
  TW_DestroyDirectoryRef(folder);
  EXPECT_EQ(LiveDirectoryRefs(), 0);
  fs::remove_all(DataFoldersRoot());
}

}  // namespace
}  // namespace cloth_ui_test
