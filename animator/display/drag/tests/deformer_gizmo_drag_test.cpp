// The drag of the deformation dialog's gizmo: which drag a press starts, by
// the gizmo's hit code and the current handle's part at the gizmo's frame,
// and the pick window the context uses for the drag only.
#include "animator/display/drag/deformer_gizmo_drag.h"

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "animator/deformers/deform_gizmo_services.h"
#include "animator/display/manipulators/manipulators.h"
#include "animator/display/tests/display_services_double.h"
#include "animator/scene/region_box.h"
#include "animator/scene/element_access.h"
#include "animator/scene/tests/selection_test_support.h"
#include "base/math/matrix.h"
#include "framework/event.h"

namespace {

using ::testing::_;

// An address that is compared but never dereferenced. It is not null, so it differs from the null
// view the tests pass as the dragging window.
TWWindowView* const kPreviousWindow = reinterpret_cast<TWWindowView*>(0x10);

// The dialog's context as far as the drag asks: a hit code, a frame, and a
// log of the drag that ran.
class GizmoDouble : public DeformGizmoServices {
 public:
  DeformerContext* DeformGizmo_CurrentContext() override { return open ? Context() : nullptr; }
  Element* DeformGizmo_ContextElement(DeformerContext* c) override { return c == Context() ? element : nullptr; }
  DeformGizmoRecords* DeformGizmo_Records(DeformerContext*) override {
    return withRecords ? reinterpret_cast<DeformGizmoRecords*>(&records_) : nullptr;
  }
  // Hands back the window it replaces, which the caller needs to restore it afterwards. The
  // counter goes up on the restoring call too, so a count of zero proves that the context was
  // never touched.
  TWWindowView* DeformGizmo_SetPickWindow(DeformerContext*, TWWindowView* window) override {
    TWWindowView* before = pickWindow;
    pickWindow = window;
    ++pickChanges;
    return before;
  }
  std::int32_t Deformer_HitGizmo(DeformerContext*, DeformGizmoRecords*, ViewRecord*, FWPoint point,
                                 Atlas::Matrix4* frame) override {
    hitAt = point;
    // The frame's translation is filled in whatever the hit code is, so (4, 5, 6) in the handle's
    // log shows that the handle was placed from this frame. One NaN component is enough to make
    // the frame damaged.
    frame->m[3][0] = 4, frame->m[3][1] = damagedFrame ? std::nan("") : 5, frame->m[3][2] = 6;
    return hit;
  }
  bool DeformGizmo_MoveDrag(TWWindowView*, FWPoint, DeformerContext*, DeformGizmoRecords*, const DependencyList&,
                            std::int16_t kind) override {
    return Ran("move", kind);
  }
  bool DeformGizmo_RotateDrag(TWWindowView*, FWPoint, DeformerContext*, DeformGizmoRecords*,
                              const DependencyList&, std::int16_t kind) override {
    return Ran("rotate", kind);
  }
  bool DeformGizmo_ScaleDrag(TWWindowView*, FWPoint, DeformerContext*, DeformGizmoRecords*, const DependencyList&,
                             std::int16_t kind) override {
    return Ran("scale", kind);
  }
  bool Deformer_DragPoint(TWWindowView*, FWPoint, DeformerContext*, DeformGizmoRecords* r,
                          const DependencyList&) override {
    EXPECT_NE(r, nullptr);
    return Ran("point", 0);
  }
  bool DeformGizmo_Box(DeformerContext*, RegionBox*) override { return false; }

  // The four drags end here. The pick window must be null at this point because the tests drag in
  // a null view. The log is written before the throw, so a test can still read which drag had
  // started when it failed.
  bool Ran(const char* what, std::int16_t kind) {
    ran = what;
    ranKind = kind;
    EXPECT_EQ(pickWindow, nullptr) << "the drag picks through the dragging window";
    if (throwInDrag) throw std::runtime_error("deformer failed");
    return true;
  }
  // The address of a private int serves as the context's identity; nothing reads through it as a
  // context.
  DeformerContext* Context() { return reinterpret_cast<DeformerContext*>(&context_); }

  bool open = true, withRecords = true, throwInDrag = false, damagedFrame = false;
  Element* element = nullptr;
  std::int32_t hit = 5;
  TWWindowView* pickWindow = kPreviousWindow;
  int pickChanges = 0;
  FWPoint hitAt;
  std::string ran;
  // The point drag logs kind 0, so -1 is left to mean that no drag ran.
  std::int16_t ranKind = -1;

