// The open, save and folder dialogs: what they list, accept and return, and
// the program's extra controls, headless with injected input.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "base/files/fs_file_types.h"
#include "base/files/resource_file.h"
#include "base/tests/scratch_folder.h"
#include "framework/controls/check_box.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/list_box.h"
#include "framework/controls/list_box_item.h"
#include "framework/controls/popup.h"
#include "framework/file_dialog_controls.h"
#include "framework/file_dialogs.h"
#include "framework/tests/headless_fixture.h"
#include "framework/tests/later_action.h"

namespace {

namespace fs = std::filesystem;
using Atlas::MakeFourCC;

constexpr Atlas::FourCC kProject = MakeFourCC("tsPJ");

// A scratch folder with files made in it.
class Scratch : public ScratchFolder {
 public:
  // Returns the full path, so that a caller can use the new file at once, for instance as a link's
  // target.
  std::string File(const std::string& name, const std::string& text = "x") const {
    WriteFile(name, text);
    return Path(name);
  }
};

// Keeps what the dialog reports, in order of arrival, for the tests to compare. Controls are
// recorded by tag and selections only by their size. The answer to a filter change is endOnFilter,
// where true asks the dialog to end as cancelled.
class RecordingHandler : public FD_ControlHandler {
 public:
  void ControlChanged(FD_Control* c) override { changed.push_back(c->GetTag()); }
  bool FilterChanged(std::int32_t index) override {
    filters.push_back(index);
    return endOnFilter;
  }
  void SelectionChanged(const std::vector<Atlas::FS_Locator>& s) override { selections.push_back(s.size()); }
  void FolderChanged(const Atlas::FS_Locator& f) override { folders.push_back(f.PathString()); }
  std::vector<std::int32_t> changed, filters;
  std::vector<std::size_t> selections;
  std::vector<std::string> folders;
  bool endOnFilter = false;
};

// A slash marks the folders, so one comparison of strings checks the names, their kind and their
// order.
std::vector<std::string> Names(const std::vector<FD_DialogSession::Entry>& entries) {
  std::vector<std::string> out;
  for (const auto& e : entries) out.push_back(e.name + (e.folder ? "/" : ""));
  return out;
}

// Gives each test a scratch folder, a registered project type, two filters and prompts that record
// instead of asking. Run blocks until the dialog ends, so a test either injects its input
// beforehand or leaves it to a later action that works on the open dialog.
class FileDialogs : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    // The dialog's layout.
    resources = OpenResourceFileByName(std::string(TEST_BINARY_DIR) + "/framework_tests.rsrc");
    // A fatal failure here skips the test's body but not TearDown, which is why TearDown checks
    // resources before closing it.
    ASSERT_NE(resources, 0) << "the tests' resource file is missing";
    Atlas::FS_CreateFileTypeRegistry();
    Atlas::FS_RegisterFileType(kProject, "prj", 0);
    // Filters are counted from 1 in the dialogs: 1 is "Projects" and 2 is "All Files".
    filters = {{"Projects", {kProject}}, {"All Files", {MakeFourCC("****")}}};
    prompts.warn = [this](const std::string& t) { warnings.push_back(t); };
    // The answer is read when the question comes, so a test can change replace between two runs
    // with the same prompts. Questions land in warnings too.
    prompts.askReplace = [this](const std::string& t) {
      warnings.push_back(t);
      return replace;
    };
    prompts.beep = [this] { ++beeps; };
  }
  // A dialog left open by a failing step ends after a while instead of
  // running on.
  void Watchdog() {
    later.At(60000, [this] {
      ws->SetFocus(0);
      ws->InjectKeyDown(FWKey::kEscape);
    });
  }
  // The path a save dialog offering "Untitled" returns once `keys` were
  // injected and Return; empty when it returned nothing.
  std::string SaveAfter(const std::function<void()>& keys) {
    // Everything is queued before Run, which then consumes it in order: the caller's keys first,
    // then the Return that accepts the name.
    FD_SaveFileDialog dialog;
    dialog.SetDefaultName("Untitled");
    dialog.SetDefaultLocation(Atlas::FS_Locator(scratch.Path().c_str()));
    dialog.SetPrompts(prompts);
    ws->SetFocus(0);
    keys();
    Type(FWKey::kReturn);
    Watchdog();
    Atlas::FS_Locator result;
    // The result counts only when Run returns true, so a cancelled dialog shows up as an empty
    // string.
    return dialog.Run("Save the new project as:", kProject, result) ? result.PathString() : std::string();
  }
  void TearDown() override {
    // Pending actions, the watchdog among them, refer to this fixture and to locals of the test.
    // They must be dropped before either is gone, or they could fire in a later test.
    later.Clear();
    Atlas::FS_UnregisterFileType(kProject);
    if (resources) CloseResourceFile(resources);
    HeadlessTest::TearDown();
  }
  int resources = 0;
  Scratch scratch;
  LaterActions later;
  std::vector<FWFileFilter> filters;
  FD_DialogSession::Prompts prompts;
  std::vector<std::string> warnings;
  // Counts only beeps made through the prompts; those of the window system are read from
  // ws->BeepCount().
  int beeps = 0;
  bool replace = false;
};

