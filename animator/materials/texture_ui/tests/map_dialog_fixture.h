#pragma once
// The headless scene the map dialogs are tested in: the headless window
// system, a temporary folder, the test program's resources, the undo store
// with its ring, a user who answers every keys question the same way and
// counts the alerts, and a group of extent 4 x 2 x 6 in the scene.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "animator/materials/tests/answering_user_double.h"
#include "animator/scene/group_element.h"
#include "framework/headless/headless_window_system.h"

class FWApp;
class FWWindow;

class AlertCountingUser : public Answering {
 public:
  std::int16_t ShowAlert(std::int16_t, const FWString& text) override;
  std::vector<std::string> alerts;
};

class MapDialogTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  void SetUp() override;
  void TearDown() override;

  // Keys for the next modal dialog, pressed and released.
  void Keys(std::initializer_list<std::uint16_t> keys);
  static std::string Field(FWWindow* w, std::int32_t id);
  // Types the text into the field and completes its entry.
  static void Type(FWWindow* w, std::int32_t id, const char* text);

  FWHeadlessWindowSystem* ws = nullptr;
  std::string temp;
  int resources = 0;
  AlertCountingUser user;
  FWApp* app = nullptr;
  GroupElement group;
};
