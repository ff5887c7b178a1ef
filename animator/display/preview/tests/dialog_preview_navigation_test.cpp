// The element dialogs' preview navigation: which operation the held keys
// and the tool choose, and what each does to the view.
#include "animator/display/preview/dialog_preview_navigation.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "animator/display/preview/preview_subjects.h"
#include "animator/display/preview/tests/preview_test_support.h"
#include "animator/palettes/modifier_key_services.h"

namespace {

using N = PreviewNavigation;
constexpr std::uint32_t kModel = kPreviewModelMask;
constexpr std::uint32_t kAlt = 1, kShift = 2, kControl = 4, kF1 = 8, kSpace = 16, kO = 64, kF = 128;

TEST(PreviewNavigationChoice, TheHeldKeysAndTheToolChooseTheColumnsOperation) {
  struct Case {
    std::int32_t tool;
    std::uint32_t keys;
    N perspective, front;  // view kind 7 and view kind 1
  };
  const Case cases[] = {
      {0, kAlt, N::kAltDrag, N::kAltDrag},
      {0, kF1, N::kHandle, N::kHandle},
      {0, kSpace, N::kSpaceDrag, N::kSpaceDrag},
      {0, kSpace | kControl, N::kSpaceModifiedDrag, N::kSpaceModifiedDrag},
      {0, kSpace | kF1, N::kSpaceModifiedDrag, N::kSpaceModifiedDrag},
      {0, kF, N::kResetView, N::kResetView},
      {0, kSpace | kShift | kControl, N::kShiftDrag, N::kHandle},
      {0, kO, N::kShiftDrag, N::kHandle},
      {0, 0, N::kHandle, N::kHandle},
      {0, kAlt | kShift, N::kHandle, N::kHandle},
      {110, kAlt, N::kAltDrag, N::kAltDrag},
      {110, kF1, N::kToolDrag, N::kToolDrag},
      {110, kSpace, N::kSpaceDrag, N::kSpaceDrag},
      {110, kSpace | kF1, N::kSpaceModifiedDrag, N::kSpaceModifiedDrag},
      {110, kF, N::kResetView, N::kResetView},
      {110, kSpace | kShift | kF1, N::kShiftDrag, N::kToolDrag},
      {110, 0, N::kToolDrag, N::kToolDrag},
      {150, kAlt, N::kSpaceDrag, N::kSpaceDrag},
      {150, kF1, N::kSpaceDrag, N::kSpaceDrag},
      {150, kSpace | kControl, N::kSpaceModifiedDrag, N::kSpaceModifiedDrag},
      {150, kF, N::kResetView, N::kResetView},
      {150, kO, N::kShiftDrag, N::kSpaceDrag},
      {150, kShift, N::kSpaceDrag, N::kSpaceDrag},
      {13, kAlt, N::kHandle, N::kHandle},
      {13, kF1, N::kAltDrag, N::kAltDrag},
      {13, kSpace, N::kHandle, N::kHandle},
      {13, kSpace | kControl, N::kSpaceModifiedDrag, N::kSpaceModifiedDrag},
      {13, kF, N::kResetView, N::kResetView},
      {13, kO, N::kShiftDrag, N::kHandle},
      {13, 0, N::kHandle, N::kHandle},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "tool " << c.tool << " keys " << c.keys);
    EXPECT_EQ(DialogPreview_ChooseNavigation(7, c.tool, c.keys), c.perspective);
    EXPECT_EQ(DialogPreview_ChooseNavigation(1, c.tool, c.keys), c.front);
  }
}

class Keys : public ModifierKeyServices {
 public:
  std::uint32_t GetModifierKeyState() override { return held; }
  std::uint32_t held = 0;
};