TEST_F(FileDialogs, ListsFoldersFirstThenMatchingFilesHiddenOnlyWhenTyped) {
  scratch.File("b.prj");
  scratch.File("A.PRJ");
  scratch.File("notes.txt");
  scratch.File(".hidden.prj");
  fs::create_directory(fs::path(scratch.Path()) / "zeta");
  fs::create_directory(fs::path(scratch.Path()) / "alpha");
  // The link's own name matches the filter, but its target doesn't exist, so no list below may
  // show it.
  fs::create_symlink(fs::path(scratch.Path()) / "missing.prj", fs::path(scratch.Path()) / "broken.prj");
  FD_DialogSession session(FD_Mode::kOpen, filters, nullptr);
  session.StartWithFilter(1);
  ASSERT_TRUE(session.SetFolder(scratch.Path()));
  // The folders come sorted although zeta was made first, and A.PRJ matches the extension
  // registered in lower case.
  EXPECT_EQ(Names(session.List()), (std::vector<std::string>{"alpha/", "zeta/", "A.PRJ", "b.prj"}));
  // A typed leading dot reveals the hidden files. The text doesn't narrow the list otherwise:
  // A.PRJ and b.prj stay although neither begins with ".h".
  session.SetNameText(".h");
  EXPECT_EQ(Names(session.List()), (std::vector<std::string>{"alpha/", "zeta/", ".hidden.prj", "A.PRJ", "b.prj"}));
  session.SetNameText("");
  // False means that the dialog goes on; this session has no handler that could end it.
  EXPECT_FALSE(session.SetFilter(2));
  EXPECT_EQ(Names(session.List()), (std::vector<std::string>{"alpha/", "zeta/", "A.PRJ", "b.prj", "notes.txt"}));
  // In folder mode no file is listed, and no filter is needed for that.
  FD_DialogSession folders(FD_Mode::kFolder, {}, nullptr);
  folders.SetFolder(scratch.Path());
  EXPECT_EQ(Names(folders.List()), (std::vector<std::string>{"alpha/", "zeta/"}));
}

