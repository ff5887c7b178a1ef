// The view element: what can be looked through, the notices of a change,
// and the camera window's title with and without one.
#include <gtest/gtest.h>

#include <initializer_list>

#include "animator/display/drawing/region.h"
#include "animator/display/drawing/view_geometry.h"
#include "animator/display/primitives/tests/pixel_view.h"
#include "animator/files/chunk_body.h"
#include "animator/files/project_forms.h"
#include "animator/files/project_references.h"
#include "animator/files/project_state.h"
#include "animator/scene/world_record.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_records.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/tests/scene_test_support.h"
#include "animator/views/TriD/trid_port.h"
#include "animator/views/TriD/trid_zdepth.h"
#include "animator/views/tests/light_record_routines.h"
#include "animator/views/view_element.h"
#include "base/files/chunk_io.h"
#include "base/files/strm_memory_stream.h"
#include "base/math/matrix4.h"
#include "framework/draw/image_buffer.h"

namespace {

class ViewElementTest : public scene_test::SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    Element_SetKindRoutines(kKindLight, &lightRoutines);
    ViewElement_Reset();
  }
  void TearDown() override {
    ViewElement_Reset();
    SceneTest::TearDown();
  }
  LightRecordRoutines lightRoutines;
  static std::vector<std::pair<int32_t, uint32_t>> Posts(const std::vector<ChangeMessage>& messages) {
    std::vector<std::pair<int32_t, uint32_t>> out;
    for (const auto& m : messages) {
      EXPECT_EQ(reinterpret_cast<intptr_t>(m.object), 4) << "code " << m.code;
      out.emplace_back(m.code, m.mask);
    }
    return out;
  }
};

TEST_F(ViewElementTest, AnElementThatCannotBeLookedThroughGivesWayToTheFirstCamera) {
  Element* group = Add(kKindGroup);
  Drain();
  SetViewElement(group);
  EXPECT_EQ(GetViewElement(), nullptr) << "no camera: null";
  EXPECT_TRUE(Drain().empty()) << "null to null posts nothing";
  Element* first = Add(kKindCamera);
  Element* second = Add(kKindCamera);
  Drain();
  SetViewElement(second);
  EXPECT_EQ(GetViewElement(), second);
  const std::vector<std::pair<int32_t, uint32_t>> expected = {
      {7, 0x7ffff000}, {10, 0x7ffff000}, {1, 0x7fffff00}, {46, 0x7fffffff}};
  EXPECT_EQ(Posts(Drain()), expected);
  SetViewElement(second);
  EXPECT_TRUE(Drain().empty()) << "the same element again posts nothing";
  SetViewElement(group);
  EXPECT_EQ(GetViewElement(), first);
  EXPECT_EQ(Posts(Drain()), expected);
}

// A point light cannot be looked through: the first camera takes its
// place, or with no camera none, which still tells the views when one was
// looked through before.
TEST_F(ViewElementTest, APointLightGivesWayToTheFirstCameraOrToNoneStillPosting) {
  Element* spot = Add(kKindLight);
  Light_Record(spot)->type = kLightSpot;
  Element* point = Add(kKindLight);
  Light_Record(point)->type = kLightRadial;
  Drain();
  SetViewElement(spot);
  ASSERT_EQ(GetViewElement(), spot);
  Drain();
  SetViewElement(point);
  EXPECT_EQ(GetViewElement(), nullptr) << "no camera";
  const std::vector<std::pair<int32_t, uint32_t>> expected = {
      {7, 0x7ffff000}, {10, 0x7ffff000}, {1, 0x7fffff00}, {46, 0x7fffffff}};
  EXPECT_EQ(Posts(Drain()), expected) << "the spot light was looked through";
  Element* camera = Add(kKindCamera);
  Drain();
  SetViewElement(point);
  EXPECT_EQ(GetViewElement(), camera);
  EXPECT_EQ(Posts(Drain()), expected);
}

