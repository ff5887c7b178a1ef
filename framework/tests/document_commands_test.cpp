// The application's document commands on the headless backend, the user's
// answers given by keys injected before the command runs.
#include <gtest/gtest.h>

#include <string>

#include "base/files/fw_file_stream.h"
#include "base/files/fw_safe_save.h"
#include "base/user_hooks.h"
#include "base/tests/scratch_folder.h"
#include "framework/application.h"
#include "framework/document.h"
#include "framework/event_manager.h"
#include "framework/menu_services.h"
#include "framework/modal_stack.h"
#include "framework/tests/dialog_answerer.h"
#include "framework/tests/file_dialog_double.h"
#include "framework/tests/headless_fixture.h"
#include "framework/user_msg.h"

namespace {

// A document of text, saved through the safe-save path.
class TextDocument : public FWDocument {
 public:
  void WriteTo(const FWString& path) override {
    FWSafeSave save(FWStream::kBigEndian, path.CString(), 0);
    save.Stream().Write(text.data(), std::uint32_t(text.size()));
    if (failure == kDiskFull) throw FWDiskFullException();
    if (failure == kOther) throw FWWriteFailedException();
    save.Commit();
  }
  void ReadFrom(const FWString& path) override {
    FWFileStream in(FWStream::kReadOnly, FWStream::kBigEndian, path.CString());
    text.resize(std::size_t(in.GetSize()));
    in.Read(text.data(), std::uint32_t(text.size()));
  }
  void Edit(const std::string& more) {
    text += more;
    SetModified(true);
  }
  enum Failure { kNone, kDiskFull, kOther } failure = kNone;
  std::string text;
};

class DocumentCommands : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    FileDialogs::Install(&dialogs);
    app->makeDocument = [] { return new TextDocument; };
    answerer = new DialogAnswerer(&log);
  }
  void TearDown() override {
    FileDialogs::Install(nullptr);
    while (app->GetCurrentDocument()) delete app->GetCurrentDocument();
    HeadlessTest::TearDown();
  }
  TextDocument* Current() { return static_cast<TextDocument*>(app->GetCurrentDocument()); }
  TextDocument* NewEdited() {
    app->DoNew();
    Current()->Edit("work");
    return Current();
  }
  // What the last dialog answered showed, "Class:text"; none when no dialog was.
  std::vector<std::string> Shown() {
    std::vector<std::string> last = answerer->seen.empty() ? std::vector<std::string>{} : answerer->seen.back();
    answerer->seen.clear();
    return last;
  }

  DialogAnswerer* answerer = nullptr;
  ScriptedDialogs dialogs;
  ScratchFolder dir;
};

TEST_F(DocumentCommands, CloseAsksAboutUnsavedChangesAndTheAnswerDecides) {
  TextDocument* doc = NewEdited();
  answerer->Answer('D', "d");  // Don't Save: its first letter
  app->DoClose();
  EXPECT_EQ(app->GetCurrentDocument(), nullptr);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"StaticText:Save changes to \"Untitled\"?", "OKButton:Save",
                                                "CancelButton:Cancel", "PushButton:Don't Save"}));

  doc = NewEdited();
  answerer->Answer(FWKey::kEscape);
  app->DoClose();
  EXPECT_EQ(app->GetCurrentDocument(), doc);
  EXPECT_TRUE(doc->IsModified());

  // Save on a document never saved runs Save As; cancelling its dialog keeps
  // the document open and modified.
  answerer->Answer(FWKey::kReturn);
  app->DoClose();
  EXPECT_EQ(app->GetCurrentDocument(), doc);
  EXPECT_TRUE(doc->IsModified());
  EXPECT_EQ(dialogs.titles, (std::vector<std::string>{"Save project as:"}));

  // A document without changes closes without a question.
  doc->SetModified(false);
  Shown();
  app->DoClose();
  EXPECT_EQ(app->GetCurrentDocument(), nullptr);
  EXPECT_TRUE(Shown().empty());
}

TEST_F(DocumentCommands, SaveFromTheQuestionWritesTheFileThenCloses) {
  NewEdited();
  dialogs.answer = dir.Path("a.txt");
  answerer->Answer(FWKey::kReturn);
  app->DoClose();
  EXPECT_EQ(app->GetCurrentDocument(), nullptr);
  EXPECT_EQ(dir.ReadFile("a.txt"), "work");
}

