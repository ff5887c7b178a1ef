// The preview object: its defaults, what a frame is complete without, the
// views and the orbit, the lamps, the material box, lists drawn in time
// slices, texel textures and the engine's re-creation.
#include "animator/display/preview/dialog_preview.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "animator/display/drawing/geometry_drawer.h"
#include "animator/display/drawing/region.h"
#include "animator/display/preview/dialog_preview_interaction.h"
#include "animator/display/preview/preview_subjects.h"
#include "animator/display/preview/tests/preview_test_support.h"
#include "animator/display/preview/texel_filter.h"
#include "animator/materials/material_preview_sizes.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/group_element.h"
#include "animator/views/TriD/trid_texture.h"
#include "animator/views/display_settings.h"
#include "animator/views/view_engines.h"
#include "framework/draw/image_buffer.h"

namespace preview_test {
namespace {

constexpr std::uint32_t kModel = kPreviewModelMask;

TEST_F(PreviewTest, ANewPreviewHasItsDefaultsAndTheEnginePreferenceDecidesItsEngine) {
  GetDisplaySettings().defaultShadeMode = 6;
  auto preview = Preview(FWRect(10, 20, 110, 120));
  EXPECT_EQ(preview->viewKind, 7);
  EXPECT_EQ(preview->redrawInterval, 20);
  EXPECT_EQ(preview->options, 3u);
  EXPECT_EQ(preview->interactionMode, 1);
  EXPECT_EQ(preview->displayFlags, 0u);
  EXPECT_EQ(preview->surfacePassPending, 1);
  EXPECT_EQ(preview->overlayPassPending, 1);
  EXPECT_EQ(preview->normalsPassPending, 1);
  EXPECT_EQ(preview->listPosition, 1);
  EXPECT_EQ(preview->drawStyle, 6);
  EXPECT_EQ(preview->frame, FWRect(12, 22, 108, 118)) << "inset by 2";
  ASSERT_NE(preview->GetEngine(), nullptr);
  EXPECT_EQ(preview->engineKind, 1);

  // OpenGL when it starts; an engine that falls back says which it is.
  GetDisplaySettings().defaultEngineKind = 2;
  EXPECT_EQ(Preview()->engineKind, 2);
  PreviewEngine::fail = true;
  auto none = Preview();
  EXPECT_EQ(none->GetEngine(), nullptr);
  Element* g = Group(2);
  none->SetSubject(g, kModel);
  EXPECT_FALSE(none->Draw(kModel)) << "without an engine the preview draws nothing";
  EXPECT_FALSE(none->DrawInteractive(kModel));
}

TEST_F(PreviewTest, DrawingIsCompleteWithoutThePassesTheDisplayFlagsDoNotAskFor) {
  struct Case {
    std::uint32_t flags;
    int surface, list, overlay, normals;
    bool complete;
  } cases[] = {
      {0, 0, 0, 1, 1, true},  {0, 1, 0, 0, 0, false}, {0, 0, 1, 0, 0, false}, {1, 0, 0, 1, 0, false},
      {1, 0, 0, 0, 1, true},  {2, 0, 0, 1, 1, false}, {4, 0, 0, 1, 1, false}, {6, 0, 0, 1, 0, true},
      {7, 0, 0, 0, 0, true},
  };
  auto preview = Preview();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "flags " << c.flags << " passes " << c.surface << c.list << c.overlay
                                    << c.normals);
    preview->displayFlags = c.flags;
    preview->surfacePassPending = c.surface, preview->listPosition = c.list;
    preview->overlayPassPending = c.overlay, preview->normalsPassPending = c.normals;
    EXPECT_EQ(preview->IsDrawingComplete(), c.complete);
  }
}

