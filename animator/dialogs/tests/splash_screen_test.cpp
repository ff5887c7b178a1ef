/*
 * Checks the splash screen in two parts. The bar's fill rectangle and row colours are tested as
 * plain calculations with no window system, while the window's life is driven through the
 * installed services on a headless screen. The fixture builds that screen afresh for each test,
 * but the resource file stays open for the whole suite.
 */
#include "animator/dialogs/splash_screen.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "animator/shell/splash_services.h"
#include "base/files/resource_file.h"
#include "base/tests/resource_test_files.h"
#include "framework/application.h"
#include "framework/dependable.h"
#include "framework/event_manager.h"
#include "framework/headless/headless_window_system.h"
#include "framework/modal_stack.h"

namespace {

class SplashTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { resources_ = OpenResourceFileByName(resource_test::OwnResourceFilePath()); }
  static void TearDownTestSuite() { CloseResourceFile(resources_); }
  static inline int resources_ = 0;

  void SetUp() override {
    auto system = std::make_unique<FWHeadlessWindowSystem>();
    // The raw pointer is taken before the move, because system is null once ownership has passed
    // on.
    ws = system.get();
    FWSetWindowSystem(std::move(system));
    app = new FWApp;
    Splash_Install();
    Splash_Reset();
    splash = Splash::Get();
  }
  void TearDown() override {
    // Taken down in reverse of SetUp: splash state and services first, then deferred deletes and
    // the application, with the window system they ran on last.
    Splash_Reset();
    Splash::Install(nullptr);
    FWFlushDeferredDeletes();
    FWDeleteApp();
    FWGetEventManager()->ResetQuit();
    FWGetModalStack() = {};
    FWSetWindowSystem(nullptr);
  }
  FWHeadlessWindowSystem* ws = nullptr;
  FWApp* app = nullptr;
  SplashServices* splash = nullptr;
};

TEST(SplashBar, StepOneFillsOneStepOfTheWidthAndTheLastStepReachesTheRightEdgeLessOne) {
  const FWRect item(10, 282, 390, 294);  // 380 wide
  const FWRect first = Splash_BarFill(item, 1, 22);
  EXPECT_EQ(first.left, item.left + 1);
  // 380 / 22 is 17 in whole pixels, so with left at 10 the first step's right is 26.
  EXPECT_EQ(first.right + 1, item.left + 380 / 22);
  EXPECT_EQ(first.top, item.top + 1);
  EXPECT_EQ(first.bottom, item.bottom - 1);
  EXPECT_EQ(Splash_BarFill(item, 22, 22).right, item.right - 1);
  EXPECT_TRUE(Splash_BarFill(item, 5, 0).IsEmpty());
  EXPECT_TRUE(Splash_BarFill(item, 0, 22).IsEmpty());

  std::uint8_t rgb[3];
  Splash_BarRowColor(0, 9, rgb);
  EXPECT_EQ(rgb[0], 223);
  EXPECT_EQ(rgb[2], 241);
  Splash_BarRowColor(8, 9, rgb);
  EXPECT_EQ(rgb[1], 196);
  Splash_BarRowColor(0, 1, rgb);  // a single row is the top colour
  EXPECT_EQ(rgb[0], 223);
}

TEST_F(SplashTest, TheStartUpSplashShowsOnceAndGoesWithItsHideAndDestroy) {
  // This arms a single showing, which the App_ShowSplash below consumes; the same call at the end
  // of the test therefore makes no window.
  splash->App_ResetSplashFlags();
  splash->App_ShowSplash();
  TWSplashScreen* window = Splash_Window();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->IsVisible());
  EXPECT_TRUE(Splash_IsShown());
  EXPECT_NE(std::string(window->GetTitle().CString()).find("Orvane Animator Version 9.0"), std::string::npos)
      << window->GetTitle().CString();

  splash->Splash_BeginProgress(22);
  splash->Splash_SetStep(3, FWDynamicString(std::string(300, 'x').c_str()));
  EXPECT_EQ(window->Step(), 3);
  // The 300 characters passed in are cut to 255.
  EXPECT_EQ(window->Text().Length(), 255u);
  // A count of zero also takes the step back from 3 to 0.
  splash->Splash_BeginProgress(0);
  EXPECT_EQ(window->StepCount(), 0);
  EXPECT_EQ(window->Step(), 0);

  // The about box is refused while the start-up splash is up.
  splash->Splash_RunAboutBox();
  EXPECT_EQ(Splash_Window(), window);

  splash->App_DestroySplash();  // not hidden yet: nothing
  EXPECT_EQ(Splash_Window(), window);
  splash->App_HideSplash();
  EXPECT_FALSE(window->IsVisible());
  splash->App_DestroySplash();
  EXPECT_EQ(Splash_Window(), nullptr);
  splash->App_HideSplash();
  splash->App_DestroySplash();
  // The request was used up: no second splash.
  splash->App_ShowSplash();
  EXPECT_EQ(Splash_Window(), nullptr);
  // With no window left, the call just has to return.
  splash->Splash_SetStep(1, FWDynamicString("ignored"));
}

}  // namespace