TEST_F(ViewElementTest, TheWorldBackgroundNeverHasAZeroChannel) {
  EXPECT_EQ(GetWorldBackgroundColor(), FWColor::RGB(1, 1, 1)) << "no world: black raised to 1";
  // A world of its own record: the scene fixture makes plain elements.
  WorldElement world;
  Element_InitLight(&world, 13);
  Element_AddToScene(&world);
  EXPECT_EQ(GetWorldBackgroundColor(), FWColor::RGB(1, 1, 1)) << "switch off";
  world.optionWord = 1 << 2;
  EXPECT_EQ(GetWorldBackgroundColor(), FWColor::RGB(1, 1, 1)) << "no colour channel";
  ElementList_Remove(&world);
}

TEST_F(ViewElementTest, OnlyTheViewElementLightIsSkipped) {
  Element* camera = Add(kKindCamera);
  SetViewElement(camera);
  EXPECT_TRUE(IsNotViewElement(kKindCamera, camera)) << "only lights are asked about";
  EXPECT_TRUE(IsNotViewElement(kKindLight, nullptr));
}

TEST_F(ViewElementTest, RestoringTakesTheRememberedElementOnceElseTheFirstCamera) {
  Element* first = Add(kKindCamera);
  Element* second = Add(kKindCamera);
  Element* light = Add(kKindLight);
  Light_Record(light)->type = kLightSpot;
  struct Case {
    std::int32_t kind, index;
    Element* expected;
  };
  for (const Case& c : {Case{kKindCamera, 2, second}, Case{kKindLight, 1, light}, Case{kKindCamera, 5, first},
                        Case{0, 0, first}, Case{kKindCamera, 0, first}, Case{kKindCamera, -3, first}}) {
    ViewElement_Reset();
    RememberViewElement(c.kind, c.index);
    RestoreViewElement();
    EXPECT_EQ(GetViewElement(), c.expected) << "kind " << c.kind << " index " << c.index;
  }
  RememberViewElement(kKindCamera, 2);
  RestoreViewElement();
  SetViewElement(first);
  RestoreViewElement();
  EXPECT_EQ(GetViewElement(), first) << "the remembered pair serves once";
}

TEST_F(ViewElementTest, OnlyAnInfinitePhotonLightLookedThroughCountsAsThePhotonLight) {
  Element* light = Add(kKindLight);
  Light_Record(light)->type = kLightInfinite;
  LightSetPhotonsOn(light, true);
  EXPECT_FALSE(IsViewElementPhotonLight(kKindLight, light)) << "not the view element";
  SetViewElement(light);
  ASSERT_EQ(GetViewElement(), light);
  EXPECT_TRUE(IsViewElementPhotonLight(kKindLight, light));
  EXPECT_FALSE(IsViewElementPhotonLight(kKindCamera, light)) << "asked about cameras";
  LightSetPhotonsOn(light, false);
  EXPECT_FALSE(IsViewElementPhotonLight(kKindLight, light)) << "photons off";
  LightSetPhotonsOn(light, true);
  Light_Record(light)->type = kLightSpot;
  EXPECT_FALSE(IsViewElementPhotonLight(kKindLight, light)) << "a spot light";
}

TEST_F(ViewElementTest, TheCameraChannelsReadAtTimeZeroAndZeroOtherwise) {
  EXPECT_EQ(GetViewElementChannel2060(), 0) << "no view element";
  Element* camera = Add(kKindCamera);
  WithValue(AddChannel(camera, 2060), 35.5);
  SetViewElement(camera);
  EXPECT_EQ(GetViewElementChannel2060(), 35.5);
  EXPECT_EQ(GetViewElementChannel2070(), 0) << "no such channel";
  Element* light = Add(kKindLight);
  Light_Record(light)->type = kLightSpot;
  WithValue(AddChannel(light, 2060), 7);
  SetViewElement(light);
  ASSERT_EQ(GetViewElement(), light);
  EXPECT_EQ(GetViewElementChannel2060(), 0) << "a light is not a camera";
}