TEST_F(DocumentCommands, QuitClosesDocumentsUntilOneIsKept) {
  TextDocument* first = NewEdited();
  TextDocument* second = NewEdited();
  ASSERT_EQ(Current(), second);
  answerer->Answer('D', "d");           // the current one: not saved
  answerer->Answer(FWKey::kEscape);     // the next: cancelled
  app->DoQuit();
  EXPECT_EQ(app->Documents(), (std::vector<FWDocument*>{first}));
  EXPECT_FALSE(FWGetEventManager()->IsQuit());

  first->SetModified(false);
  app->DoQuit();
  EXPECT_TRUE(app->Documents().empty());
  EXPECT_TRUE(FWGetEventManager()->IsQuit());
}

TEST_F(DocumentCommands, QuitIsDisabledAndBeepsWhileAModalDialogIsInFront) {
  FWMenuItemState item;
  EXPECT_TRUE(app->UpdateQuitCommand(item).IsEnabled());
  auto* dialog = new TestWindow(&log, "dialog", {10, 10, 200, 100}, 1);
  FWBringWindowToFront(Native(dialog));
  const int beeps = ws->BeepCount();
  EXPECT_FALSE(app->UpdateQuitCommand(item).IsEnabled());
  EXPECT_FALSE(app->CanQuit());
  EXPECT_EQ(ws->BeepCount(), beeps + 2);
}

TEST_F(DocumentCommands, FailedSavesAreShownAndKeepTheOldFileAndTheChanges) {
  dir.WriteFile("d.txt", "saved before");
  app->opensFiles = true;
  app->OpenFile(dir.Path("d.txt"));
  TextDocument* doc = Current();
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->text, "saved before");
  EXPECT_FALSE(doc->IsModified());
  doc->Edit(" and more");

  FWMenuItemState item;
  EXPECT_TRUE(app->UpdateSaveCommand(item).IsEnabled());
  doc->failure = TextDocument::kDiskFull;
  answerer->Answer(FWKey::kReturn);  // the message's OK
  app->DoSave();
  EXPECT_EQ(Shown(), (std::vector<std::string>{
                          "StaticText:Could not save the file because the disk is full. Please free some disk space "
                          "and try again.",
                          "OKButton:OK"}));
  EXPECT_TRUE(doc->IsModified());
  EXPECT_EQ(dir.ReadFile("d.txt"), "saved before");

  doc->failure = TextDocument::kOther;
  app->DoSave();
  EXPECT_EQ(shown, (std::vector<std::string>{"Could not save the document \"" + dir.Path("d.txt") +
                                             "\" because an error occurred writing to a stream."}));
  EXPECT_TRUE(doc->IsModified());

  doc->failure = TextDocument::kNone;
  app->DoSave();
  EXPECT_FALSE(doc->IsModified());
  EXPECT_EQ(dir.ReadFile("d.txt"), "saved before and more");
  EXPECT_FALSE(app->UpdateSaveCommand(item).IsEnabled());
}

// A file handed over while the close question shows (by a later start or a
// drop) is opened from the question's own loop.  The answer then belongs
// to the document asked about, which may even have gone meanwhile.
TEST_F(DocumentCommands, AFileOpenedDuringTheCloseQuestion) {
  dir.WriteFile("other.txt", "other");
  app->opensFiles = true;
  FWSetRegisteredDocumentExtensions({"txt"});
  struct Case {
    bool several;
    std::uint16_t answer;
    const char* text;
  };
  for (const Case& c : {Case{false, 'D', "d"}, Case{true, FWKey::kReturn, ""}, Case{true, FWKey::kEscape, ""}}) {
    SCOPED_TRACE(std::to_string(c.answer));
    app->SetKeepsSeveralDocuments(c.several);
    TextDocument* asked = NewEdited();
    FWQueueDocumentToOpen(Atlas::FS_Locator(dir.Path("other.txt").c_str()));
    // One document at a time: opening the file asks about the same document
    // again, inside the first question, and "Don't Save" closes it there.
    if (!c.several) answerer->Answer('D', "d");
    answerer->Answer(c.answer, c.text);
    dialogs.answer = dir.Path("asked.txt");
    app->DoClose();
    ASSERT_NE(Current(), nullptr);
    if (c.answer == FWKey::kEscape) {
      // Kept: it stays the document in front, so a Quit stops at it.
      EXPECT_EQ(Current(), asked);
      EXPECT_TRUE(asked->IsModified());
      EXPECT_EQ(app->Documents().size(), 2u);
    } else {
      EXPECT_EQ(Current()->text, "other");
      EXPECT_FALSE(Current()->IsModified());
      EXPECT_EQ(app->Documents().size(), 1u);
      if (c.several) EXPECT_EQ(dir.ReadFile("asked.txt"), "work");
    }
    while (app->GetCurrentDocument()) delete app->GetCurrentDocument();
  }
  FWSetRegisteredDocumentExtensions({});
}

