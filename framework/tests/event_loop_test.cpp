#include <stdexcept>

#include "base/env_exception.h"
#include "base/files/fs_exceptions.h"
#include "base/fw_exception.h"
#include "framework/event_manager.h"
#include "framework/tests/headless_fixture.h"

namespace {

using EventLoop = HeadlessTest::WithWindow;

TEST_F(EventLoop, WhatAHandlerThrowsIsShownOnceAndTheLoopGoesOn) {
  window->onEvent = [](FWEvent* e) {
    if (e->kind != kKeyDownEvent) return;
    switch (e->GetKeyChar()) {
      case 'e': throw FWException("the test went wrong");
      case 'f': throw Atlas::FS_FileNotFoundX();
      case 'c': throw User_KeyCancelX();
      case 's': throw std::runtime_error("standard");
      case 'r': {
        FWException shownBefore("already shown");
        shownBefore.SetReported();
        throw shownBefore;
      }
      case 'q': FWGetEventDispatcher()->Quit(); break;
      default: break;
    }
  };
  for (char c : std::string("efcsrnq")) ws->InjectKeyDown(static_cast<std::uint16_t>(std::toupper(c)));
  FWGetEventManager()->RunEventLoop();

  EXPECT_EQ(shown, (std::vector<std::string>{"Sorry, the test went wrong.", "Sorry, an unexpected error occurred.",
                                             "Sorry, the operation was cancelled.",
                                             "Sorry, an unexpected error occurred."}));
  // Every key reached the window, the ones after the failures too.
  std::string typed;
  for (const FWEvent& e : window->events) typed += static_cast<char>(e.GetKeyChar());
  EXPECT_EQ(typed, "efcsrnq");
  EXPECT_TRUE(FWGetEventManager()->IsQuit());
}

TEST_F(EventLoop, SetAppRunsStartupThenTheLoopUntilQuit) {
  struct StartingApp : TestApp {
    using TestApp::TestApp;
    void Startup() override {
      started = true;
      FWGetEventDispatcher()->Quit();
    }
    bool started = false;
  };
  FWDeleteApp();
  auto* starting = new StartingApp(&log);
  app = starting;
  FWSetApp(starting);
  EXPECT_TRUE(starting->started);
  EXPECT_TRUE(FWGetEventManager()->IsQuit());
}

TEST_F(EventLoop, OpenQueueOpensRegisteredDocumentsOnlyAndStartsOnce) {
  int starts = 0;
  FWSetOpenQueueStart([&] {
    ++starts;
    FWQueueDocumentToOpen(Atlas::FS_Locator("/home/u/from command line.PRJ"));
  });
  FWSetRegisteredDocumentExtensions({"prj"});
  FWQueueDocumentToOpen(Atlas::FS_Locator("/tmp/scene.prj"));
  FWQueueDocumentToOpen(Atlas::FS_Locator("/tmp/notes.txt"));
  FWQueueDocumentToOpen(Atlas::FS_Locator("/tmp/folder.prj/noextension"));
  FWEvent e;
  PumpMessageNonBlocking(&e);
  PumpMessageNonBlocking(&e);
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(app->opened, (std::vector<std::string>{"/tmp/scene.prj", "/home/u/from command line.PRJ"}));
}

}  // namespace