TEST_F(ViewElementTest, TheViewMatrixIsTheInverseWorldMatrixWithYNegatedOfTheUsableElement) {
  Atlas::Matrix4 m;
  m.m[0][0] = 5;
  GetViewElementMatrix(&m);
  EXPECT_EQ(m.m[0][0], 1) << "no element: the identity";
  Element* camera = Add(kKindCamera);
  camera->transform.m[kWorldMatrixIndex].m[3][0] = 2;  // moved 2 along x
  camera->transform.m[kWorldMatrixIndex].m[3][2] = -3;
  Element* point = Add(kKindLight);
  Light_Record(point)->type = kLightRadial;
  point->transform.m[kWorldMatrixIndex].m[3][1] = 7;
  SetViewElement(camera);
  GetViewElementMatrix(&m);
  EXPECT_EQ(m.m[3][0], -2);
  EXPECT_EQ(m.m[3][2], 3);
  EXPECT_EQ(m.m[1][1], -1) << "y negated";
  EXPECT_EQ(m.m[0][0], 1);
  // A light that cannot be looked through gives the first camera's matrix.
  Element* spot = Add(kKindLight);
  Light_Record(spot)->type = kLightSpot;
  spot->transform.m[kWorldMatrixIndex].m[3][1] = 4;
  SetViewElement(spot);
  GetViewElementMatrix(&m);
  EXPECT_EQ(m.m[3][1], 4) << "y of the translation negated";
  Light_Record(spot)->type = kLightRadial;  // no longer usable
  GetViewElementMatrix(&m);
  EXPECT_EQ(m.m[3][0], -2) << "the first camera's";
}

// The camera window looking through a camera 10 units before the plane
// z = 0, down +z with y up, as the front view looks: a face the front view
// keeps (clockwise on screen) right of the axis is drawn, x to the right,
// where PointToWindow (and so picking and the overlays) puts it.
TEST_F(ViewElementTest, TheCameraWindowThroughACameraDrawsItsFacesWherePointToWindowPutsThem) {
  Element* camera = Add(kKindCamera);
  camera->transform.m[kWorldMatrixIndex].m[3][2] = -10;
  SetViewElement(camera);
  ViewRecord view = pixel_view::PixelView(160, 120);
  view.kind = 7;
  view.SetOriginAndScale(80, 60, 100);
  Atlas::Matrix4 m;
  GetViewElementMatrix(&m);
  view.SetCameraTransform(m);

  ImageBuffer image(FWRect(0, 0, 160, 120), 32);
  Engine3D::TriD_OffscreenPort port(&image);
  Engine3D::TriD_ZDepth engine(&port);
  engine.SetClearColor({0, 0, 0, 1});
  engine.SetShadingMode(0);
  RegionBox region;
  RegionSetBox(&region, -4, -4, -4, 4, 4, 4);
  view.SetEngineCameraForRegion(&engine, region);
  engine.SetCullMode(1);
  engine.BeginSceneClear();
  engine.SetColor({1, 1, 1, 1});
  engine.BeginPrimitive(3);
  engine.Vertex3(1, -1, 0), engine.Vertex3(2, 1, 0), engine.Vertex3(3, -1, 0);
  engine.EndPrimitive();
  engine.EndScene();
  double px, py;
  const double centroid[3] = {2, -1.0 / 3, 0};
  view.PointToWindow(&px, &py, centroid);
  EXPECT_NEAR(px, 100, 1e-9);
  EXPECT_NEAR(py, 60 + 100.0 / 30, 1e-9);
  EXPECT_NE(image.Row32(int(py))[int(px)] & 0xFFFFFFu, 0u) << "the face is not drawn where it is picked";
}

