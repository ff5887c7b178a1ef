/*
 * Feeds events straight to the application's dispatcher and checks what it does around each one:
 * working off queued changes, dealing with the splash, opening editors, starting a pending
 * project, quitting and asking for tool tips. Services that record their calls stand in for the
 * editors and the splash, and small windows count how often they are asked for a tip. Much of the
 * state involved belongs to the whole process, so the fixture clears it around each test. Idle
 * passes and the tool-tip timer are driven by hand, which keeps the tests from waiting on the
 * clock.
 */
#include "animator/palettes/tw_event_dispatcher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "animator/files/project_state.h"
#include "animator/palettes/tw_display.h"
#include "animator/palettes/tw_palette.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element.h"
#include "animator/scene/selection.h"
#include "animator/shell/app_services.h"
#include "animator/shell/element_editor_services.h"
#include "animator/shell/recent_files.h"
#include "animator/shell/tests/shell_test_support.h"
#include "animator/shell/tw_app.h"
#include "animator/shell/tw_dialog.h"
#include "framework/event.h"
#include "framework/event_dispatcher.h"
#include "framework/event_manager.h"
#include "framework/platform_utilities.h"
#include "framework/popup_info.h"

namespace {

// Reports success without opening anything and keeps the elements in the order they were asked
// for.
class EditorLog : public ElementEditorServices {
 public:
  bool Element_OpenEditor(Element* element, std::uint32_t) override {
    opened.push_back(element);
    return true;
  }
  std::vector<Element*> opened;
};

// A dialog that answers every tool-tip question with a text.
class TipDialog : public TWDialog {
 public:
  TipDialog() : TWDialog(400, 0) {
    CreateInRect(nullptr, FWRect(100, 100, 400, 300));
    ViewMngr().NewViewTree();
    Show();
  }
  bool GetToolTip(FWPoint, FWString& text) override {
    ++asked;
    text = "A tip";
    return true;
  }
  int asked = 0;
};

// A display window whose help text is asked for.
class TipDisplay : public TWDisplay {
 public:
  TipDisplay() : TWDisplay(VideoImage::Vid_FileLocator(Atlas::FS_Locator("/tmp/tip.png")), 1, true) {
    MoveTo(100, 100);
    SetSize(300, 200);
    Show();
  }
  bool GetHelpText(FWPoint, FWString& text) override {
    ++asked;
    text = "A display tip";
    return true;
  }
  int asked = 0;
};

// A palette whose help text is asked for, with the point it is asked at.
class TipPalette : public TWPalette {
 public:
  TipPalette() : TWPalette(1999) {
    CreateInRect(nullptr, FWRect(100, 100, 400, 300));
    Show();
  }
  bool GetHelpText(FWPoint local, FWString& text) override {
    ++asked;
    at = local;
    text = "A palette tip";
    return true;
  }
  int asked = 0;
  FWPoint at;
};

// The base sets up the shell before anything here and takes it down after everything here, so the
// application and the dispatcher are made and the services removed while it stands.
class Dispatcher : public shell_test::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    app = new FWApp;
    dispatcher = new TWEventDispatcher;
    ElementEditors::Install(&editors);
    Project_State() = ProjectState();
    ChangeQueue_Clear();
  }
  // Puts the shared switches back to what the other tests expect: tips on, no quit requested, no
  // project pending. The editor service is a member of this fixture and must be uninstalled before
  // the fixture is destroyed.
  void TearDown() override {
    Selection_Clear();
    LinkFile_ClearPending();
    LinkFile_SetOpener(nullptr);
    App_SetToolTipsEnabled(true);
    App_SetQuitRequested(false);
    ElementEditors::Install(nullptr);
    ChangeQueue_Clear();
    ShellTest::TearDown();
  }
  void Send(std::int32_t kind, std::uint32_t message = 0) {
    FWEvent event(kind, nullptr, 0);
    event.message = message;
    event.when = std::int32_t(FWTickCount());
    dispatcher->Dispatch(&event);
  }
  // One idle pass without the event loop, so a test can count passes exactly.
  void Idle() {
    FWEvent event(kNoEvent, nullptr, 0);
    dispatcher->DoIdle(&event);
  }
  FWApp* app = nullptr;
  TWEventDispatcher* dispatcher = nullptr;
  EditorLog editors;
};

TEST_F(Dispatcher, ItReplacesTheDispatcherAndWorksOffTheQueueBeforeEachEvent) {
  EXPECT_EQ(FWGetEventDispatcher(), dispatcher);
  Element_PostChange(kChangeHierarchy);
  Element_PostChange(kChangeNothing38);
  Send(kUpdateEvent);
  ChangeMessage m;
  EXPECT_FALSE(ChangeQueue_TakeNext(&m));
}

TEST_F(Dispatcher, TheFirstPressHidesTheSplashWhichGoesRightAfterThatEvent) {
  // An event that is not a press leaves the splash unhidden but still lets it be destroyed
  // afterwards.
  Send(kActivateEvent);
  EXPECT_EQ(splash.calls, std::vector<std::string>{"destroy"});
  splash.calls.clear();
  Send(kKeyDownEvent, 'a');
  EXPECT_EQ(splash.calls, (std::vector<std::string>{"hide", "destroy"}));
  splash.calls.clear();
  auto* window = new TipDialog;
  FWEvent press(kMouseDownEvent, window, 0);
  press.when = 77;
  dispatcher->Dispatch(&press);
  // The press may cause more calls in between, so only the first and the last are compared.
  ASSERT_GE(splash.calls.size(), 2u);
  EXPECT_EQ(splash.calls.front(), "hide");
  EXPECT_EQ(splash.calls.back(), "destroy");
}