TEST_F(FileDialogs, SelectionAcceptsOnlyExistingFilesAndFollowsLinks) {
  const std::string target = scratch.File("real.prj", "content");
  fs::create_symlink(target, fs::path(scratch.Path()) / "link.prj");
  fs::create_symlink(fs::path(scratch.Path()) / "gone.prj", fs::path(scratch.Path()) / "broken.prj");
  std::string many;
  // Twenty names of 37 or 38 characters, with quotes and separators, make 809 characters, well
  // over the 260 checked below.
  for (int i = 0; i < 20; ++i) {
    const std::string name = "a rather long project file name " + std::to_string(i) + ".prj";
    scratch.File(name);
    many += (i ? " \"" : "\"") + name + "\"";
  }
  ASSERT_GT(many.size(), 260u);
  RecordingHandler handler;
  FD_DialogSession session(FD_Mode::kOpenMultiple, filters, &handler);
  session.SetFolder(scratch.Path());
  session.SetNameText(many);
  EXPECT_TRUE(session.CanAccept());
  EXPECT_EQ(session.Results().size(), 20u);

  session.SetNameText("link.prj");
  ASSERT_EQ(session.Results().size(), 1u);
  // The file is read through the returned path instead of comparing paths, so the test holds
  // whether the result names the link or its target.
  std::ifstream opened(session.Results().front().PathString());
  std::string text;
  opened >> text;
  EXPECT_EQ(text, "content");

  // One bad name refuses the whole selection: real.prj exists, yet it isn't returned when
  // missing.prj stands beside it. The last text fails on its open quote, not on the file.
  for (const char* refused : {"missing.prj", "broken.prj", "\"real.prj\" \"missing.prj\"", "\"real.prj"}) {
    SCOPED_TRACE(refused);
    session.SetNameText(refused);
    EXPECT_FALSE(session.CanAccept());
    EXPECT_TRUE(session.Results().empty());
  }
  // A refused text is still reported to the handler, as a selection of no files.
  EXPECT_EQ(handler.selections.back(), 0u);
  // The folder is told once, by SetFolder and in normalized form; the changes of the name since
  // then add no notice.
  EXPECT_EQ(handler.folders, std::vector<std::string>{fs::path(scratch.Path()).lexically_normal().string()});
}

// Names chosen in the list go through the name field, which must hold them
// all however long their quoted list grows.
TEST_F(FileDialogs, ChoosingManyLongNamesInTheListReturnsThemAll) {
  for (int i = 0; i < 20; ++i) scratch.File("a rather long project file name " + std::to_string(i) + ".prj");
  FD_OpenFileDialog dialog;
  for (const FWFileFilter& f : filters) dialog.AddFilter(f.name.c_str(), f.types.data(), std::int32_t(f.types.size()));
  dialog.SetDefaultLocation(Atlas::FS_Locator(scratch.Path().c_str()));
  dialog.SetPrompts(prompts);
  // The rows exist only while RunMultiple is running, so the choice is made from a later action.
  later.At(10, [&] {
    FWWindow* front = FWGetFrontWindow();
    // If the front window isn't the dialog, the action gives up. The watchdog then cancels the
    // dialog and the test fails instead of hanging.
    auto* list = front ? dynamic_cast<ListBox*>(front->ViewMngr().FindViewById(FD_FileDialogWindow::kListItem)) : nullptr;
    if (!list) return;
    // The folder holds these twenty files and no folders, so rows 0 to 19 are the complete list.
    for (std::int32_t i = 0; i < 20; ++i)
      if (ListBoxItem* row = list->GetItem(i)) row->SetSelected(true);
    // The rows were selected by code, not by a click, so the list's notice is handed to the window
    // here. It must come before the Return, which accepts what was chosen.
    front->DoControl(list);
    ws->SetFocus(0);
    ws->InjectKeyDown(FWKey::kReturn);
  });
  Watchdog();
  std::vector<Atlas::FS_Locator> result;
  ASSERT_TRUE(dialog.RunMultiple("Open", result));
  EXPECT_EQ(result.size(), 20u);
}

