// The link dialog's preview on the test display through OpenGL: a drag of
// the move handle's x axis moves the link point along that axis only, and
// the zoom and pan tools' clicks do what the navigation table gives them.
// The pointer follows a script; picking and drawing are the engine's.
#include <gtest/gtest.h>
#include <GL/glew.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "animator/display/drawing/geometry_drawer.h"
#include "animator/display/manipulators/manipulators.h"
#include "animator/display/preview/dialog_preview.h"
#include "animator/display/preview/dialog_preview_interaction.h"
#include "animator/display/preview/preview_subjects.h"
#include "animator/dynamics/link_dialog.h"
#include "animator/dynamics/link_gizmo.h"
#include "animator/dynamics/tests/dynamics_test_fixture.h"
#include "animator/palettes/modifier_key_services.h"
#include "animator/rigging/rigging_editors.h"
#include "animator/scene/element_access.h"
#include "animator/scene/hierarchy_link.h"
#include "animator/shell/tool_modes.h"
#include "animator/views/TriD/GL/tests/gl_test_support.h"
#include "animator/views/TriD/GL/trid_gl_engine.h"
#include "animator/views/display_settings.h"
#include "animator/views/view_colours.h"
#include "base/tests/resource_test_files.h"
#include "framework/application.h"
#include "framework/window.h"

namespace {

// The X11 window system with the pointer taken from a script: each query
// of the left button moves on to the next state.
class ScriptedX11 : public FWX11WindowSystem {
 public:
  using FWX11WindowSystem::FWX11WindowSystem;
  struct State {
    FWPixelPoint at;
    bool down;
  };
  // Installing a script starts it at its first state; nothing moves until code under test asks for
  // the left button. With no script set, both overrides pass through to the real pointer.
  void Script(std::vector<State> states) { script_ = std::move(states), next_ = 0; }
  // Reading the position does not advance the script, so it can be asked for repeatedly between
  // button queries and gives the same point.
  FWPixelPoint CursorPosition() const override {
    return script_.empty() ? FWX11WindowSystem::CursorPosition() : script_[Current()].at;
  }
  // Returns the current state's button and then steps on, so a position read after this call
  // already belongs to the next state. Other buttons read as up and leave the script where it is.
  bool IsButtonDownNow(FWMouseButton b) override {
    if (script_.empty()) return FWX11WindowSystem::IsButtonDownNow(b);
    if (b != FWMouseButton::kLeft) return false;
    const State& s = script_[Current()];
    if (next_ < script_.size()) ++next_;
    return s.down;
  }

