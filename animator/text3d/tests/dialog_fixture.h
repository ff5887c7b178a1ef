#pragma once
// The text tool's dialogs on the headless screen with the program's
// resources and the tests' fonts.  A test queues what the user does in each
// dialog that comes to the front, in order: a look at it, then a key or a
// click on one of its controls.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>

#include "framework/headless/headless_window_system.h"
#include "framework/tests/native_test_window.h"

namespace Glyphar::testing {

class DialogUser : public NativeTestWindow {
 public:
  DialogUser() : NativeTestWindow({0, 0, 10, 10}) {}
  // Each step gets the dialog in front; Press and Click end the step.
  using Step = std::function<void(FWWindow* dialog)>;
  void Then(Step step);
  // Common steps.
  static Step Press(std::uint16_t key, Step look = {});
  static Step Click(std::int32_t item, Step look = {});
  void Draw(FWEvent*, FWDrawContext*) override;
  // The titles of the dialogs the steps were given, in order.
  std::vector<std::string> titles;
  bool Done() const { return steps_.empty(); }

 private:
  std::deque<Step> steps_;
};

class DialogTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;
  void TearDown() override;
  FWHeadlessWindowSystem* ws = nullptr;
  DialogUser* user = nullptr;
};

// Sets an edit text's text.
void TypeInto(FWWindow* dialog, std::int32_t item, const std::string& text);
std::string TextOf(FWWindow* dialog, std::int32_t item);
// Every static text of the dialog, joined by newlines.
std::string StaticTexts(FWWindow* dialog);
// Selects the popup's entry and tells the dialog, as a choice in its menu does.
void Choose(FWWindow* dialog, std::int32_t item, std::int32_t entry);

}  // namespace Glyphar::testing