// A name chosen in the list is taken as it stands, whatever quotes it holds;
// only text changed in the name field is read with the quoted-names syntax.
TEST_F(FileDialogs, NamesChosenInTheListAreTakenWhateverQuotesTheyHold) {
  // Each name but c.prj would go wrong if read as typed text. Put between quotes, the last becomes
  // "d" "e.prj", which reads as the two names d and e.prj, and the first opens a quote that it
  // never closes.
  for (const char* name : {"\"quoted.prj", "a\"b.prj", "c.prj", "d\" \"e.prj"}) scratch.File(name);
  // Results are built on the normalized folder, so the expected paths must be as well.
  const fs::path folder = fs::path(scratch.Path()).lexically_normal();
  const struct {
    FD_Mode mode;
    std::vector<std::string> chosen;
  } cases[] = {
      {FD_Mode::kOpen, {"\"quoted.prj"}},
      {FD_Mode::kOpenMultiple, {"\"quoted.prj"}},
      {FD_Mode::kOpenMultiple, {"a\"b.prj", "c.prj"}},
      {FD_Mode::kOpenMultiple, {"d\" \"e.prj", "\"quoted.prj"}},
      {FD_Mode::kSave, {"\"quoted.prj"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.chosen.front() + " of " + std::to_string(c.chosen.size()));
    FD_DialogSession session(c.mode, filters, nullptr);
    session.StartWithFilter(1);
    ASSERT_TRUE(session.SetFolder(scratch.Path()));
    session.ChooseNames(c.chosen);
    EXPECT_TRUE(session.CanAccept());
    std::vector<std::string> expected, got;
    for (const std::string& n : c.chosen) expected.push_back((folder / n).string());
    for (const Atlas::FS_Locator& l : session.Results()) got.push_back(l.PathString());
    EXPECT_EQ(got, expected);
    // There is a single name only when exactly one was chosen; with two the result is empty, not
    // the first of them.
    EXPECT_EQ(session.SingleName(), c.chosen.size() == 1 ? c.chosen.front() : std::string());
    // The field's text, once changed, is what counts.
    session.SetNameText(session.NameText() + "x");
    // The added x turns the choice back into typed text. In the open modes that text is malformed
    // or names no existing file, so nothing results. Saving doesn't need an existing file, so
    // there a result remains.
    EXPECT_EQ(session.Results().empty(), c.mode != FD_Mode::kSave);
  }
}

// The user's way: a click on a listed name puts it in the name field, and
// Return then opens it (the list neither keeps the key nor renames the row).
TEST_F(FileDialogs, AClickOnAListedNameChoosesItAndReturnOpensIt) {
  // The only file in the folder, and so the first row, which is where the click goes.
  scratch.File("\"quoted.prj");
  FD_OpenFileDialog dialog;
  for (const FWFileFilter& f : filters) dialog.AddFilter(f.name.c_str(), f.types.data(), std::int32_t(f.types.size()));
  dialog.SetDefaultLocation(Atlas::FS_Locator(scratch.Path().c_str()));
  dialog.SetPrompts(prompts);
  std::string shown;
  // The click and the Return are two actions apart in time, so that the event loop can handle the
  // injected click before the name field is read.
  later.At(10, [&] {
    FWWindow* front = FWGetFrontWindow();
    FWView* list = front ? front->ViewMngr().FindViewById(FD_FileDialogWindow::kListItem) : nullptr;
    if (!list) return;
    // Into the first row, in the window's pixels (scale 1).
    const FWPoint origin = list->GetContentOrigin();
    const FWPixelPoint where{list->GetFrame().left + 60 + origin.h + front->GetOriginH(),
                             list->GetFrame().top + 8 + origin.v + front->GetOriginV()};
    // The pointer then rests away from the dialog.
    ws->ScriptPointer({{ws->MapPoint(front->GetNativeWindow(), 0, where), false}, {{1, 1}, false}});
    ws->InjectButtonDown(front->GetNativeWindow(), where);
    ws->InjectButtonUp(front->GetNativeWindow(), where);
  });
  later.At(20, [&] {
    ws->EndPointerScript();
    FWDynamicString text;
    if (FWWindow* front = FWGetFrontWindow()) FWGetEditTextString(front, FD_FileDialogWindow::kNameItem, text);
    shown = text.CString();
    ws->SetFocus(0);
    Type(FWKey::kReturn);
  });
  Watchdog();
  Atlas::FS_Locator result;
  // The outcome is kept until the field's text has been checked, so that a failure to open doesn't
  // hide what the field showed.
  const bool opened = dialog.Run("Open", result);
  EXPECT_EQ(shown, "\"quoted.prj");
  ASSERT_TRUE(opened);
  EXPECT_EQ(result.PathString(), (fs::path(scratch.Path()) / "\"quoted.prj").string());
}

TEST_F(FileDialogs, AFilterChangeTheHandlerAnswersTrueToEndsTheDialogCancelled) {
  scratch.File("a.prj");
  RecordingHandler handler;
  handler.endOnFilter = true;
  FD_OpenFileDialog dialog;
  for (const FWFileFilter& f : filters) dialog.AddFilter(f.name.c_str(), f.types.data(), std::int32_t(f.types.size()));
  dialog.SetControlHandler(&handler);
  dialog.SetDefaultLocation(Atlas::FS_Locator(scratch.Path().c_str()));
  dialog.SetPrompts(prompts);
  // While the dialog runs, the filter popup is set to "All Files".
  bool reached = false;
  // The Escape is only queued here, while DoControl below runs at once, so the filter change
  // reaches the handler first. Since both ways end in a cancelled dialog, reached and the recorded
  // filter show that the popup was really used.
  later.At(10, [&] {
    ws->SetFocus(0);
    ws->InjectKeyDown(FWKey::kEscape);  // ends the dialog if nothing else does
    FWWindow* front = FWGetFrontWindow();
    auto* popup = front ? dynamic_cast<Popup*>(front->ViewMngr().FindViewById(FD_FileDialogWindow::kFilterItem)) : nullptr;
    if (!popup) return;
    reached = true;
    // Popup entries count from 0 and filters from 1, so entry 1 is reported to the handler as
    // filter 2.
    popup->SelectItem(1);
    front->DoControl(popup);
  });
  Atlas::FS_Locator result;
  EXPECT_FALSE(dialog.Run("Open", result));
  EXPECT_TRUE(reached);
  EXPECT_EQ(handler.filters, std::vector<std::int32_t>{2});
  EXPECT_TRUE(result.IsEmpty());
}

TEST_F(FileDialogs, OpenTakesATypedExistingNameAndRefusesAMissingOne) {
  scratch.File("scene.prj");
  FD_OpenFileDialog dialog;
  for (const FWFileFilter& f : filters) dialog.AddFilter(f.name.c_str(), f.types.data(), std::int32_t(f.types.size()));
  dialog.SetDefaultLocation(Atlas::FS_Locator(scratch.Path().c_str()));
  dialog.SetPrompts(prompts);
  // The text and keys wait in the queue until Run starts its loop.
  ws->SetFocus(0);
  ws->InjectText("nothing.prj");
  Type(FWKey::kReturn);  // refused: the dialog stays
  Type(FWKey::kEscape);
  Atlas::FS_Locator result;
  // The Return on the missing name left the dialog open, so it is the Escape that makes Run return
  // false. The same dialog object is then run again below.
  EXPECT_FALSE(dialog.Run("Open", result));
  EXPECT_EQ(beeps, 0);  // the real beep, not the prompts', refuses OK
  EXPECT_GE(ws->BeepCount(), 1);

  ws->SetFocus(0);
  ws->InjectText("scene.prj");
  Type(FWKey::kReturn);
  Watchdog();
  ASSERT_TRUE(dialog.Run("Open", result));
  EXPECT_EQ(result.PathString(), (fs::path(scratch.Path()) / "scene.prj").string());
  // The filter was never changed, so the index is still that of the first one.
  EXPECT_EQ(dialog.GetFilterIndex(), 1);
}

TEST_F(FileDialogs, SaveOffersTheNameAddsTheExtensionAndAsksBeforeReplacing) {
  FD_SaveFileDialog dialog;
  dialog.SetDefaultName("scene.prj");
  // The extension is taken off the offered name, and Run puts back the one of the type it is
  // given: "scene.prj" is offered as "scene" and returned as "scene.prj".
  EXPECT_EQ(dialog.GetDefaultName(), "scene");
  dialog.SetDefaultLocation(Atlas::FS_Locator(scratch.Path().c_str()));
  dialog.SetPrompts(prompts);
  Type(FWKey::kReturn);
  Atlas::FS_Locator result;
  ASSERT_TRUE(dialog.Run("Save", kProject, result));
  EXPECT_EQ(result.PathString(), (fs::path(scratch.Path()) / "scene.prj").string());
  EXPECT_TRUE(warnings.empty());

  // The file exists now: replacing it is asked, a no keeps the dialog open.
  scratch.File("scene.prj");
  // The Return leads to the question, which is answered no. The dialog is then still open and
  // needs the Escape to end.
  Type(FWKey::kReturn);
  Type(FWKey::kEscape);
  EXPECT_FALSE(dialog.Run("Save", kProject, result));
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("already exists"), std::string::npos);
  replace = true;
  Type(FWKey::kReturn);
  EXPECT_TRUE(dialog.Run("Save", kProject, result));
}