 private:
  // Once the script has run out, the last state repeats. For a click of two states, the queries
  // give down, up, and then up for good, so a loop waiting for the release ends however often it
  // polls.
  std::size_t Current() const { return next_ < script_.size() ? next_ : script_.size() - 1; }
  std::vector<State> script_;
  std::size_t next_ = 0;
};

class Keys : public ModifierKeyServices {
 public:
  std::uint32_t GetModifierKeyState() override { return held; }
  std::uint32_t held = 0;
};

class LinkGizmoGLTest : public dynamics_test::DynamicsTest {
 protected:
  void SetUp() override {
    const char* display = std::getenv("SUITE_TEST_DISPLAY");
    if (!display) GTEST_SKIP() << "no test display (SUITE_TEST_DISPLAY)";
    std::unique_ptr<ScriptedX11> system;
    // A refused connection is tried again at once: failures of attempts 0 to 99 are swallowed, and
    // the one numbered 100 is thrown on and fails the test.
    for (int attempt = 0; !system; ++attempt) {
      try {
        system = std::make_unique<ScriptedX11>(display);
      } catch (const FWX11Error&) {
        if (attempt == 100) throw;
      }
    }
    // The raw pointer is taken before ownership moves to the framework. It stays null when the
    // test is skipped, which TearDown relies on.
    ws = system.get();
    FWSetWindowSystem(std::move(system));
    new FWApp;
    DynamicsTest::SetUp();
    DisplaySettings_Init();
    // Chosen before the dialog is created; the cast further down checks that the preview really
    // got the OpenGL engine.
    GetDisplaySettings().defaultEngineKind = 2;
    InitViewColors();
    // The services point at a member of this fixture, so TearDown must uninstall them before the
    // fixture is destroyed.
    ModifierKeys::Install(&keys);
    App_ResetToolState();
    ASSERT_TRUE(LinkDialogCreate());
    ASSERT_NE(LinkDialog(), nullptr);
    LinkDialog_Install();
    group = Make<GroupElement>(kKindGroup);
    ASSERT_TRUE(OpenInEditorSlot<LinkEditorTag>(group));
    view = LinkDialog()->Preview();
    ASSERT_NE(dynamic_cast<Engine3D::TriD_GLEngine*>(view->GetEngine()), nullptr) << "OpenGL on the test display";
    // Assigning the field alone tells the view nothing, hence the explicit call after it; the
    // reframing comes last so that it works on the new kind of view.
    view->viewKind = 1;
    view->ViewKindChanged();
    LinkDialog()->ReframePreview();
  }
  void TearDown() override {
    // GoogleTest runs TearDown even after SetUp has skipped, and then there is nothing to take
    // apart. Otherwise the editor, dialog and elements go first, while the application and the
    // window system still exist.
    if (ws) {
      LinkEditor::Install(nullptr);
      LinkDialogDestroy();
      ModifierKeys::Install(nullptr);
      ElementList_DeleteAll();
      DynamicsTest::TearDown();
      FWFlushDeferredDeletes();
      if (FWHasApp()) FWDeleteApp();
      PinGLDrivers();
      FWSetWindowSystem(nullptr);
    }
  }
  // Dialog points to the screen's.
  FWPixelPoint Screen(FWPoint local) {
    // LocalToGlobal changes its argument in place, which is why the point is passed by value. An
    // FWPoint is built as vertical, horizontal, but the pixel point as horizontal, vertical, so
    // the order turns round here.
    LinkDialog()->LocalToGlobal(local);
    return {local.h, local.v};
  }
  // Pressed at `from`, held at `to` a while, released.
  void Drag(FWPoint from, FWPoint to) {
    // The start is entered twice because a button query steps the script before the position is
    // read: after the first query the pointer still reads as `from`, and only after the second
    // does it read as `to`.
    std::vector<ScriptedX11::State> s{{Screen(from), true}, {Screen(from), true}};
    for (int n = 0; n < 10; ++n) s.push_back({Screen(to), true});
    s.push_back({Screen(to), false});
    ws->Script(s);
  }
  void Click(FWPoint at) { ws->Script({{Screen(at), true}, {Screen(at), false}}); }
  // Reads the group's frame afresh on each call, so a result kept from before a drag can be
  // compared with one taken after it.
  HierarchyLink Link() {
    HierarchyLink l;
    Element_GetBaseFrame(group, &l);
    return l;
  }
  // The first point from the link point's picture rightwards that hits the
  // move handle's x axis.
  bool FindXAxis(FWPoint* out) {
    // Tries the points 4 to 119 pixels right of the link point's picture, all in its row, and
    // takes the first for which the translator answers part 2. It depends on the current view, so
    // the preview must be framed beforehand.
    ViewRecord* record = view->GetViewRecord();
    Atlas::Matrix4 m;
    LinkGizmoMatrix(Link(), &m);
    const double origin[3] = {m.m[3][0], m.m[3][1], m.m[3][2]};
    const FWPoint centre = PreviewWorldToWindow(view, origin);
    GeometryDrawer drawer(view->GetEngine());
    for (int dh = 4; dh < 120; ++dh) {
      const FWPoint p(centre.v, std::int16_t(centre.h + dh));
      if (GetDialogTranslator()->HitTest(record, &drawer, m, p) == 2) {
        *out = p;
        return true;
      }
    }
    return false;
  }
  // A point of the preview where the rotate handle answers the part.  Each
  // try is a picking pass of its own, so the middle row and column, which
  // cross the framed handle's rings, go first and the whole preview after.
  bool FindRotatePart(std::int32_t part, FWPoint* out) {
    ViewRecord* record = view->GetViewRecord();
    Atlas::Matrix4 m;
    LinkGizmoMatrix(Link(), &m);
    GeometryDrawer drawer(view->GetEngine());
    // Writes the point out only on a hit, so a failed search leaves the caller's value alone.
    const auto answers = [&](int v, int h) {
      const FWPoint p{std::int16_t(v), std::int16_t(h)};
      if (GetDialogRotator()->HitTest(record, &drawer, m, p) != part) return false;
      *out = p;
      return true;
    };
    const int middleV = (view->frame.top + view->frame.bottom) / 2;
    const int middleH = (view->frame.left + view->frame.right) / 2;
    for (int h = view->frame.left; h < view->frame.right; ++h)
      if (answers(middleV, h)) return true;
    for (int v = view->frame.top; v < view->frame.bottom; ++v)
      if (answers(v, middleH)) return true;
    // Every second row and column is tried, a quarter of the points, which keeps the number of
    // picking passes down.
    for (int v = view->frame.top; v < view->frame.bottom; v += 2)
      for (int h = view->frame.left; h < view->frame.right; h += 2)
        if (answers(v, h)) return true;
    return false;
  }
  // The preview's pixels as a PPM, for a look.
  void Snapshot(const char* path) {
    if (!view->GetEngine()) return;
    // The GL calls below act on whichever context is current, so the preview's must be made so
    // first.
    view->GetEngine()->MakeCurrent();
    // Zeros to begin with, so that a query that fails leaves an empty box and the function returns
    // before reading anything.
    GLint box[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, box);
    if (box[2] <= 0 || box[3] <= 0) return;
    std::vector<unsigned char> rgb(std::size_t(box[2]) * std::size_t(box[3]) * 3);
    // Rows must be packed without padding to fit the buffer. With the default alignment of 4, a
    // row 5 pixels wide would take 16 bytes instead of 15 and the read would run past the end.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(box[0], box[1], box[2], box[3], GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    if (FILE* f = std::fopen(path, "wb")) {
      std::fprintf(f, "P6 %d %d 255\n", box[2], box[3]);
      // OpenGL hands over the bottom row first while a PPM starts with the top one, so the rows
      // are written from the last to the first.
      for (int y = box[3] - 1; y >= 0; --y) std::fwrite(&rgb[std::size_t(y) * std::size_t(box[2]) * 3], 1, std::size_t(box[2]) * 3, f);
      std::fclose(f);
    }
  }

