// The cursor idlers: one per code, silent during previews, the locator's
// readouts and the ruler markers following the mouse over the windows.
#include <gtest/gtest.h>

#include <vector>

#include "animator/views/tests/views_test_support.h"
#include "animator/views/tests/window_pixels.h"
#include "animator/views/tw_window_view.h"
#include "animator/views/view_cursor_feedback.h"
#include "animator/views/view_strip_layout.h"
#include "framework/alerts.h"
#include "framework/event_manager.h"
#include "framework/controls/static_text.h"
#include "framework/platform_utilities.h"

namespace {

struct RecordingIdler : TWWindowViewCursorIdler {
  explicit RecordingIdler(std::uint32_t code, std::vector<TWWindowView*>* seen)
      : TWWindowViewCursorIdler(code), seen(seen) {}
  void MouseMoved(TWWindowView* window, FWPoint) override { seen->push_back(window); }
  void DrawFeedback(TWWindowView*) override { ++feedback; }
  void Changed() override {}
  std::vector<TWWindowView*>* seen;
  int feedback = 0;
};

class CursorIdlersTest : public ViewsTest {
 protected:
  TWWindowView* Make(std::int32_t kind) {
    auto* w = new TWWindowView(kind);
    w->MoveTo(40, 40);
    w->SetSize(400, 300);
    w->Resized();
    w->Show();
    const double lo[3] = {-100, -100, -100}, hi[3] = {100, 100, 100};
    w->SetViewLimits(lo, hi);
    w->GetViewSet().Record(w->GetCurrentViewIndex()).SetOriginAndScale(-20, -15, 10);
    return w;
  }
  void MoveMouseTo(TWWindowView* w, int h, int v) {
    FWPoint p;
    p.Set(h, v);
    w->LocalToGlobal(p);
    FWSetMousePosition(p);
  }
  std::string Readout(TWWindowView* w, std::int32_t id) {
    auto* text = dynamic_cast<StaticText*>(w->FindControl(id));
    return text ? text->GetLabelText().CString() : "";
  }
};

TEST_F(CursorIdlersTest, OneIdlerPerCodeAndNoneIsToldDuringAPreview) {
  std::vector<TWWindowView*> seen;
  const std::uint32_t code = Atlas::MakeFourCC("TEST");
  auto* first = new RecordingIdler(code, &seen);
  ASSERT_TRUE(CursorIdlers_Add(first));
  RecordingIdler second(code, &seen);
  EXPECT_FALSE(CursorIdlers_Add(&second)) << "the caller keeps a refused idler";
  EXPECT_EQ(CursorIdlers_Find(code), first);
  TWWindowView* w = Make(1);
  SetPreviewRunning(true);
  MoveMouseTo(w, 100, 100);
  CursorIdlers_Idle();
  EXPECT_TRUE(seen.empty());
  SetPreviewRunning(false);
  CursorIdlers_Idle();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], w);
  CursorIdlers_Idle();
  EXPECT_EQ(seen.size(), 1u) << "a still mouse tells nobody";
  // Over the control strip the idler is told there is no window.
  MoveMouseTo(w, 100, w->GetContentRect().bottom - 5);
  CursorIdlers_Idle();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1], nullptr);
  CursorIdlers_Remove(code);
  EXPECT_EQ(CursorIdlers_Find(code), nullptr);
}

TEST_F(CursorIdlersTest, TheReadoutsFollowTheMouse) {
  TWWindowView* w = Make(3);
  const FWRect port = w->GetDrawArea();
  MoveMouseTo(w, port.left + 50, port.top + 40);
  w->DoIdle();
  double expected[3] = {0, 0, 0};
  w->GetViewSet().ScreenToWorld(50, 40, expected);
  FWDynamicString x;
  x.SetFloat(expected[0], 0, std::int16_t(FWGetDecimalPlaces()), false);
  EXPECT_NE(Readout(w, 12).find(x.CString()), std::string::npos) << Readout(w, 12);
  const std::string before = Readout(w, 12);
  MoveMouseTo(w, port.left + 150, port.top + 40);
  w->DoIdle();
  EXPECT_NE(Readout(w, 12), before);
}

// Dark pixels (all channels under 100) of a window's content rectangle.
int DarkPixels(TWWindowView* w, FWRect area) {
  area.Offset(w->GetOriginH(), w->GetOriginV());
  int dark = 0;
  for (std::uint32_t p : WindowPixels(w, area))
    if (((p >> 16) & 0xFF) < 100 && ((p >> 8) & 0xFF) < 100 && (p & 0xFF) < 100) ++dark;
  return dark;
}