TEST_F(PreviewTest, KindsFiveAndSevenShareTheirRecordKindAndOnlySevenTurnsAboutThePivot) {
  const double offset[3] = {10, 0, 0};
  Element* g = Group(2, offset);
  auto preview = Preview();
  preview->SetSubject(g, kModel);
  EXPECT_EQ(preview->views[4].kind, 3);
  EXPECT_EQ(preview->views[6].kind, 3);
  EXPECT_EQ(preview->views[0].kind, 1);
  EXPECT_EQ(preview->views[1].kind, 4);
  EXPECT_DOUBLE_EQ(preview->pivot[0], 11);
  preview->angles[1] = 90;
  preview->drawStyle = 3;

  preview->viewKind = 5;
  preview->RestartDrawing();
  ASSERT_TRUE(preview->Draw(kModel));
  const Engine3D::Fmat44 flat = Engine(*preview)->model;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(flat(r, c), r == c ? 1.0f : 0.0f) << r << c;

  preview->viewKind = 7;
  preview->RestartDrawing();
  ASSERT_TRUE(preview->Draw(kModel));
  const Engine3D::Fmat44 m = Engine(*preview)->model;
  // The pivot stays; a point one unit along x from it turns a quarter.
  const auto apply = [&m](double x, double y, double z, int c) {
    return x * m(0, c) + y * m(1, c) + z * m(2, c) + m(3, c);
  };
  EXPECT_NEAR(apply(11, 0.5, 0.5, 0), 11, 1e-4);
  EXPECT_NEAR(apply(11, 0.5, 0.5, 2), 0.5, 1e-4);
  EXPECT_NEAR(apply(12, 0.5, 0.5, 0), 11, 1e-4);
  EXPECT_NEAR(std::fabs(apply(12, 0.5, 0.5, 2) - 0.5), 1, 1e-4);
}

TEST_F(PreviewTest, ThePreviewLampsShineOnlyWithTheirOptionAndTheOverlayUsesTheCameraLamp) {
  Element* g = Group(1);
  auto preview = Preview();
  preview->SetSubject(g, kModel);
  preview->SetOption(1, false);
  ASSERT_TRUE(preview->Draw(kModel));
  PreviewEngine* engine = Engine(*preview);
  EXPECT_EQ(engine->lightsAdded, 3);
  EXPECT_FALSE(engine->On(&preview->lampA));
  EXPECT_FALSE(engine->On(&preview->lampB));
  EXPECT_FALSE(engine->On(&preview->cameraLamp));

  preview->SetOption(1, true);
  preview->RestartDrawing();
  ASSERT_TRUE(preview->Draw(kModel));
  EXPECT_TRUE(engine->On(&preview->lampA));
  EXPECT_TRUE(engine->On(&preview->lampB));
  EXPECT_FALSE(engine->On(&preview->cameraLamp));
  EXPECT_EQ(engine->lightsAdded, 3) << "registered once per engine";

  preview->BeginOverlayLit();
  EXPECT_FALSE(engine->On(&preview->lampA));
  EXPECT_FALSE(engine->On(&preview->lampB));
  EXPECT_TRUE(engine->On(&preview->cameraLamp));
}

TEST_F(PreviewTest, LampsStandAroundTheBounds) {
  const double offset[3] = {0, 0, 0};
  Element* g = Group(2, offset);
  auto preview = Preview();
  preview->SetSubject(g, kModel);
  const double k = RegionGetRadius(preview->bounds) * 0.3333 * 100;
  ASSERT_GT(k, 0);
  EXPECT_NEAR(preview->lampA.position.x, 1 - k, 1e-3);
  EXPECT_NEAR(preview->lampA.position.y, 0.5 + k, 1e-3);
  EXPECT_NEAR(preview->lampA.position.z, 0.5 - k, 1e-3);
  EXPECT_NEAR(preview->lampB.position.x, 1 + k, 1e-3);
  EXPECT_NEAR(preview->lampB.position.z, 0.5 + k, 1e-3);
}

TEST_F(PreviewTest, AMaterialIsFramedByThePreviewSizesAndAnUnknownKindByTheUnitBox) {
  Element* material = Add(kKindMaterial);
  double* sizes = MaterialPreviewSizes();
  const double kept[3] = {sizes[0], sizes[1], sizes[2]};
  sizes[0] = 10, sizes[1] = 20, sizes[2] = 30;
  auto preview = Preview();
  RegionBox box;
  preview->subject = material;
  EXPECT_TRUE(preview->ComputeBounds(&box, kModel));
  double lo[3], hi[3];
  RegionGetOrigin(box, lo);
  RegionGetFarCorner(box, hi);
  EXPECT_DOUBLE_EQ(lo[0], -5);
  EXPECT_DOUBLE_EQ(hi[1], 10);
  EXPECT_DOUBLE_EQ(lo[2], -15);
  for (int k = 0; k < 3; ++k) sizes[k] = kept[k];

  Element* sound = Add(kKindSound);
  preview->subject = sound;
  EXPECT_FALSE(preview->ComputeBounds(&box, kModel));
  RegionBox unit;
  RegionSetUnitBox(&unit, 0);
  EXPECT_TRUE(RegionEquals(box, unit));
  // Not drawn: nothing remains of its frame after one Draw.
  preview->RestartDrawing();
  EXPECT_TRUE(preview->Draw(kModel));
  EXPECT_TRUE(preview->IsDrawingComplete());
}