// The keys a user (or a test driver) sends to replace the offered name: a
// half-typed character before them must not end up in the saved name.
TEST_F(FileDialogs, SaveTakesANameTypedOverTheOfferedOneAfterAHalfTypedCharacter) {
  const std::string saved = SaveAfter([this] {
    // In UTF-8 this byte announces one more byte, which is never sent.
    ws->InjectText("\xC3");  // the first byte of a character whose rest never came
    Type(FWKey::kEnd);
    // Far more than the 8 characters of "Untitled": the extra presses find an empty field and must
    // do no harm.
    for (int i = 0; i < 64; ++i) Type(FWKey::kBack);
    ws->InjectText("shown.prj");
  });
  EXPECT_EQ(saved, (fs::path(scratch.Path()) / "shown.prj").string());
}

// Keys sent with Control in their state but no Control press seen (xdotool
// while the server's Control was held) look up as control characters; the
// letters must still reach the name.
TEST_F(FileDialogs, SaveTakesLettersWhoseLookupGaveControlCharacters) {
  const std::string saved = SaveAfter([this] {
    Type(FWKey::kEnd);
    // Exactly the 8 characters of "Untitled".
    for (int i = 0; i < 8; ++i) Type(FWKey::kBack);
    // The key code is the capital letter and the text its control character. For 'h' that is code
    // 72 with the character 8, a backspace, which would delete a letter if the text were believed.
    for (char c : std::string("shown")) Type(std::uint16_t(c - 32), std::string(1, char(c & 0x1F)));
  });
  EXPECT_EQ(saved, (fs::path(scratch.Path()) / "shown.prj").string());
}