class PreviewNavigationTest : public preview_test::PreviewTest {
 protected:
  void SetUp() override {
    PreviewTest::SetUp();
    ModifierKeys::Install(&keys);
    preview = Preview();
    preview->SetSubject(Group(4), kModel);
  }
  void TearDown() override {
    ws->EndPointerScript();
    preview.reset();
    ModifierKeys::Install(nullptr);
    PreviewTest::TearDown();
  }
  void Drag(FWPoint from, FWPoint to) {
    std::vector<FWPointerState> script{PointerAt(from.h, from.v, true)};
    for (int n = 0; n < 12; ++n) script.push_back(PointerAt(to.h, to.v, true));
    script.push_back(PointerAt(to.h, to.v, false));
    ws->ScriptPointer(script);
  }
  void Click(FWPoint at) { ws->ScriptPointer({PointerAt(at.h, at.v, true), PointerAt(at.h, at.v, false)}); }
  static FWPoint At(int h, int v) { return FWPoint(std::int16_t(v), std::int16_t(h)); }
  double Scale() { return preview->GetViewRecord()->GetScale(); }
  bool Run(N choice, FWPoint at, bool twice = false) {
    return DialogPreview_Navigate(choice, preview.get(), at, nullptr, kModel, twice);
  }

  Keys keys;
  std::unique_ptr<DialogDrawEngine3D> preview;
};

TEST_F(PreviewNavigationTest, EachOperationMovesTheViewAndAResetFramesItAgain) {
  preview->viewKind = 3;
  const double k0 = Scale();
  float x0, y0;
  preview->GetViewRecord()->GetOrigin(&x0, &y0);

  Click(At(90, 70));
  EXPECT_TRUE(Run(N::kToolDrag, At(90, 70)));
  EXPECT_NEAR(Scale(), 2 * k0, k0 * 1e-5) << "the zoom tool zooms in";
  keys.held = kF1;
  EXPECT_TRUE(Run(N::kToolDrag, At(90, 70)));
  EXPECT_NEAR(Scale(), k0, k0 * 1e-5) << "and out with F1";
  keys.held = 0;

  Drag(At(100, 80), At(140, 80));
  EXPECT_TRUE(Run(N::kSpaceModifiedDrag, At(100, 80)));
  EXPECT_NEAR(Scale(), 2 * k0, k0 * 1e-5);

  Drag(At(100, 80), At(130, 110));
  EXPECT_TRUE(Run(N::kSpaceDrag, At(100, 80)));
  float x1, y1;
  preview->GetViewRecord()->GetOrigin(&x1, &y1);
  EXPECT_TRUE(x1 != x0 || y1 != y0) << "panned";

  Click(At(90, 70));
  EXPECT_TRUE(Run(N::kResetView, At(90, 70)));
  EXPECT_NEAR(Scale(), k0, k0 * 1e-4);
  float x2, y2;
  preview->GetViewRecord()->GetOrigin(&x2, &y2);
  EXPECT_NEAR(x2, x0, 1e-4);
  EXPECT_NEAR(y2, y0, 1e-4);
}

TEST_F(PreviewNavigationTest, AClickTheOperationDoesNotTakeIsLeftToTheHandle) {
  preview->viewKind = 3;
  const double k0 = Scale();
  Click(At(60, 50));
  EXPECT_FALSE(Run(N::kAltDrag, At(60, 50))) << "no rectangle dragged";
  Click(At(60, 50));
  EXPECT_FALSE(Run(N::kSpaceDrag, At(60, 50))) << "the mouse did not move";
  Drag(At(100, 80), At(130, 80));
  EXPECT_FALSE(Run(N::kShiftDrag, At(100, 80))) << "no orbit outside the perspective view";
  EXPECT_FALSE(Run(N::kHandle, At(100, 80)));
  EXPECT_EQ(Scale(), k0);

  preview->viewKind = 7;
  Drag(At(100, 80), At(130, 80));
  EXPECT_TRUE(Run(N::kShiftDrag, At(100, 80)));
  EXPECT_GT(std::abs(preview->angles[1]), 1);
  EXPECT_FALSE(Run(N::kShiftDrag, At(100, 80), true)) << "a double click resets the orbit";
  for (double a : preview->angles) EXPECT_EQ(a, 0);
}

}  // namespace
