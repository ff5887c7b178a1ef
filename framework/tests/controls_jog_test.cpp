// The jog controller: layout, mapping, the three drags and its setters.
#include <gtest/gtest.h>

#include <limits>

#include "framework/controls/jog_controller.h"
#include "framework/tests/controls_test_support.h"
#include "framework/tests/tracking_recorder.h"

namespace {

// Checks the jog controller's geometry, the mapping between value and track position, and what
// pointer drags and setters do to its value. Make puts a controller into the window's tree and
// points its commands at the fixture's recorder, whose log then shows the phases of a drag in
// order. Click presses at a point and plays the given pointer states, the last of which has the
// button up.
class Jogs : public ControlsTest {
 protected:
  FWJogController* Make(int minimum, int maximum, int value, int width = 200) {
    auto* jog = Add(new FWJogController(control, FWRect(0, 100, width, 116), minimum, maximum, value, true));
    jog->SetCommandTarget(&recorder);
    return jog;
  }
  TrackingRecorder recorder;
};

TEST_F(Jogs, LayoutAndMapping) {
  FWJogController* jog = Make(1, 10, 5);
  // Neighbouring parts share one column, 39, 53 and 185 here, so their borders fall on each other.
  EXPECT_EQ(jog->ValueBox(), FWRect(0, 100, 40, 116));
  EXPECT_EQ(jog->DecreaseArrow(), FWRect(39, 100, 54, 116));
  EXPECT_EQ(jog->TrackRect(), FWRect(53, 100, 186, 116));
  EXPECT_EQ(jog->IncreaseArrow(), FWRect(185, 100, 200, 116));
  const FWRect& t = jog->TrackRect();
  // Positions run from 57 to 181, 4 in from the left of the track and 5 from its right. Value 5
  // lies at 57 + 4 * 124 / 9 = 112. Back again, 55 * 9 / 124 is 3.99, which has to be rounded to
  // reach 5.
  EXPECT_EQ(JogValueToPosition(5, 1, 10, t), 112);
  EXPECT_EQ(JogPositionToValue(112, 1, 10, t), 5);
  EXPECT_EQ(JogPositionToValue(20, 1, 10, t), 1);
  EXPECT_EQ(JogPositionToValue(190, 1, 10, t), 10);
  EXPECT_EQ(JogPositionToValue(57, 1, 10, t), 1);
  EXPECT_EQ(JogPositionToValue(181, 1, 10, t), 10);
  // The widest range maps without its difference overflowing.
  constexpr std::int32_t lo = std::numeric_limits<std::int32_t>::min(), hi = std::numeric_limits<std::int32_t>::max();
  EXPECT_EQ(JogValueToPosition(lo, lo, hi, t), 57);
  EXPECT_EQ(JogValueToPosition(hi, lo, hi, t), 181);
  EXPECT_EQ(JogPositionToValue(57, lo, hi, t), lo);
  EXPECT_EQ(JogPositionToValue(181, lo, hi, t), hi);
  // The thumb's grip runs through column 112.
  FWDrawContext context(control);
  jog->Draw(&context);
  EXPECT_EQ(Pixel(112, 104), 0xFF000000u);
}

TEST_F(Jogs, DragsOfTheValueBoxAddAQuarterOfTheDistancePerMove) {
  // The quarter is cut toward zero: 10 gives 2 per move, 3 gives 0 and -5 gives -1. The distance
  // is taken from the press, so staying 10 to the right adds 2 again on each move.
  const struct {
    int dh;
    int moves;
    int value;
  } cases[] = {{10, 3, 50 + 6}, {3, 3, 50}, {-5, 2, 50 - 2}};
  for (const auto& c : cases) {
    FWJogController* jog = Make(0, 100, 50);
    std::vector<FWPointerState> states;
    // The row alternates between 108 and 109 so that each state differs from the one before and
    // counts as a move. The release adds nothing: three moves by 10 end at 56, not 58.
    for (int i = 0; i < c.moves; ++i) states.push_back(At(20 + c.dh, 108 + (i % 2), true));
    states.push_back(At(20 + c.dh, 108 + (c.moves % 2), false));
    Click(jog, 20, 108, states);
    EXPECT_EQ(jog->GetValue(), c.value) << c.dh;
  }
}

TEST_F(Jogs, TrackAndArrows) {
  FWJogController* jog = Make(1, 10, 5);
  // A press on the track without a move leaves the value: 0, 3 per pass, 2.
  Click(jog, 150, 108, {At(150, 108, true), At(150, 108, true), At(150, 108, false)});
  EXPECT_EQ(jog->GetValue(), 5);
  EXPECT_EQ(recorder.log, "0332C");
  recorder.log.clear();
  Click(jog, 150, 108, {At(60, 108, true), At(60, 108, false)});
  EXPECT_EQ(jog->GetValue(), 1);
  EXPECT_EQ(recorder.log, "0132C");
  // Holding the increase arrow runs up to the maximum, one step per pass.
  recorder.log.clear();
  // The drag above left the value at 1, so nine steps reach 10. The other three held passes add
  // nothing to the log.
  std::vector<FWPointerState> held(12, At(192, 108, true));
  held.push_back(At(192, 108, false));
  Click(jog, 192, 108, held);
  EXPECT_EQ(jog->GetValue(), 10);
  EXPECT_EQ(recorder.log, "0" + std::string(9, '1') + "2C");
  EXPECT_FALSE(Click(jog, 100, 300, {At(100, 300, false)}));
}

TEST_F(Jogs, SettersKeepTheRange) {
  FWJogController* jog = Make(1, 10, 5);
  // A limit that crosses the other one carries it and the value along.
  jog->SetMinimumNoDraw(12);
  EXPECT_EQ(std::make_tuple(jog->GetMinimum(), jog->GetMaximum(), jog->GetValue()), std::make_tuple(12, 12, 12));
  FWJogController* other = Make(1, 10, 5);
  other->SetMaximumNoDraw(0);
  EXPECT_EQ(std::make_tuple(other->GetMinimum(), other->GetMaximum(), other->GetValue()), std::make_tuple(0, 0, 0));
  other->SetItemId(1022);
  // The range is 0 to 0 by now, so the maximum is raised first; the 50 is then limited to 10.
  FWSetJogControllerMaximum(control, 1022, 10, nullptr);
  FWSetJogControllerValue(control, 1022, 50, nullptr);
  EXPECT_EQ(other->GetValue(), 10);
  FWSetJogControllerValue(control, 77, 3, nullptr);  // no such controller
  // Placed over a placeholder, as its last sub-view.
  auto* placeholder = Add(new FWView);
  placeholder->SetWindow(control);
  placeholder->SetFrame(FWRect(0, 200, 200, 216));
  placeholder->SetItemId(22);
  FWJogController* placed = MakeJogController(control, 22, 1023, 1, 10, 5, true);
  ASSERT_NE(placed, nullptr);
  EXPECT_EQ(placed->GetParent(), placeholder);
  EXPECT_EQ(placed->GetFrame(), placeholder->GetFrame());
  EXPECT_EQ(MakeJogController(control, 99, 1024, 1, 10, 5, true), nullptr);
}

TEST_F(Jogs, NarrowTracksMapWithoutDividing) {
  // The usable positions would run from 57 down to 51, a negative span, so the mapping answers
  // with the minimum.
  FWJogController* jog = Make(1, 10, 5, 70);  // track columns 53-56
  const FWRect& t = jog->TrackRect();
  EXPECT_EQ(JogPositionToValue(t.left + 2, 1, 10, t), 1);
  Click(jog, 54, 108, {At(55, 108, true), At(55, 109, true), At(55, 109, false)});
  EXPECT_EQ(jog->GetValue(), 1);
  // On a 40-wide frame every press tracks and keeps the value in range.
  FWJogController* narrow = Make(1, 10, 5, 40);
  for (int h = 1; h < 40; ++h) {
    Click(narrow, h, 108, {At(h + 3, 108, true), At(h - 3, 109, true), At(h, 109, false)});
    EXPECT_GE(narrow->GetValue(), 1);
    EXPECT_LE(narrow->GetValue(), 10);
  }
}

}  // namespace
