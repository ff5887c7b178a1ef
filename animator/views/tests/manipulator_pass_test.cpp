// The manipulator pass of a frame: the handle of the manipulator state,
// drawn at the world position of the element it acts on, after the icons.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "animator/deformers/deform_dialog_services.h"
#include "animator/display/drawing/geometry_drawer.h"
#include "animator/display/manipulators/manipulators.h"
#include "animator/scene/element_stack.h"
#include "animator/scene/selection.h"
#include "animator/scene/tests/selection_test_support.h"
#include "animator/views/TriD/trid_engine.h"
#include "animator/views/shade_rec.h"
#include "animator/views/tests/frame_recording_engine.h"
#include "animator/views/view_engines.h"
#include "animator/views/view_set.h"
#include "base/math/matrix.h"
#include "framework/window.h"

namespace {

// Draws whole frames through a recording engine and compares what was recorded with the same
// handle drawn alone, so no test needs to know a handle's geometry.
class ManipulatorPassTest : public scene_test::SelectionTest {
 protected:
  void SetUp() override {
    SelectionTest::SetUp();
    window = new FWWindow(0);
    window->CreateInRect(nullptr, FWRect(0, 0, 200, 150));
    rec = std::make_unique<WShadeRec>(window, nullptr);
    ASSERT_TRUE(rec->Setup(1, FWRect(0, 0, 200, 135), false, false));
    // SetEngine hands back the engine that Setup made. It is taken off the live list while the
    // pointer is still valid, and then deleted here.
    Engine3D::TriD_Engine* made = rec->SetEngine(&engine);
    LiveEngines_Remove(made);
    delete made;
    Manipulator_SetMode(kManipulateMove);
  }
  void TearDown() override {
    // The engine is a member of the fixture, so it is detached before the record is destroyed. The
    // manipulator mode is global and goes back to move for the next test.
    rec->SetEngine(nullptr);
    rec.reset();
    Manipulator_SetMode(kManipulateMove);
    SelectionTest::TearDown();
    HierarchyOrder_Invalidate();
  }
  Element* GroupAt(double x, double y, double z) {
    Element* g = Add(kKindGroup);
    // The position is written to the channel before the group is posed, so the pose picks it up;
    // the element order is then rebuilt to include the new group.
    WithVector(ChannelOf(g, 1010), x, y, z);
    Pose(g);
    ElementStack_RenumberAndOrder();
    return g;
  }
  // The vertices a frame drew after its last stippled depth clear.
  std::size_t Frame(int windowKind = 1, int options = -1) {
    // The recordings pile up from frame to frame, so they are emptied first. Invalidate then keeps
    // DrawComplete from treating the previous frame as still current.
    engine.vertices.clear(), engine.draws.clear(), engine.colours.clear(), engine.frame.clear();
    rec->Invalidate();
    rec->DrawComplete(set, nullptr, windowKind, options);
    // Handles may be drawn as loose vertices or as draw calls, so both are counted; 0 means that
    // neither was recorded.
    return engine.vertices.size() + engine.draws.size();
  }
  struct Drawn {
    std::vector<Engine3D::Fxyz> vertices;
    std::size_t draws = 0;
    std::vector<Engine3D::Fcolor> colours;
    Engine3D::Fmat44 model;
  };
  // What the handle of the mode draws by itself at a point.
  Drawn Alone(ManipulatorMode mode, double x, double y, double z) {
    // A separate engine keeps this drawing out of the frame's recordings. The translation goes in
    // row 3 of the matrix.
    drawer_test::RecordingEngine alone;
    GeometryDrawer drawer(&alone);
    Atlas::Matrix4 at;
    at.m[3][0] = x, at.m[3][1] = y, at.m[3][2] = z;
    ViewRecord view = set.Current();
    // The mode stays set after the call, so a Frame that follows draws the handle of this same
    // mode.
    Manipulator_SetMode(mode);
    Manipulator_Current()->Draw(&view, &drawer, at);
    return {alone.vertices, alone.draws.size(), alone.colours, alone.model};
  }

  FrameRecordingEngine engine;
  FWWindow* window = nullptr;
  std::unique_ptr<WShadeRec> rec;
  ViewSet set{false};
};

bool SameVertices(const std::vector<Engine3D::Fxyz>& a, const std::vector<Engine3D::Fxyz>& b) {
  // The sizes are compared first because this form of std::equal reads as many items from b as a
  // has. Coordinates must match exactly, as both sides come from the same drawing code.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](auto& p, auto& q) {
           return p.x == q.x && p.y == q.y && p.z == q.z;
         });
}