TEST_F(Dispatcher, ADoubleClickOpensOneEditorPerKindForItsFirstSelectedElement) {
  Element group1, group2, light, other;
  group1.kind = kKindGroup;
  group2.kind = kKindGroup;
  light.kind = kKindLight;
  other.kind = 2;
  // The order decides which group is taken: group1 comes before group2 and gets the editor,
  // although the click below is on group2. The element of kind 2 opens none.
  for (Element* e : {&other, &group1, &group2, &light}) Selection_Add(e);
  Selection_SetEventTime(10);
  Selection_Click(&group2);  // a second click on a selected element
  Send(kMouseUpEvent);
  EXPECT_EQ(editors.opened, (std::vector<Element*>{&group1, &light}));
  // The request was taken: the next event opens nothing.
  Send(kMouseUpEvent);
  EXPECT_EQ(editors.opened.size(), 2u);
}

TEST_F(Dispatcher, ThePendingProjectOpensOnTheHundredthIdlePassUnlessSpaceCancelsIt) {
  int opened = 0;
  // The comma counts the call and then reports success.
  LinkFile_SetOpener([&](const Atlas::FS_Locator&) { return ++opened, true; });
  // `opened` is never reset, so the cancelled round has to come first: it must leave 0 for the
  // second round's check after 99 passes.
  for (bool cancel : {true, false}) {
    LinkFile_ResetCountdown();
    LinkFile_SetPending(Atlas::FS_Locator("/tmp/pending.prj"));
    splash.calls.clear();
    for (int pass = 1; pass <= 99; ++pass) Idle();
    EXPECT_EQ(opened, 0);
    if (cancel) {
      Send(kKeyDownEvent, ' ');
      EXPECT_FALSE(LinkFile_HasPending());
    }
    // The hundredth pass of this round, as the countdown was restarted at its top.
    Idle();
    EXPECT_EQ(opened, cancel ? 0 : 1) << cancel;
    EXPECT_NE(std::find(splash.calls.begin(), splash.calls.end(), "hide"), splash.calls.end());
  }
}

TEST_F(Dispatcher, AQuitRequestEndsTheLoopAfterTheEventThatRaisedIt) {
  Send(kUpdateEvent);
  EXPECT_FALSE(FWGetEventManager()->IsQuit());
  App_SetQuitRequested(true);
  Send(kUpdateEvent);
  EXPECT_TRUE(FWGetEventManager()->IsQuit());
}

TEST_F(Dispatcher, ToolTipsAskTheWindowUnderTheRestingPointer) {
  auto* dialog = new TipDialog;
  // This point lies inside the dialog, the display and the palette made below, which all cover the
  // same area.
  FWSetMousePosition(FWPoint(200, 200));
  ToolTipTimer* timer = dispatcher->GetToolTipTimer();
  ASSERT_NE(timer, nullptr);
  App_SetToolTipsEnabled(false);
  // Fires the timer directly instead of waiting for it; with tips switched off the window is not
  // even asked.
  timer->Fire();
  EXPECT_EQ(dialog->asked, 0);
  EXPECT_FALSE(FWGetPopupInfo().IsShowing());

  App_SetToolTipsEnabled(true);
  timer->Fire();
  EXPECT_EQ(dialog->asked, 1);
  EXPECT_TRUE(FWGetPopupInfo().IsShowing());
  // While a tip is shown nothing more is asked.
  timer->Fire();
  EXPECT_EQ(dialog->asked, 1);

  // A movement removes the tip and starts the 500 ms wait again.
  Send(kMouseMovedEvent);
  EXPECT_FALSE(FWGetPopupInfo().IsShowing());
  EXPECT_TRUE(FWIdleTimer::IsRunning(timer));
  timer->Fire();
  EXPECT_EQ(dialog->asked, 2);
  // The tip is hidden and the window deleted before the next part, or the timer would find a tip
  // showing or the old window under the pointer.
  FWGetPopupInfo().Hide();
  delete dialog;

  // An image display gives its help text for the point.
  auto* display = new TipDisplay;
  Send(kMouseMovedEvent);
  timer->Fire();
  EXPECT_EQ(display->asked, 1);
  EXPECT_TRUE(FWGetPopupInfo().IsShowing());
  FWGetPopupInfo().Hide();
  delete display;

  // A palette gives its help text for the point in its own coordinates.
  auto* palette = new TipPalette;
  FWPoint local(200, 200);
  // The expected point is worked out by the palette itself, so the check does not depend on where
  // its content begins within the frame.
  palette->GlobalToLocal(local);
  Send(kMouseMovedEvent);
  timer->Fire();
  EXPECT_EQ(palette->asked, 1);
  EXPECT_EQ(palette->at, local);
  EXPECT_TRUE(FWGetPopupInfo().IsShowing());
  FWGetPopupInfo().Hide();
  delete palette;
}

}  // namespace