// The save dialog's loop opens a file handed over meanwhile; with one
// document at a time that closes the document being saved ("Don't Save" to
// the question it asks again), so there is nothing left to save.
TEST_F(DocumentCommands, TheDocumentClosedWhileItsSaveDialogShows) {
  dir.WriteFile("other.txt", "other");
  app->opensFiles = true;
  FWSetRegisteredDocumentExtensions({"txt"});
  for (const bool fromQuestion : {false, true}) {
    SCOPED_TRACE(fromQuestion);
    NewEdited();
    dialogs.answer = dir.Path("saved.txt");
    dialogs.whileShown = [other = dir.Path("other.txt")] {
      FWQueueDocumentToOpen(Atlas::FS_Locator(other.c_str()));
      FWServiceOpenQueue();
    };
    if (fromQuestion) answerer->Answer(FWKey::kReturn);  // Save
    answerer->Answer('D', "d");  // the question the open asks
    if (fromQuestion)
      app->DoClose();
    else
      app->DoSaveAs();
    dialogs.whileShown = nullptr;
    ASSERT_NE(Current(), nullptr);
    EXPECT_EQ(Current()->text, "other");
    EXPECT_EQ(app->Documents().size(), 1u);
    EXPECT_FALSE(dir.Exists("saved.txt"));
    while (app->GetCurrentDocument()) delete app->GetCurrentDocument();
  }
  FWSetRegisteredDocumentExtensions({});
}

TEST_F(DocumentCommands, SaveAsAndSaveACopy) {
  TextDocument* doc = NewEdited();
  dialogs.answer = dir.Path("as.txt");
  app->DoSaveAs();
  EXPECT_EQ(std::string(doc->GetPath().CString()), dir.Path("as.txt"));
  EXPECT_FALSE(doc->IsModified());
  FWStr<63> name;
  doc->GetName(name);
  EXPECT_EQ(std::string(name.CString()), "as.txt");

  doc->Edit("+");
  dialogs.answer = dir.Path("copy.txt");
  app->DoSaveCopy();
  EXPECT_EQ(dir.ReadFile("copy.txt"), "work+");
  EXPECT_EQ(std::string(doc->GetPath().CString()), dir.Path("as.txt"));
  EXPECT_TRUE(doc->IsModified());
  EXPECT_EQ(dialogs.titles, (std::vector<std::string>{"Save project as:", "Save a copy of project as:"}));
  EXPECT_EQ(dialogs.offeredName, "");  // a copy offers no name
}

TEST_F(DocumentCommands, AFileThatCannotBeOpenedIsReportedAndItsDocumentDropped) {
  app->opensFiles = true;
  app->SetKeepsSeveralDocuments(true);
  app->OpenFile(dir.Path("missing.prj"));
  EXPECT_EQ(app->GetCurrentDocument(), nullptr);
  EXPECT_TRUE(app->Documents().empty());
  EXPECT_EQ(shown, (std::vector<std::string>{
                       "Could not open the document \"missing.prj\" because an error occurred opening a stream."}));
}

// The failure shown as an alert runs a loop that opens a file handed over
// meanwhile; with one document at a time that closes the failed document
// before the open that failed drops it.
TEST_F(DocumentCommands, AFileOpenedWhileAnOpenFailureIsShown) {
  dir.WriteFile("other.txt", "other");
  app->opensFiles = true;
  FWSetRegisteredDocumentExtensions({"txt"});
  UserHooks hooks = User_Hooks();
  hooks.presentFailure = [this, other = dir.Path("other.txt")](const FWString& sentence) {
    shown.emplace_back(sentence.CString());
    FWQueueDocumentToOpen(Atlas::FS_Locator(other.c_str()));
    FWServiceOpenQueue();
  };
  User_SetHooks(hooks);
  app->OpenFile(dir.Path("missing.txt"));
  FWSetRegisteredDocumentExtensions({});
  ASSERT_NE(Current(), nullptr);
  EXPECT_EQ(Current()->text, "other");
  EXPECT_EQ(app->Documents().size(), 1u);
  EXPECT_EQ(shown.size(), 1u);
}

