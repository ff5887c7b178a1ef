// A lit cube drawn by the z-buffer engine in the front view and in the
// turned orbit view, against pictures kept in tests/data/golden; and faces
// picked on the same picture.
#include <gtest/gtest.h>

#include "animator/display/polygons/polygon_set.h"
#include "animator/display/preview/dialog_preview.h"
#include "animator/display/preview/dialog_preview_interaction.h"
#include "animator/display/preview/preview_subjects.h"
#include "animator/display/preview/tests/preview_test_support.h"
#include "animator/views/TriD/trid_zdepth.h"
#include "animator/views/view_engines.h"
#include "framework/draw/image_buffer.h"
#include "framework/tests/golden_image.h"

namespace preview_test {
namespace {

constexpr std::uint32_t kModel = kPreviewModelMask;

class PreviewPictureTest : public PreviewTest {
 protected:
  void SetUp() override {
    PreviewTest::SetUp();
    // Has to follow the base SetUp, so that no maker set there stays in force when the preview is
    // created. The assertion below then proves that the z-buffer engine was made, which Frame
    // relies on when it casts without a check.
    SetViewEngineMaker(nullptr);
    preview = Preview(FWRect(0, 0, 84, 84));
    ASSERT_NE(dynamic_cast<Engine3D::TriD_ZDepth*>(preview->GetEngine()), nullptr);
    preview->drawStyle = 8;  // lit polygons
    preview->SetSubject(Cube(), kModel);
  }
  void TearDown() override {
    // The preview goes before the base fixture takes down what it was built on.
    preview.reset();
    PreviewTest::TearDown();
  }
  ImageBuffer* Frame() { return static_cast<Engine3D::TriD_ZDepth*>(preview->GetEngine())->GetFrameImage(); }
  ::testing::AssertionResult Matches(const char* name) {
    // Each picture starts from a restarted drawing in interaction mode 0, and the frame is read
    // only after EndScene.
    preview->RestartDrawing();
    preview->interactionMode = 0;
    if (!preview->Draw(kModel)) return ::testing::AssertionFailure() << "nothing drawn";
    preview->EndScene();
    ImageBuffer* image = Frame();
    if (!image || !image->GetPixels()) return ::testing::AssertionFailure() << "no frame";
    return MatchesGolden(name, image->GetPixels(), image->GetRect().Width(), image->GetRect().Height(),
                         image->GetRowBytes(), 2);
  }
  std::unique_ptr<DialogDrawEngine3D> preview;
};

TEST_F(PreviewPictureTest, TheCubeInTheFrontView) {
  preview->viewKind = 1;
  EXPECT_TRUE(Matches("preview_cube_front"));
}

TEST_F(PreviewPictureTest, TheCubeTurnedInTheOrbitView) {
  preview->viewKind = 7;
  preview->angles[0] = 30, preview->angles[1] = 40;
  EXPECT_TRUE(Matches("preview_cube_orbit"));
}

TEST_F(PreviewPictureTest, AClickOnTheCubeToggledItsFace) {
  preview->viewKind = 5;
  const FWRect& f = preview->frame;
  // The middle of the frame relative to its own corner: edges at 10 and 94 give 104 / 2 - 10 = 42.
  const std::int32_t h = (f.left + f.right) / 2 - f.left, v = (f.top + f.bottom) / 2 - f.top;
  double hit[3] = {0, 0, 0};
  const std::int32_t face = preview->PickFace(h, v, hit);
  ASSERT_GT(face, 0);
  // The sign is left open, so a face half a unit to either side of the origin passes.
  EXPECT_NEAR(std::fabs(hit[2]), 0.5, 1e-3) << "on a face across the view";
  PolygonSet& faces = *meshes.back()->faceSet;
  // Face numbers start at 1, with 0 left for a miss, hence face - 1 as the index. The third
  // argument is false to select the face and true to clear it, and both calls answer the face they
  // hit.
  EXPECT_EQ(preview->ToggleFaceAt(h, v, false, kModel), face);
  EXPECT_TRUE(faces.attributes[std::size_t(face - 1)] & kPolygonSelected);
  EXPECT_EQ(preview->ToggleFaceAt(h, v, true, kModel), face);
  EXPECT_FALSE(faces.attributes[std::size_t(face - 1)] & kPolygonSelected);
  // A rectangle over the whole frame has to catch at least one face; the exact count is left open.
  EXPECT_GT(preview->SelectFacesInRect(0, 0, f.Width(), f.Height(), false, kModel), 0);
}

}  // namespace
}  // namespace preview_test