  ScriptedX11* ws = nullptr;
  Keys keys;
  Element* group = nullptr;
  DialogDrawEngine3D* view = nullptr;
};

TEST_F(LinkGizmoGLTest, ADragOfTheMoveHandlesXAxisMovesTheLinkPointAlongItOnly) {
  view->RestartDrawing();
  view->interactionMode = 0;
  view->Draw(kPreviewModelMask);
  LinkGizmoDraw(view, LinkDialog()->Gizmo(), group, nullptr);
  if (const char* path = std::getenv("SUITE_LINK_SNAPSHOT")) Snapshot(path);
  view->EndScene();
  FWPoint press;
  ASSERT_TRUE(FindXAxis(&press)) << "the move handle's x axis is drawn right of the link point";
  const HierarchyLink before = Link();
  // The drag goes 17 pixels down as well as 40 right, so the checks on y and z show that movement
  // off the axis is dropped.
  Drag(press, FWPoint(std::int16_t(press.v + 17), std::int16_t(press.h + 40)));
  // The whole drag runs inside this one call, which polls the scripted pointer until it reads the
  // release.
  LinkDialog()->PreviewClick(press);
  const HierarchyLink after = Link();
  EXPECT_GT(after.loff[0], before.loff[0] + 1e-3) << "moved right along x";
  EXPECT_NEAR(after.loff[1], before.loff[1], 1e-6);
  EXPECT_NEAR(after.loff[2], before.loff[2], 1e-6);
  EXPECT_NEAR(after.poff[0], -after.loff[0], 1e-9) << "the pivot re-derived for the unparented group";

  Undo_PerformStep();
  EXPECT_EQ(Link().loff[0], before.loff[0]) << "the drag is one undo step";
}