// The readouts are drawn by the paint that follows a move; the strip
// between and after them is its background, with none of the window
// frame's rings that reach into the content's bottom rows.
TEST_F(CursorIdlersTest, TheReadoutsShowTheirTextAtTheNextPaintOverAPlainStrip) {
  TWWindowView* w = Make(1);
  FWUpdateWindowNow(w->GetNativeWindow());
  const FWRect port = w->GetDrawArea(), content = w->GetContentRect();
  MoveMouseTo(w, port.left + 50, port.top + 40);
  w->DoIdle();
  FWUpdateWindowNow(w->GetNativeWindow());
  // Taking the keyboard redraws the frame alone.
  w->Activate(false);
  w->Activate(true);
  for (std::int32_t id : {12, 13, 14}) {
    // Above the strip's two bottom rows, where the frame's rings would be.
    FWRect inside = ReadoutFrame(w->FindControl(id)->GetFrame());
    inside.Inflate(-1);
    inside.bottom = std::int16_t(content.bottom - 2);
    ASSERT_GT(Readout(w, id).size(), 2u);
    EXPECT_GT(DarkPixels(w, inside), 10) << "readout " << id << " \"" << Readout(w, id) << "\" drawn";
  }
  const FWRect last = ReadoutFrame(w->FindControl(14)->GetFrame());
  const FWRect tail(last.right, content.bottom - 2, w->FindControl(1)->GetFrame().left, content.bottom);
  EXPECT_EQ(DarkPixels(w, tail), 0) << "the strip's bottom rows right of the readouts";
  const FWRect between(ReadoutFrame(w->FindControl(12)->GetFrame()).right, content.bottom - 2,
                       ReadoutFrame(w->FindControl(13)->GetFrame()).left, content.bottom);
  EXPECT_EQ(DarkPixels(w, between), 0) << "between two readouts";
}

TEST_F(CursorIdlersTest, RulerMarksFollowTheMouseAndRestoreThePixels) {
  TWWindowView* w = Make(1);
  w->SetRulersShown(true);
  TWWindowView* camera = Make(4);
  camera->MoveTo(600, 40);
  // The readouts change the window too; only the marks are looked at here.
  CursorIdlers_Remove(kLocatorIdlerCode);
  auto* idler = static_cast<RulerIdler*>(CursorIdlers_Find(kRulerIdlerCode));
  ASSERT_NE(idler, nullptr);
  const FWSurface surface = FWGetWindowSystem().GetSurface(w->GetNativeWindow());
  auto pixels = [&] {
    std::vector<std::uint32_t> out;
    for (int y = 0; y < surface.height; ++y) {
      const auto* row = reinterpret_cast<const std::uint32_t*>(surface.pixels + y * surface.rowBytes);
      out.insert(out.end(), row, row + surface.width);
    }
    return out;
  };
  const auto before = pixels();
  const FWRect a = w->GetViewArea();
  MoveMouseTo(w, a.left + 100, a.top + 80);
  CursorIdlers_Idle();
  EXPECT_EQ(idler->Window(), w);
  EXPECT_NE(pixels(), before) << "marks drawn";
  MoveMouseTo(w, a.left + 140, a.top + 90);
  CursorIdlers_Idle();
  MoveMouseTo(camera, 100, 100);
  CursorIdlers_Idle();
  EXPECT_EQ(idler->Window(), nullptr) << "no marks in the camera window";
  EXPECT_EQ(pixels(), before) << "every mark erased";
  delete camera;
}

// A window that goes while the markers are in it: the next move neither
// touches it nor draws anywhere.
TEST_F(CursorIdlersTest, AWindowClosedUnderTheMarkersIsForgotten) {
  TWWindowView* w = Make(2);
  w->SetRulersShown(true);
  auto* idler = static_cast<RulerIdler*>(CursorIdlers_Find(kRulerIdlerCode));
  ASSERT_NE(idler, nullptr);
  const FWRect a = w->GetViewArea();
  MoveMouseTo(w, a.left + 60, a.top + 60);
  CursorIdlers_Idle();
  ASSERT_EQ(idler->Window(), w);
  FWPoint elsewhere;
  elsewhere.Set(5, 5);
  delete w;
  EXPECT_EQ(idler->Window(), nullptr);
  FWSetMousePosition(elsewhere);
  CursorIdlers_Idle();
  EXPECT_EQ(idler->Window(), nullptr);
}

}  // namespace