TEST_F(PreviewTest, AListOfThreeGroupsResumesWhereEachSlicedFrameStopped) {
  // The reference: the three groups drawn without interruption.
  long whole = 0;
  {
    auto reference = Preview();
    for (int n = 0; n < 3; ++n) ASSERT_NE(reference->AddGroupToList(Group(1500)), nullptr);
    reference->RefreshSubject(kModel);
    reference->interactionMode = 0;
    reference->drawStyle = 5;
    ASSERT_TRUE(reference->Draw(kModel));
    EXPECT_TRUE(reference->IsDrawingComplete());
    whole = Engine(*reference)->primitivesDrawn;
    ASSERT_GT(whole, 0);
  }
  auto preview = Preview();
  for (int n = 0; n < 3; ++n) preview->AddGroupToList(groups[std::size_t(n)]);
  EXPECT_EQ(preview->ListCount(), 3);
  EXPECT_EQ(preview->SubjectKind(), kPreviewListKind);
  preview->RefreshSubject(kModel);
  preview->drawStyle = 5;
  // Every batch takes a tenth of a second: frames stop after 20 ticks.
  PreviewEngine::msPerDraw = 100;
  std::vector<int> positions;
  int frames = 0;
  while (!preview->IsDrawingComplete() && frames < 200) {
    ASSERT_TRUE(preview->Draw(kModel));
    positions.push_back(preview->listPosition);
    ++frames;
  }
  EXPECT_TRUE(preview->IsDrawingComplete());
  EXPECT_EQ(preview->listPosition, 0);
  EXPECT_GT(frames, 3) << "the frames were sliced";
  EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end() - 1)) << "never back to an earlier record";
  EXPECT_NE(std::find(positions.begin(), positions.end(), 2), positions.end()) << "a frame stopped in the second";
  EXPECT_NE(std::find(positions.begin(), positions.end(), 3), positions.end()) << "and in the third";
  EXPECT_EQ(Engine(*preview)->primitivesDrawn, whole) << "each part drawn once: resumed, not restarted";
  EXPECT_FALSE(preview->Draw(kModel)) << "a complete frame draws nothing more";
}

TEST_F(PreviewTest, AListTakesOnlyGroupsWithVerticesAndClearsBackToNoSubject) {
  auto preview = Preview();
  EXPECT_EQ(preview->AddGroupToList(Add(kKindLight)), nullptr);
  Element* empty = Add(kKindGroup);
  EXPECT_EQ(preview->AddGroupToList(empty), nullptr) << "no display mesh";
  EXPECT_EQ(preview->ListCount(), 0);
  PreviewListRecord* record = preview->AddGroupToList(Group(3));
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(preview->ListRecord(1), record);
  EXPECT_EQ(preview->ListRecord(0), nullptr);
  EXPECT_EQ(preview->ListRecord(2), nullptr);
  // The record's vertices are its own copy.
  EXPECT_NE(record->vertices.get(), meshes.back()->vertices.get());
  EXPECT_EQ(record->vertices->Count(), meshes.back()->vertices->Count());
  // A group whose bounds were never stored (just imported) is boxed by its
  // points: an empty box left the views unfitted.
  Element* unbounded = Group(2);
  RegionInit(&Group_Record(unbounded)->source.extent, 0);
  PreviewListRecord* boxed = preview->AddGroupToList(unbounded);
  ASSERT_NE(boxed, nullptr);
  RegionBox points;
  RegionSetBox(&points, 0, 0, 0, 2, 1, 0);
  EXPECT_TRUE(RegionEquals(boxed->bounds, points));
  preview->ClearList();
  EXPECT_EQ(preview->ListCount(), 0);
  EXPECT_EQ(preview->SubjectKind(), 0);
}