// A path typed as the name, then Return: the file is that path.
TEST_F(FileDialogs, SaveTakesATypedPathWithFolders) {
  const fs::path elsewhere = fs::path(scratch.Path()) / "elsewhere";
  fs::create_directories(elsewhere / "deeper");
  const std::string saved = SaveAfter([&] {
    Type(FWKey::kEnd);
    for (int i = 0; i < 8; ++i) Type(FWKey::kBack);
    // The path is absolute and has no extension; ".prj" is added to its last part.
    ws->InjectText((elsewhere / "out").string());
  });
  EXPECT_EQ(saved, (elsewhere / "out.prj").string());

  FD_DialogSession session(FD_Mode::kSave, {}, nullptr);
  session.SetPrompts(prompts);
  session.SetFolder(scratch.Path());
  // Relative names start from the folder set above. Since one session serves every case, an
  // accepted path in a subfolder must not move that folder, or the next relative case would fail.
  // The refused ones have a missing folder, no file name after the slash, a last part that names a
  // folder, and a folder name longer than Linux allows.
  const struct {
    std::string typed;
    std::string expected;  // empty: refused, the dialog stays open
  } cases[] = {
      {"elsewhere/deeper/scene", (elsewhere / "deeper" / "scene.prj").string()},
      {"elsewhere/../elsewhere/a.prj", (elsewhere / "a.prj").string()},
      {(elsewhere / "deeper" / "b.prj").string(), (elsewhere / "deeper" / "b.prj").string()},
      {"missing/scene", ""},
      {"elsewhere/", ""},
      {"elsewhere/deeper/..", ""},
      {"/" + std::string(300, 'x') + "/scene", ""},
  };
  for (const auto& c : cases) {
    session.SetNameText(c.typed);
    // A new locator for each case, so that no earlier result can pass for this one.
    Atlas::FS_Locator result;
    const bool accepted = session.ConfirmSave(kProject, result);
    EXPECT_EQ(accepted, !c.expected.empty()) << c.typed;
    if (accepted) EXPECT_EQ(result.PathString(), c.expected) << c.typed;
  }
  // A long path keeps every character while its last part fits.
  const std::string longPath = (elsewhere / "deeper").string() + "/" + std::string(200, 'n');
  session.SetNameText(longPath);
  // The length limit applies to the last part, here 200 characters, and not to the whole path.
  EXPECT_EQ(session.NameText(), longPath);
}

