// The kit's key state, bound by name to the program's export as a host's.
#include <gtest/gtest.h>

#include <set>

#include "plugins/abi/host_extras.h"
#include "plugins/kit/keys.h"

namespace {
// Keys the export below reports as held. A test fills it before each reading and empties it at the
// end, since it outlives the test.
std::set<std::int32_t> gHeld;
}  // namespace

// The program's export, as the host defines it.
extern "C" __attribute__((visibility("default"))) std::int32_t TWX_IsKeyDownNow(std::int32_t key) {
  return gHeld.count(key) ? 1 : 0;
}

// Without a dialog it answers 0 and leaves both outputs as they were; with one it reports a press
// at the fixed point 12, 34.
extern "C" __attribute__((visibility("default"))) std::int32_t TWX_PeekLeftButtonDown(std::int32_t* h,
                                                                                      std::int32_t* v,
                                                                                      TW_DialogRec* dialog) {
  if (!dialog) return 0;
  *h = 12;
  *v = 34;
  return 1;
}

namespace {

TEST(KitKeysTest, APendingPressComesWithItsPoint) {
  std::int32_t h = 0, v = 0;
  EXPECT_FALSE(PeekLeftButtonDown(h, v, nullptr));
  EXPECT_EQ(h, 0);
  // The export above only compares the dialog with null, so a made-up address will do.
  EXPECT_TRUE(PeekLeftButtonDown(h, v, reinterpret_cast<TW_Dialog>(0x10)));
  EXPECT_EQ(h, 12);
  EXPECT_EQ(v, 34);
}

// Escape has a query of its own: with 0x1B held the modifier bits stay 0.
TEST(KitKeysTest, ModifierBitsCombineFromTheHeldKeys) {
  struct Case {
    std::set<std::int32_t> held;
    std::uint16_t bits;
    bool escape;
  } cases[] = {{{}, 0, false},
               {{0x10}, kModifierShift, false},
               {{0x20, 0x12}, kModifierSpace | kModifierAlt, false},
               {{0x70, 0x10}, kModifierF1 | kModifierShift, false},
               {{0x1B}, 0, true}};
  for (const Case& c : cases) {
    gHeld = c.held;
    EXPECT_EQ(ReadModifierKeys(), c.bits);
    EXPECT_EQ(IsEscapeDown(), c.escape);
  }
  gHeld.clear();
}

}  // namespace
