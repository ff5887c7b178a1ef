/*
 * Feeds key and mouse button events to the test window system and checks the bit mask that
 * GetModifierKeyState makes of what is held at that moment. The last test reads the same state
 * through the installed service slot, which TearDown empties again.
 */
#include "animator/palettes/modifier_key_state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "animator/palettes/modifier_key_services.h"
#include "animator/shell/tests/shell_test_support.h"

namespace {

class ModifierKeyState : public shell_test::ShellTest {
 protected:
  void TearDown() override {
    ModifierKeys::Install(nullptr);
    ShellTest::TearDown();
  }
};

TEST_F(ModifierKeyState, EachHeldKeySetsItsBit) {
  struct Case {
    std::string name;
    std::vector<std::uint16_t> held;
    std::uint32_t expected;
  };
  // Each key adds its own bit, so "all" is 0x1F for the first five plus 0xC0 for O and F, which
  // gives 0xDF; bit 0x20 stays clear.
  const std::vector<Case> cases = {
      {"none", {}, 0},
      {"alt", {FWKey::kAlt}, 0x01},
      {"shift", {FWKey::kShift}, 0x02},
      {"control", {FWKey::kControl}, 0x04},
      {"F1", {FWKey::kF1}, 0x08},
      {"space", {FWKey::kSpace}, 0x10},
      {"O and F", {'O', 'F'}, 0xC0},
      {"caps lock counts for nothing", {FWKey::kCapsLock}, 0},
      {"all", {FWKey::kAlt, FWKey::kShift, FWKey::kControl, FWKey::kF1, FWKey::kSpace, 'O', 'F'}, 0xDF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (std::uint16_t k : c.held) ws->InjectKeyDown(k);
    EXPECT_EQ(GetModifierKeyState(), c.expected);
    // Releasing the keys must bring the mask back to 0, or a held key would leak into the next
    // case.
    for (std::uint16_t k : c.held) ws->InjectKeyUp(k);
    EXPECT_EQ(GetModifierKeyState(), 0u);
  }
}

TEST_F(ModifierKeyState, RightButtonCountsAsF1) {
  ws->InjectButtonDown(ws->MainWindow(), {5, 5}, FWMouseButton::kLeft);
  EXPECT_EQ(GetModifierKeyState(), 0u);
  // The left button is still down here and adds nothing.
  ws->InjectButtonDown(ws->MainWindow(), {5, 5}, FWMouseButton::kRight);
  EXPECT_EQ(GetModifierKeyState(), ModifierBit::kContext);
  ws->InjectButtonUp(ws->MainWindow(), {5, 5}, FWMouseButton::kRight);
  EXPECT_EQ(GetModifierKeyState(), 0u);
}

TEST_F(ModifierKeyState, InstalledSlotAnswersTheKeysHeld) {
  // Emptied first, so that a slot found filled below proves the install call did it.
  ModifierKeys::Install(nullptr);
  ModifierKeys_Install();
  ModifierKeyServices* keys = ModifierKeys::Get();
  ASSERT_NE(keys, nullptr);
  ws->InjectKeyDown(FWKey::kAlt);
  EXPECT_EQ(keys->GetModifierKeyState(), ModifierBit::kAlt);
}

}  // namespace