TEST_F(FileDialogs, SaveCutsANameOverTheLimitWarningOnceThenBeeping) {
  FD_DialogSession session(FD_Mode::kSave, {}, nullptr);
  session.SetPrompts(prompts);
  session.SetFolder(scratch.Path());
  // The first name over the limit is cut to it and brings the warning.
  session.SetNameText(std::string(300, 'n'));
  EXPECT_EQ(session.NameText().size(), kFDMaxName);
  // One character too many is enough to be cut, but the warning has been given, so this time there
  // is only a beep.
  session.SetNameText(std::string(kFDMaxName, 'n') + "x");
  EXPECT_EQ(session.NameText().size(), kFDMaxName);
  EXPECT_EQ(warnings, std::vector<std::string>{"The file name is too long!"});
  EXPECT_EQ(beeps, 1);
  // A name within the limit is kept whole and makes no sound.
  session.SetNameText("short");
  EXPECT_EQ(session.NameText(), "short");
  EXPECT_EQ(beeps, 1);
}

TEST(ExtraControls, ALabelledControlStartsFiveUnitsAfterItsLabel) {
  // The label takes 40 units from the left edge, 30 to 70, and the control begins at 70 + 5 = 75,
  // which leaves it 230 - 75 = 155. The last argument lowers only the label's top, from 10 to 14.
  const FD_LabelledPlace place = FD_PlaceLabelled(FWRect(30, 10, 230, 30), 40, 4);
  EXPECT_EQ(place.label, FWRect(30, 14, 70, 30));
  EXPECT_EQ(place.control, FWRect(75, 10, 230, 30));
  EXPECT_EQ(place.control.Width(), 155);
}

TEST_F(FileDialogs, ExtraControlsKeepTheirValuesAndNotifyTheirChanges) {
  RecordingHandler handler;
  FD_CheckBox box(1000, FWRect(0, 0, 120, 16), "Show preview");
  FD_PopupMenu menu(1001, FWRect(0, 20, 200, 40), "Size");
  FD_ImagePreview preview(1002, FWRect(0, 50, 64, 114));
  menu.AddItem("Small");
  menu.AddItem("Large");
  // Values set before there is a dialog are kept by the control and given to its view later.
  box.SetChecked(true);
  menu.SetSelection(1);
  handler.AddControl(&box);
  handler.AddControl(&menu);
  handler.AddControl(&preview);
  // The three controls together cover (0, 0, 200, 114), and the panel adds a margin of 5 on each
  // side.
  EXPECT_EQ(FD_PanelRect(handler), FWRect(-5, -5, 205, 119));
  preview.Refresh();  // no dialog: nothing happens
  EXPECT_FALSE(preview.IsAttached());
  {
    // The block ends the dialog's life before the checks after it. The window uses the session, so
    // it is declared second and destroyed first.
    FD_DialogSession session(FD_Mode::kOpen, filters, &handler);
    session.SetFolder(scratch.Path());
    FD_FileDialogWindow window(session, "Open", "Open", "", &handler);
    // Creates the views without running the dialog, so the test can work on them directly.
    window.PrepareModal();
    // Only the preview is announced; giving the check box and the popup their first values counts
    // as no change.
    EXPECT_EQ(handler.changed, std::vector<std::int32_t>{1002});  // the program fills the preview
    auto* checkView = dynamic_cast<CheckBox*>(box.GetView());
    auto* popupView = dynamic_cast<Popup*>(menu.GetView());
    ASSERT_NE(checkView, nullptr);
    ASSERT_NE(popupView, nullptr);
    EXPECT_TRUE(checkView->GetValue());
    EXPECT_EQ(popupView->GetSelectedItem(), 1);
    EXPECT_EQ(menu.Placed().control.left - menu.Placed().label.right, 5);
    EXPECT_NE(box.GetId(), menu.GetId());
    handler.changed.clear();
    checkView->SetValue(false);
    window.DoControl(checkView);
    window.DoControl(checkView);  // every change of a check box is told
    popupView->SelectItem(1);
    // Entry 1 was selected from the start, so the popup compares with its last value and stays
    // silent, unlike the check box.
    window.DoControl(popupView);  // the same item again: no notice
    popupView->SelectItem(0);
    window.DoControl(popupView);
    EXPECT_EQ(handler.changed, (std::vector<std::int32_t>{1000, 1000, 1001}));
  }
  // The views are gone, but the controls have kept the last values: unchecked, and entry 0.
  EXPECT_FALSE(box.IsAttached());
  EXPECT_FALSE(box.IsChecked());
  EXPECT_EQ(menu.GetSelection(), 0);
  // The preview was attached for a while, so this call must not reach for the view it had.
  preview.Refresh();
}