bool SameModel(const Engine3D::Fmat44& a, const Engine3D::Fmat44& b) { return std::equal(a.m, a.m + 16, b.m); }

TEST_F(ManipulatorPassTest, TheHandleOfTheModeIsDrawnAtTheSelectedElement) {
  Element* g = GroupAt(5, 2, 0);
  Selection_Add(g);
  for (ManipulatorMode mode : {kManipulateMove, kManipulateRotate, kManipulateScale}) {
    const Drawn alone = Alone(mode, 5, 2, 0);
    // Two empty recordings would compare equal, so the handle must draw something by itself before
    // the comparison means anything.
    ASSERT_FALSE(alone.vertices.empty() && alone.draws == 0);
    Frame();
    EXPECT_TRUE(SameVertices(engine.vertices, alone.vertices)) << "mode " << mode;
    EXPECT_EQ(engine.draws.size(), alone.draws) << "mode " << mode;
    // The frame's own colours come first; the handle's close it.
    ASSERT_GE(engine.colours.size(), alone.colours.size());
    EXPECT_TRUE(std::equal(alone.colours.begin(), alone.colours.end(),
                           engine.colours.end() - std::ptrdiff_t(alone.colours.size()),
                           [](auto& p, auto& q) { return p.r == q.r && p.g == q.g && p.b == q.b; }))
        << "mode " << mode;
    EXPECT_TRUE(SameModel(engine.model, alone.model)) << "mode " << mode;
  }
  // Alone also sets the mode back to move after the loop ended on scale. The next frame is
  // therefore a move handle at (5, 2, 0), which must differ from this one at the origin.
  const Drawn elsewhere = Alone(kManipulateMove, 0, 0, 0);
  Frame();
  EXPECT_FALSE(SameModel(engine.model, elsewhere.model)) << "the handle follows the element";
  // The handle draws over the icons, on a depth buffer cleared again.
  EXPECT_EQ(std::count(engine.frame.begin(), engine.frame.end(), "ClearDepthStippled"), 2);
}

TEST_F(ManipulatorPassTest, NoHandleWithoutAMovableShownSelection) {
  Element* g = GroupAt(5, 2, 0);
  EXPECT_EQ(Frame(), 0u) << "nothing selected";
  Selection_Add(g);
  ASSERT_GT(Frame(), 0u);
  // ~(1 << 2) sets every option bit but bit 2; the default of -1 has them all set. The frame just
  // before this one drew a handle, so the cleared bit is what removes it.
  EXPECT_EQ(Frame(1, ~(1 << 2)), 0u) << "the options word hides groups";
  Element_SetVisible(g, false);
  EXPECT_EQ(Frame(), 0u) << "a hidden group has no handle";
}

// While the deformation dialog has a current deformer the handle sits at the
// deformer's position, whatever the window shows.
TEST_F(ManipulatorPassTest, TheOpenDeformationDialogPutsTheHandleAtItsDeformer) {
  struct Dialog : DeformDialogServices {
    Element* DeformDialog_CurrentElement() override { return element; }
    void DeformDialog_CurrentPosition(double out[3]) override { out[0] = -3, out[1] = 7, out[2] = 1; }
    bool DeformDialog_DrawGizmo(ViewRecord*, GeometryDrawer*, const Atlas::Matrix4&) override { return true; }
    Element* element = nullptr;
  } dialog;
  // The dialog is a local object, so it is uninstalled again at the end of the test.
  DeformDialog::Install(&dialog);
  Element* g = GroupAt(5, 2, 0);
  Selection_Add(g);
  dialog.element = g;
  const Drawn atDeformer = Alone(kManipulateMove, -3, 7, 1);
  // Groups are hidden as in the test above, yet the handle is drawn, and at (-3, 7, 1) instead of
  // the group's own (5, 2, 0).
  Frame(1, ~(1 << 2));
  EXPECT_TRUE(SameModel(engine.model, atDeformer.model));
  Selection_Clear();
  EXPECT_EQ(Frame(), 0u) << "nothing selected: no handle";
  DeformDialog::Install(nullptr);
}

}  // namespace