 private:
  int context_ = 0, records_ = 0;
};

class GizmoDragTest : public scene_test::SelectionTest {
 protected:
  void SetUp() override {
    // The base set-up comes first, since the rigging mock and the scene that Add uses belong to
    // it.
    SelectionTest::SetUp();
    ON_CALL(rigging_, NewDependencyGraph(_, _)).WillByDefault([](auto, auto) {
      return std::make_unique<scene_test::HierarchyGraph>();
    });
    gizmos.element = Add(kKindGroup);
    DeformGizmos::Install(&gizmos);
    Display::Install(&handles);
    press.where = FWPoint(30, 20);
  }
  void TearDown() override {
    // The doubles are members of the fixture and were installed by address, so they are taken out
    // before the fixture goes away.
    DeformGizmos::Install(nullptr);
    Display::Install(nullptr);
    SelectionTest::TearDown();
  }
  GizmoDouble gizmos;
  display_test::DisplayDouble handles;
  FWEvent press;
};

TEST_F(GizmoDragTest, TheHitAndTheHandlesPartChooseTheDrag) {
  struct Row {
    std::int32_t hit, mode, part;
    bool records;
    const char* ran;
    std::int16_t kind;
    bool result;
  };
  // Within a mode the kind is a base plus the handle's part: 99 for a move (part 3 gives 102), 26
  // for a rotation (part 5 gives 31), 31 for a scale (part 4 gives 35). Part 0, scale part 5 and
  // hit 1000 fall back to the point drag, which needs records; without them nothing runs and the
  // result is false.
  const Row rows[] = {
      {5, kManipulateMove, 1, true, "move", 100, true},
      {5, kManipulateMove, 3, true, "move", 102, true},
      {0, kManipulateMove, 4, true, "move", 103, true},
      {5, kManipulateRotate, 1, true, "rotate", 27, true},
      {5, kManipulateRotate, 5, true, "rotate", 31, true},
      {5, kManipulateScale, 1, true, "scale", 32, true},
      {5, kManipulateScale, 4, true, "scale", 35, true},
      {5, kManipulateMove, 0, true, "point", 0, true},
      {5, kManipulateScale, 5, true, "point", 0, true},
      {1000, kManipulateMove, 1, true, "point", 0, true},
      {1000, kManipulateMove, 1, false, "", -1, false},
      {5, kManipulateMove, 0, false, "", -1, false},
  };
  for (const Row& r : rows) {
    const std::string what = std::to_string(r.hit) + "/" + std::to_string(r.mode) + "/" + std::to_string(r.part);
    // One pair of doubles serves all the rows, so the logs are emptied here; otherwise a row that
    // starts no drag would show the drag of the row before.
    gizmos.hit = r.hit, gizmos.withRecords = r.records, gizmos.ran.clear(), gizmos.ranKind = -1;
    handles.mode = r.mode, handles.part = r.part, handles.askedAt.clear();
    EXPECT_EQ(View_DragDeformerGizmo(nullptr, &press), r.result) << what;
    EXPECT_EQ(gizmos.ran, r.ran) << what;
    EXPECT_EQ(gizmos.ranKind, r.kind) << what;
    EXPECT_EQ(gizmos.hitAt, FWPoint(30, 20)) << what;
    if (r.hit < 1000)
      EXPECT_EQ(handles.askedAt, (std::vector<double>{4, 5, 6})) << "the handle sits at the gizmo's frame: " << what;
    else
      EXPECT_TRUE(handles.askedAt.empty()) << "no frame, no handle: " << what;
    EXPECT_EQ(gizmos.pickWindow, kPreviousWindow) << "the context's window is put back: " << what;
  }
}

TEST_F(GizmoDragTest, NoDialogAHiddenElementAThrowOrADamagedFrame) {
  gizmos.open = false;
  EXPECT_FALSE(View_DragDeformerGizmo(nullptr, &press));
  EXPECT_EQ(gizmos.pickChanges, 0) << "a closed dialog is not asked";
  gizmos.open = true;
  Element_SetVisible(gizmos.element, false);
  EXPECT_FALSE(View_DragDeformerGizmo(nullptr, &press));
  // The counter is still zero from the closed dialog above, so this covers both refusals.
  EXPECT_EQ(gizmos.pickChanges, 0) << "a hidden element's gizmo is not dragged";
  EXPECT_TRUE(gizmos.ran.empty());
  Element_SetVisible(gizmos.element, true);
  gizmos.throwInDrag = true;
  // Part 2 picks a move. It stays set for the damaged frame below, where the same press must end
  // as a point drag because the handle is not asked.
  handles.part = 2;
  EXPECT_THROW(View_DragDeformerGizmo(nullptr, &press), std::runtime_error);
  // The log names the move although it threw, so the exception came from inside the drag and not
  // from the choice before it.
  EXPECT_EQ(gizmos.ran, "move");
  EXPECT_EQ(gizmos.pickWindow, kPreviousWindow) << "a throw still puts the window back";
  EXPECT_FALSE(View_DragDeformerGizmo(nullptr, nullptr)) << "no event";
  gizmos.throwInDrag = false;
  gizmos.damagedFrame = true;
  handles.askedAt.clear();
  EXPECT_TRUE(View_DragDeformerGizmo(nullptr, &press));
  EXPECT_TRUE(handles.askedAt.empty()) << "no handle at a frame that is not finite";
  EXPECT_EQ(gizmos.ran, "point");
}

}  // namespace
