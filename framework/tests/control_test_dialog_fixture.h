#pragma once
// A control's test dialog made from its layout in the tests' resource file
// and prepared, on the headless backend: the dialog, its control and its
// items by id.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "base/files/resource_file.h"
#include "framework/controls/control_access.h"
#include "framework/tests/headless_fixture.h"

template <class Dialog, class Control>
class ControlTestDialogTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    resources = OpenResourceFileByName(std::string(TEST_BINARY_DIR) + "/framework_tests.rsrc");
    ASSERT_NE(resources, 0) << "the tests' resource file is missing";
    dialog = std::make_unique<Dialog>();
    ASSERT_TRUE(dialog->Create(nullptr, Dialog::kLayout));
    ASSERT_TRUE(dialog->Prepare());
    control = dialog->Control();
    ASSERT_NE(control, nullptr);
  }
  void TearDown() override {
    dialog.reset();
    if (resources) CloseResourceFile(resources);
    HeadlessTest::TearDown();
  }
  template <class T>
  T* Item(std::int32_t id) {
    return FWFindControl<T>(dialog.get(), id);
  }

  std::unique_ptr<Dialog> dialog;
  int resources = 0;
  Control* control = nullptr;
};