TEST_F(LinkGizmoGLTest, TheRotateHandlePicksItsAxisOnAClickAndTurnsTheLinkOnADrag) {
  // The tool is switched before the search, and the view reframed, because the hits found are only
  // good for the view they were found in.
  App_ToolState().current = 1;
  LinkDialog()->ReframePreview();
  FWPoint ring;
  ASSERT_TRUE(FindRotatePart(5, &ring)) << "the outer sphere of the rotate handle";
  // Press and release at the same point: the part 5 that was hit must leave the rotator in mode 4,
  // before the drag is tried from the same spot.
  Click(ring);
  LinkDialog()->PreviewClick(ring);
  EXPECT_EQ(GetDialogRotator()->mode, 4) << "a click selects the part's axis";
  const HierarchyLink before = Link();
  Drag(ring, FWPoint(std::int16_t(ring.v + 25), std::int16_t(ring.h - 30)));
  LinkDialog()->PreviewClick(ring);
  const HierarchyLink after = Link();
  EXPECT_TRUE(after.lrot[0] != before.lrot[0] || after.lrot[1] != before.lrot[1] || after.lrot[2] != before.lrot[2])
      << "the link turned";
  for (int i = 0; i < 3; ++i) EXPECT_EQ(after.loff[i], before.loff[i]) << "the link point stays";
  Undo_PerformStep();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Link().lrot[i], before.lrot[i]);
  // The rotator and the tool state are shared beyond this fixture, so both are put back for the
  // tests that follow.
  GetDialogRotator()->SetMode(0);
  App_ResetToolState();
}

TEST_F(LinkGizmoGLTest, TheZoomAndPanToolsNavigateAndFResetsTheView) {
  const FWPoint inside(60, 80);
  const double k0 = view->GetViewRecord()->GetScale();
  float x0, y0;
  view->GetViewRecord()->GetOrigin(&x0, &y0);

  App_ToolState().current = 110;
  Click(inside);
  LinkDialog()->PreviewClick(inside);
  EXPECT_NEAR(view->GetViewRecord()->GetScale(), 2 * k0, k0 * 1e-4) << "the zoom tool zooms in at the point";
  // With the key held the same click halves the scale: from k0 the first click gave 2 * k0, and
  // this one returns it to k0.
  keys.held = 1u << 3;  // F1
  Click(inside);
  LinkDialog()->PreviewClick(inside);
  EXPECT_NEAR(view->GetViewRecord()->GetScale(), k0, k0 * 1e-4) << "and with F1 out";

  App_ToolState().current = 150;
  // The key must be let go first, or the pan would run with F1 still held.
  keys.held = 0;
  // From 60 down, 80 across to 90 down, 120 across: the view is dragged by 30 and 40 pixels.
  Drag(inside, FWPoint(90, 120));
  LinkDialog()->PreviewClick(inside);
  float x1, y1;
  view->GetViewRecord()->GetOrigin(&x1, &y1);
  EXPECT_TRUE(x1 != x0 || y1 != y0) << "the pan tool pans";
  const HierarchyLink before = Link();

  // The pan tool is still the current one; the held key makes the click reframe the view instead.
  keys.held = 1u << 7;  // F
  Click(inside);
  LinkDialog()->PreviewClick(inside);
  float x2, y2;
  view->GetViewRecord()->GetOrigin(&x2, &y2);
  EXPECT_TRUE(x2 != x1 || y2 != y1) << "F frames the view again";
  EXPECT_EQ(Link().loff[0], before.loff[0]) << "navigation leaves the link";
  App_ResetToolState();
}

}  // namespace