TEST_F(DocumentCommands, ControlTabCyclesTheTargetOverWindowsThatCanBeTargets) {
  auto* a = new TestWindow(&log, "a", {0, 0, 100, 100});
  auto* b = new TestWindow(&log, "b", {110, 0, 200, 100});
  auto* c = new TestWindow(&log, "c", {210, 0, 300, 100});
  b->canBeTarget = false;
  answerer->canBeTarget = false;
  FWBringWindowToFront(Native(c));
  FWBringWindowToFront(Native(b));
  FWBringWindowToFront(Native(a));  // order a, b, c
  FWEventDispatcher* dispatcher = FWGetEventDispatcher();
  dispatcher->SetTargetWindow(a);
  FWEvent tab;
  tab.kind = kKeyDownEvent;
  tab.message = 9 | (FWKey::kTab << 8);
  tab.modifiers = kControlModifier;
  std::vector<FWWindow*> targets;
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(app->FWApp::DoKeyDown(&tab));
    targets.push_back(dispatcher->GetTargetWindow());
  }
  EXPECT_EQ(targets, (std::vector<FWWindow*>{c, a, c}));
  tab.modifiers = kControlModifier | kShiftModifier;
  EXPECT_TRUE(app->FWApp::DoKeyDown(&tab));
  EXPECT_EQ(dispatcher->GetTargetWindow(), a);
  // Without Control the application takes no key.
  tab.modifiers = 0;
  EXPECT_FALSE(app->FWApp::DoKeyDown(&tab));

  // Other Control keys are the menu manager's, which the application owns.
  struct Menus : MenuManagerServices {
    bool HandleMainFrameMessage(const FWNativeMessage&) override { return false; }
    bool HandleKeyEquivalent(std::int32_t message, std::uint16_t modifiers) override {
      keys.push_back({message, modifiers});
      return (message & 0xFF) == 's';
    }
    std::vector<std::pair<std::int32_t, std::uint16_t>> keys;
  };
  auto* menus = new Menus;
  MenuManager::Install(menus);
  FWEvent save;
  save.kind = kKeyDownEvent;
  save.message = 's' | ('S' << 8);
  save.modifiers = kControlModifier;
  EXPECT_TRUE(app->FWApp::DoKeyDown(&save));
  save.message = 'q' | ('Q' << 8);
  EXPECT_FALSE(app->FWApp::DoKeyDown(&save));
  EXPECT_EQ(menus->keys.size(), 2u);
  EXPECT_EQ(menus->keys[0], std::make_pair(std::int32_t('s' | ('S' << 8)), std::uint16_t(kControlModifier)));
  // A modal dialog in front: Control+Tab goes to the menus too.
  auto* dialog = new TestWindow(&log, "dialog", {10, 10, 200, 100}, 1);
  FWBringWindowToFront(Native(dialog));
  tab.modifiers = kControlModifier;
  EXPECT_FALSE(app->FWApp::DoKeyDown(&tab));
  EXPECT_EQ(menus->keys.size(), 3u);
}

TEST_F(DocumentCommands, DocumentsTakeTheCurrentPlaceAndDeleteTheirWindows) {
  auto* doc = new TextDocument;
  EXPECT_EQ(app->GetCurrentDocument(), doc);
  auto* w = new TestWindow(&log, "w", {0, 0, 100, 100});
  w->SetDocument(doc);
  auto* other = new TextDocument;
  EXPECT_EQ(app->GetCurrentDocument(), other);
  delete other;
  EXPECT_EQ(app->GetCurrentDocument(), doc);  // the first remaining
  delete doc;
  EXPECT_FALSE(FWIsLiveWindow(w));
  EXPECT_EQ(app->GetCurrentDocument(), nullptr);

  FWRect rect(1, 2, 3, 4);
  EXPECT_EQ(app->GetScreenRect(4, rect), FWRect(1, 2, 3, 4));
  app->GetScreenRect(2, rect);
  EXPECT_EQ(rect, FWRect(640, 512, 1280, 1024));
}

}  // namespace
