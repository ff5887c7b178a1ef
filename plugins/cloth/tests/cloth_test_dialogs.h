#pragma once
// Dialogs for the in-process cloth host: each layout the tests give becomes
// a dialog of controls with ids, kinds, bounds and texts, a face of pixels
// that paint and erase draw into, and a shown flag; the user's waiting left
// press and the Escape key are the tests' to set.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "plugins/abi/host_api.h"

struct TestDialogControl {
  std::int32_t id = 0;
  std::int32_t type = 0;  // the host's control kinds (1 push button, 9 static text, 15 user view)
  TW_Rect bounds{};
  std::string text;
  bool visible = true, enabled = true;
  TW_ExtraData extra = 0;
  TW_ControlHitProc hit = nullptr;
  TW_UserDrawProc draw = nullptr;
  TW_Dialog dialog = nullptr;
};

struct TestDialog {
  std::int32_t layout = 0;
  std::string title;
  bool shown = false;
  std::int32_t h = 0, v = 0;  // where it was moved
  TW_ExtraData extra = 0;
  std::vector<TestDialogControl> controls;
  std::vector<std::uint32_t> face;  // 0xRRGGBB, 400 x 300
  std::uint32_t At(std::int32_t x, std::int32_t y) const { return face.at(std::size_t(y) * 400 + std::size_t(x)); }
  TestDialogControl* Control(std::int32_t id);
  // The host's answer to a hit on the push button.
  void Click(std::int32_t id);
};

struct TestDialogs {
  // Layouts by id; 21001 (progress) and 9000 (alert) are there to start with.
  std::map<std::int32_t, std::vector<TestDialogControl>> layouts;
  std::vector<TestDialog*> live;
  // A waiting left press on a dialog, in its pixels; none when dialog is null.
  TW_Dialog pressDialog = nullptr;
  std::int32_t pressH = 0, pressV = 0;
  bool escapeDown = false;

  TestDialogs();
  ~TestDialogs();
  // The first live dialog of the layout, or null.
  TestDialog* Find(std::int32_t layout) const;
};

// The dialogs the doubles answer for; one set at a time.
TestDialogs& Dialogs();