// The folder popup names the folder shown, whichever way it was reached,
// and its entries open the folders above it.
TEST_F(FileDialogs, TheFolderPopupNamesTheFolderShownAndOpensTheFoldersAbove) {
  const fs::path top = fs::path(scratch.Path()).lexically_normal();
  fs::create_directories(top / "one");
  fs::create_directories(top / "two");
  scratch.File("two/inside.prj");
  FD_OpenFileDialog dialog;
  for (const FWFileFilter& f : filters) dialog.AddFilter(f.name.c_str(), f.types.data(), std::int32_t(f.types.size()));
  dialog.SetDefaultLocation(Atlas::FS_Locator((top / "one").c_str()));
  dialog.SetPrompts(prompts);
  std::vector<std::string> titles;
  // The popup is looked up anew in each action, and is null when no dialog is in front.
  auto folderPopup = [] {
    FWWindow* front = FWGetFrontWindow();
    return front ? dynamic_cast<Popup*>(front->ViewMngr().FindViewById(FD_FileDialogWindow::kFolderItem)) : nullptr;
  };
  later.At(10, [&] {
    if (Popup* folder = folderPopup()) titles.push_back(folder->GetTitle().CString());
    // A folder of the same depth, typed.
    ws->SetFocus(0);
    ws->InjectText((top / "two").string());
    // Return on a typed folder opens that folder in the dialog instead of ending it. The new
    // folder is as deep as the old one, so the popup must take the new name even though its number
    // of entries stays the same.
    Type(FWKey::kReturn);
  });
  later.At(20, [&] {
    Popup* folder = folderPopup();
    if (!folder) return;
    titles.push_back(folder->GetTitle().CString());
    // The entry above the last is the folder above.
    folder->SelectItem(folder->GetItemCount() - 2);
    FWGetFrontWindow()->DoControl(folder);
    titles.push_back(folder->GetTitle().CString());
    ws->SetFocus(0);
    // This path is relative to top, so it opens the file only if the popup really changed the
    // folder.
    ws->InjectText("two/inside.prj");
    Type(FWKey::kReturn);
  });

  Watchdog();
  Atlas::FS_Locator result;
  // The titles are compared before the outcome is asserted, so a failed run still shows which
  // folders were reached.
  const bool ran = dialog.Run("Open", result);
  EXPECT_EQ(titles, (std::vector<std::string>{(top / "one").string(), (top / "two").string(), top.string()}));
  ASSERT_TRUE(ran);
  EXPECT_EQ(result.PathString(), (top / "two" / "inside.prj").string());
}

TEST_F(FileDialogs, ChoosingAFolderReturnsTheFolderShown) {
  fs::create_directory(fs::path(scratch.Path()) / "inner");
  // Return with nothing chosen accepts the starting folder itself. It is queued first because
  // FD_ChooseFolder returns only when the dialog has ended.
  Type(FWKey::kReturn);
  Atlas::FS_Locator result;
  ASSERT_TRUE(FD_ChooseFolder(Atlas::FS_Locator((fs::path(scratch.Path()) / "inner").c_str()), "Pick", result));
  EXPECT_EQ(result.PathString(), (fs::path(scratch.Path()) / "inner").string());
}

}  // namespace
