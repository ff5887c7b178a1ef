/*
 * Exercises how titles are set on controls and how a scoped guard starts and stops the translator
 * module. The title tests put real controls into the view tree of a shown window, because where a
 * title lands depends on the control's frame. The guard test needs no window: it installs a module
 * that counts its calls, lets guards go out of scope in different ways and reads the counts
 * afterwards.
 */
#include "animator/shell/app_services.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "animator/shell/module_guards.h"
#include "animator/shell/tests/shell_test_support.h"
#include "animator/shell/translator_module_services.h"
#include "framework/controls/check_box.h"
#include "framework/controls/push_button.h"
#include "framework/controls/static_text.h"
#include "framework/view_manager.h"
#include "framework/window.h"

namespace {

// The view tree has to exist before Add is called, since Add hangs each view in it.
class TitledWindow : public FWWindow {
 public:
  TitledWindow() : FWWindow(0) {
    CreateInRect(nullptr, FWRect(20, 20, 420, 320));
    ViewMngr().NewViewTree();
    ViewMngr().ShowTree();
    Show();
  }
  // Gives each view the same frame, 200 wide and 30 high, so titles can be compared by their
  // origins alone.
  template <class T>
  T* Add(T* view) {
    view->SetWindow(this);
    view->SetFrame(FWRect(10, 10, 210, 40));
    ViewMngr().GetViewTree()->AddLastChild(view);
    return view;
  }
};

class ControlTitles : public shell_test::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    app = new FWApp;
    window = new TitledWindow;
  }
  FWApp* app = nullptr;
  TitledWindow* window = nullptr;
};

TEST_F(ControlTitles, AButtonTakesTheTitleAndPlacesItAgain) {
  auto* button = window->Add(new PushButton);
  Control_SetTitle(button, FWDynamicString("OK"));
  const FWPoint shortOrigin = button->GetTitleOrigin();
  Control_SetTitle(button, FWDynamicString("A much longer title"));
  EXPECT_EQ(std::string(button->GetTitle().CString()), "A much longer title");
  // Centred in the same frame, the wider title starts further left.
  EXPECT_LT(button->GetTitleOrigin().h, shortOrigin.h);
}

TEST_F(ControlTitles, ACheckBoxTakesTheTitleAndAnUntitledViewIsLeftAlone) {
  auto* box = window->Add(new CheckBox);
  Control_SetTitle(box, FWDynamicString("Shadows"));
  EXPECT_EQ(std::string(box->GetTitle().CString()), "Shadows");
  // A static text has a text of its own but is no titled control, so "kept" must survive the call.
  auto* label = window->Add(new StaticText);
  label->SetText(FWDynamicString("kept"));
  Control_SetTitle(label, FWDynamicString("ignored"));
  EXPECT_EQ(std::string(label->GetLabelText().CString()), "kept");
  Control_SetTitle(nullptr, FWDynamicString("nothing"));
}

class RecordingTranslators : public TranslatorModuleServices {
 public:
  void TranslatorStartup() override { ++starts; }
  void TranslatorShutdown() override { ++stops; }
  int starts = 0, stops = 0;
};

TEST(ModuleGuards, TheTranslatorsAreStoppedOnlyByTheGuardThatStartedThem) {
  RecordingTranslators module;
  {
    // This guard is built before the install and destroyed after it. Its destructor therefore runs
    // with a module present, and must go by what the constructor did.
    TranslatorModuleGuard none;  // no module yet: nothing to start or stop
    EXPECT_FALSE(none.Started());
    TranslatorModule::Install(&module);
  }
  EXPECT_EQ(module.stops, 0);
  try {
    TranslatorModuleGuard guard;
    EXPECT_TRUE(guard.Started());
    // Unwinding destroys the guard before the handler runs, so the stop is already counted when
    // the exception has been caught.
    throw std::runtime_error("the import failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(module.starts, 1);
  EXPECT_EQ(module.stops, 1);
  // The module is a local of this test, so the global pointer to it must be dropped before it
  // dies.
  TranslatorModule::Install(nullptr);
}

}  // namespace