// The textured drawings the engine was handed since its record was
// cleared: one texture-coordinate array of unit 0 each.
std::size_t TexturedDraws(const PreviewEngine& engine) {
  return std::size_t(std::count(engine.calls.begin(), engine.calls.end(), "coordinates 0"));
}

// A flat unit projection of a square image `size` texels wide.
void FlatTexelOfSize(DialogDrawTexel3D& texel, int size) {
  texel.projectionCode = 1;
  texel.sizes[0] = texel.sizes[1] = texel.sizes[2] = 1;
  Engine3D::TriD_ImageSource source;
  source.frame = size + 1;
  texel.GetTexture()->SetImage(source, std::make_unique<ImageBuffer>(FWRect(0, 0, size, size), 32));
}

// Such a texel lent to the preview for one case, the engine's texturing
// record and the drawing's layers cleared; the preview lets go of it before
// it goes, whatever fails.
struct LentTexel {
  LentTexel(DialogDrawEngine3D& preview, PreviewEngine& engine, int size) : preview(preview) {
    FlatTexelOfSize(texel, size);
    preview.SetTexel(&texel);
    engine.texturingTurnedOn = 0;
    engine.bound = nullptr;
    engine.calls.clear();
    engine.texCoords.clear();
  }
  ~LentTexel() { preview.SetTexel(nullptr); }
  DialogDrawEngine3D& preview;
  DialogDrawTexel3D texel;
};

TEST_F(PreviewTest, ATexelImageOfNoSizeDrawsTheTexturedStylesWithoutTexture) {
  Element* g = Group(4);
  auto preview = Preview();
  preview->SetSubject(g, kModel);
  preview->drawStyle = 8;
  // The drawer hands only layered drawing to the textured drawing.
  struct Case {
    int size;
    std::size_t layeredDraws;
    bool textured;
  } cases[] = {{0, 0, false}, {16, 1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    PreviewEngine* engine = Engine(*preview);
    LentTexel lent(*preview, *engine, c.size);
    DialogDrawTexel3D& texel = lent.texel;
    ASSERT_TRUE(texel.HasImage());
    preview->RestartDrawing();
    const bool drawn = preview->Draw(kModel);
    EXPECT_TRUE(drawn);
    ASSERT_EQ(TexturedDraws(*engine), c.layeredDraws);
    if (c.layeredDraws) {
      EXPECT_EQ(engine->texCoords.size(), 1u) << "one layer";
    }
    EXPECT_EQ(engine->texturingTurnedOn > 0, c.textured);
    EXPECT_EQ(engine->bound, c.textured ? texel.GetTexture() : nullptr);
    EXPECT_FALSE(engine->texturing) << "texturing is off after the pass";
    preview->ReleaseTexel();
    EXPECT_EQ(preview->GetTexel(), nullptr);
  }
}

TEST_F(PreviewTest, TheTexelCubeOfAnImageOfNoSizeIsDrawnWithoutTexture) {
  auto preview = Preview();
  preview->SetSubject(Cube(), kModel);
  preview->drawStyle = 8;
  RegionBox box;
  RegionSetUnitBox(&box, 0);
  struct Case {
    int size;
    bool textured;
  } cases[] = {{0, false}, {16, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    PreviewEngine* engine = Engine(*preview);
    LentTexel lent(*preview, *engine, c.size);
    DialogDrawTexel3D& texel = lent.texel;
    const long before = engine->primitivesDrawn;
    preview->DrawTexelCube(box);
    EXPECT_EQ(engine->texturingTurnedOn > 0, c.textured);
    EXPECT_EQ(engine->bound, c.textured ? texel.GetTexture() : nullptr);
    EXPECT_FALSE(engine->texturing) << "texturing is off after the cube";
    EXPECT_EQ(preview->GetDrawer()->ProjectionCount(), 0) << "the cube's projection does not outlive it";
    if (c.textured) {
      ASSERT_EQ(TexturedDraws(*engine), 1u);
      EXPECT_EQ(engine->texCoords.size(), 1u) << "one layer";
    } else {
      EXPECT_EQ(TexturedDraws(*engine), 0u);
      EXPECT_GT(engine->primitivesDrawn, before) << "the cube is still drawn";
    }
  }
}

TEST_F(PreviewTest, TheEngineIsMadeAgainOnlyForAnotherKindOrFrame) {
  auto preview = Preview();
  preview->SetSubject(Group(2), kModel);
  const int made = PreviewEngine::made;
  Engine3D::TriD_Engine* first = preview->GetEngine();
  SetEngineKind(preview.get(), 1);
  EXPECT_EQ(PreviewEngine::made, made) << "the kind already set";
  EXPECT_EQ(preview->GetEngine(), first);
  SetEngineKind(preview.get(), 2);
  EXPECT_EQ(PreviewEngine::made, made + 1);
  EXPECT_EQ(PreviewEngine::clones, 1) << "the old engine's textures are kept through a clone";
  EXPECT_EQ(preview->engineKind, 2);
  preview->SetFrame(FWRect(0, 0, 120, 100), false, kModel);
  EXPECT_EQ(PreviewEngine::made, made + 2);
  EXPECT_EQ(preview->frame, FWRect(2, 2, 118, 98));
  EXPECT_EQ(preview->views[6].viewport, preview->frame);

  preview->viewKind = 9;
  preview->ViewKindChanged();
  EXPECT_EQ(preview->GetEngine(), nullptr);
  EXPECT_EQ(preview->GetViewRecord(), nullptr);
  preview->viewKind = 3;
  preview->ViewKindChanged();
  EXPECT_NE(preview->GetEngine(), nullptr);
}

TEST_F(PreviewTest, FacesArePickedToggledAndSelectedInARectangle) {
  Element* g = Group(3);
  auto preview = Preview();
  preview->SetSubject(g, kModel);
  PolygonSet& faces = *meshes.back()->faceSet;
  faces.attributes[2] |= kPolygonSelected;
  // The double's hit tests hit nothing: a miss clears unless extending.
  EXPECT_EQ(preview->ToggleFaceAt(5, 5, true, kModel), 0);
  EXPECT_TRUE(faces.attributes[2] & kPolygonSelected);
  EXPECT_EQ(preview->ToggleFaceAt(5, 5, false, kModel), 0);
  EXPECT_FALSE(faces.attributes[2] & kPolygonSelected);
  faces.attributes[1] |= kPolygonSelected;
  EXPECT_EQ(preview->SelectFacesInRect(0, 0, 10, 10, true, kModel), 0);
  EXPECT_TRUE(faces.attributes[1] & kPolygonSelected) << "extending keeps the selection";
  EXPECT_EQ(preview->SelectFacesInRect(0, 0, 10, 10, false, kModel), 0);
  EXPECT_FALSE(faces.attributes[1] & kPolygonSelected);
  preview->subject = Add(kKindLight);
  EXPECT_EQ(preview->PickFace(5, 5, nullptr), 0) << "only a group's faces are picked";
}

}  // namespace
}  // namespace preview_test