// A 'wndw' of the window kind whose 'vwef' holds the words (a cut one
// with fewer than two).
void WriteWindowRecord(Atlas::Strm_MemoryStream& s, std::uint16_t kind, std::initializer_list<std::uint32_t> vwef) {
  FormScope form(s, kFormWindowRecord);
  ChunkWriteHeader(s, Atlas::MakeFourCC("wtpe"), 2);
  Atlas::Strm_Write16(s, kind);
  ChunkWriteHeader(s, Atlas::MakeFourCC("vwef"), std::uint32_t(4 * vwef.size()));
  for (std::uint32_t word : vwef) Atlas::Strm_Write32(s, word);
  form.Complete();
}

// The camera window's record in the project carries the view element: a
// project read restores it after its elements; a merge leaves it alone.
TEST_F(ViewElementTest, AProjectKeepsTheViewElementInTheCameraWindowsRecord) {
  ProjectForms_Reset();
  ProjectResolvers_Reset();
  ViewElement_RegisterProjectChunks();
  Element* first = Add(kKindCamera);
  Element* second = Add(kKindCamera);
  SetViewElement(second);
  Atlas::Strm_MemoryStream written;
  const ProjectFormWriter* writer = ProjectForms_Writer(kFormWindowRecord);
  ASSERT_NE(writer, nullptr);
  (*writer)(written);
  // The FORM's body as the window list hands it to the reader.
  const auto read = [&](Atlas::Strm_MemoryStream& s, bool merge) {
    s.SetPosition(0);
    WalkChunks(s, s.GetSize(), [&](const ProjectChunk& c, Atlas::Strm_Stream& body) {
      ASSERT_TRUE(c.IsForm(kFormWindowRecord));
      (*ProjectForms_Reader(kFormWindowRecord))(body, c.size, ProjectReadContext{merge, nullptr, 3015});
    });
  };
  SetViewElement(first);
  read(written, true);
  ResolveProjectReferences();
  EXPECT_EQ(GetViewElement(), first) << "a merge keeps the view element";
  read(written, false);
  EXPECT_EQ(GetViewElement(), first) << "restored only once the elements are in place";
  ResolveProjectReferences();
  EXPECT_EQ(GetViewElement(), second);

  // Another window's record, a cut 'vwef' and no record at all change nothing.
  Atlas::Strm_MemoryStream other;
  WriteWindowRecord(other, 1, {kKindCamera, 1});
  WriteWindowRecord(other, 4, {kKindCamera});
  read(other, false);
  ResolveProjectReferences();
  EXPECT_EQ(GetViewElement(), first) << "a camera window record without a whole 'vwef': the first camera";
  SetViewElement(second);
  ResolveProjectReferences();
  EXPECT_EQ(GetViewElement(), second);
  ProjectForms_Reset();
  ProjectResolvers_Reset();
}

// A read that threw after the camera window's record never ran its finish;
// a merge after it must not take the view element the failed file named.
TEST_F(ViewElementTest, AMergeAfterAFailedReadKeepsTheViewElement) {
  ProjectForms_Reset();
  ProjectResolvers_Reset();
  ViewElement_RegisterProjectChunks();
  Element* first = Add(kKindCamera);
  Add(kKindCamera);
  SetViewElement(first);
  Atlas::Strm_MemoryStream record;
  WriteWindowRecord(record, 4, {kKindCamera, 2});
  record.SetPosition(0);
  WalkChunks(record, record.GetSize(), [&](const ProjectChunk& c, Atlas::Strm_Stream& body) {
    (*ProjectForms_Reader(kFormWindowRecord))(body, c.size, ProjectReadContext{false, nullptr, 3015});
  });
  Project_State().merging = true;
  ResolveProjectReferences();
  Project_State().merging = false;
  EXPECT_EQ(GetViewElement(), first);
  ResolveProjectReferences();
  EXPECT_EQ(GetViewElement(), first) << "nothing left pending for the next read";
  ProjectForms_Reset();
  ProjectResolvers_Reset();
}

}  // namespace
