/*
 * Runs the real event loop and message pump on injected input. It checks that exceptions leaving a
 * handler are turned into messages without stopping the loop, that setting an application starts
 * it and runs the loop, and that queued documents are opened by pumping. Each test must arrange
 * its own end: a call to Quit for the loops, a fixed number of pumps for the queue.
 */
#include <functional>
#include <stdexcept>

#include "base/container_exceptions.h"
#include "base/counted_alloc.h"
#include "base/token_file.h"

#include "base/env_exception.h"
#include "base/files/fs_exceptions.h"
#include "base/fw_exception.h"
#include "framework/event_manager.h"
#include "framework/tests/headless_fixture.h"

namespace {

using EventLoop = HeadlessTest::WithWindow;

TEST_F(EventLoop, WhatAHandlerThrowsIsShownOnceAndTheLoopGoesOn) {
  // Every exception family of the program, each thrown from a key's handler.
  const char* const unexpected = "Sorry, an unexpected error occurred.";
  const struct {
    char key;
    std::function<void()> thrower;
    const char* shown;  // null: nothing is shown
  } cases[] = {
      {'a', [] { throw FWException("the test went wrong"); }, "Sorry, the test went wrong."},
      {'b', [] { throw Atlas::FS_FileNotFoundX(); }, unexpected},
      {'c', [] { throw User_KeyCancelX(); }, "Sorry, the operation was cancelled."},
      {'d', [] { throw std::runtime_error("standard"); }, unexpected},
      {'e', [] { throw Atlas::PoolException(2); }, unexpected},
      {'f', [] { throw Atlas::QueueException(1); }, unexpected},
      {'g', [] { throw Atlas::StackException(2); }, unexpected},
      {'h', [] { throw Atlas::AllocException(1u << 30); }, unexpected},
      {'i', [] { throw TokenException(TokenException::kNotANumber, 3, "x"); }, unexpected},
      {'j', [] { throw 42; }, unexpected},
      {'k',
       [] {
         FWException shownBefore("already shown");
         // The throw copies this local, so the reported mark must survive copying for the message
         // to stay hidden.
         shownBefore.SetReported();
         throw shownBefore;
       },
       nullptr},
  };
  window->onEvent = [&](FWEvent* e) {
    if (e->kind != kKeyDownEvent) return;
    // 'q' matches no case, so the handler returns normally after asking the loop to end.
    if (e->GetKeyChar() == 'q') FWGetEventDispatcher()->Quit();
    for (const auto& c : cases)
      if (e->GetKeyChar() == c.key) c.thrower();
  };
  std::string keys;
  std::vector<std::string> expected;
  for (const auto& c : cases) {
    keys += c.key;
    if (c.shown) expected.push_back(c.shown);
  }
  // 'n' is an ordinary key that throws nothing, sent after all the failures; 'q' must come last or
  // the loop would not return.
  keys += "nq";
  // Injection takes key codes, hence the upper case; the window still receives the lower-case
  // characters that the cases compare with.
  for (char c : keys) ws->InjectKeyDown(static_cast<std::uint16_t>(std::toupper(c)));
  FWGetEventManager()->RunEventLoop();

  // Eleven cases give ten messages, in key order, because 'k' carries an exception already shown.
  EXPECT_EQ(shown, expected);
  // Every key reached the window, the ones after the failures too.
  std::string typed;
  for (const FWEvent& e : window->events) typed += static_cast<char>(e.GetKeyChar());
  EXPECT_EQ(typed, keys);
  EXPECT_TRUE(FWGetEventManager()->IsQuit());
}

TEST_F(EventLoop, SetAppRunsStartupThenTheLoopUntilQuit) {
  struct StartingApp : TestApp {
    using TestApp::TestApp;
    void Startup() override {
      started = true;
      // Without this, FWSetApp would not return, as no input is waiting that could end the loop.
      FWGetEventDispatcher()->Quit();
    }
    bool started = false;
  };
  FWDeleteApp();
  auto* starting = new StartingApp(&log);
  // Set before FWSetApp, which runs startup and the loop before it returns; the fixture's old
  // pointer is dangling after the deletion above.
  app = starting;
  FWSetApp(starting);
  EXPECT_TRUE(starting->started);
  EXPECT_TRUE(FWGetEventManager()->IsQuit());
}

TEST_F(EventLoop, OpenQueueOpensRegisteredDocumentsOnlyAndStartsOnce) {
  int starts = 0;
  FWSetOpenQueueStart([&] {
    ++starts;
    // Queued from inside the start callback, so it lands behind the scene queued below. Its
    // upper-case extension must still match "prj".
    FWQueueDocumentToOpen(Atlas::FS_Locator("/home/u/from command line.PRJ"));
  });
  FWSetRegisteredDocumentExtensions({"prj"});
  FWQueueDocumentToOpen(Atlas::FS_Locator("/tmp/scene.prj"));
  FWQueueDocumentToOpen(Atlas::FS_Locator("/tmp/notes.txt"));
  // The ".prj" belongs to the folder; only the last part of the path counts, so this one is
  // dropped like the text file.
  FWQueueDocumentToOpen(Atlas::FS_Locator("/tmp/folder.prj/noextension"));
  FWEvent e;
  PumpMessageNonBlocking(&e);
  // The second pump shows that the start callback isn't run again.
  PumpMessageNonBlocking(&e);
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(app->opened, (std::vector<std::string>{"/tmp/scene.prj", "/home/u/from command line.PRJ"}));
}

}  // namespace