namespace preview_test {
namespace {

TEST_F(PreviewTest, FramesTooSmallOrInsideOutAndDegenerateSubjectsDrawWithoutHarm) {
  SetViewEngineMaker(nullptr);  // the z-buffer engine itself
  Element* flat = Group(1);
  // A group whose bounds have no size at all.
  RegionInit(&Group_Record(flat)->source.extent, 0);
  RegionSetBox(&Group_Record(flat)->source.extent, 1, 1, 1, 1, 1, 1);
  for (const FWRect& rect : {FWRect(0, 0, 3, 3), FWRect(50, 50, 10, 10), FWRect(0, 0, 30, 30)}) {
    SCOPED_TRACE(testing::Message() << rect.left << " " << rect.top << " " << rect.right << " " << rect.bottom);
    auto preview = Preview(rect);
    preview->SetSubject(flat, kModel);
    for (int kind = 1; kind <= 7; ++kind) {
      preview->viewKind = kind;
      preview->RestartDrawing();
      preview->Draw(kModel);
      preview->EndScene();
      const double point[3] = {1, 1, 1};
      const FWPoint at = PreviewWorldToWindow(preview.get(), point);
      double back[3] = {0, 0, 0};
      PreviewWindowToWorld(preview.get(), at, back);
      for (double v : back) EXPECT_TRUE(std::isfinite(v));
    }
    FitView(preview.get());
    preview->SetFrame(FWRect(0, 0, 2, 2), true, kModel);
    preview->RestartDrawing();
    preview->Draw(kModel);
  }
}

}  // namespace
}  // namespace preview_test
