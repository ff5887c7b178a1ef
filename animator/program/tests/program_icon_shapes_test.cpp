// The program's start-up gives the camera and light icons their shapes: the
// display primitives, sized by the icons' setters and placed by the icons'
// matrices.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>

#include <unistd.h>

#include "animator/display/drawing/view_record.h"
#include "animator/display/polygons/polygon_set.h"
#include "animator/display/vertex/vertex_list.h"
#include "animator/elements/camera_element.h"
#include "animator/elements/camera_primitive.h"
#include "animator/elements/lighting_stage_primitive.h"
#include "animator/elements/records/icon_shape_services.h"
#include "animator/elements/records/lighting_stage_record.h"
#include "animator/program/program_services.h"
#include "animator/scene/element.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_primitive.h"
#include "animator/scene/transform_access.h"
#include "base/files/fs_locator.h"
#include "base/math/extent.h"
#include "base/math/matrix4.h"
#include "framework/headless/headless_window_system.h"
#include "framework/window_system.h"

namespace {

// One row of the table below: how to make a shape through the services, how to size it, and the
// box it must then fill. The callbacks are kept apart so that the loop can check the made shape
// for null before sizing it.
struct ShapeCase {
  const char* name;
  std::function<std::unique_ptr<IconShape>(IconShapeServices&)> make;
  std::function<void(IconShape&)> set;
  double min[3], max[3];  // before the move by (1, 2, 3)
  double tolerance = 1e-4;  // faceted shapes fall inside their round size
};

TEST(ProgramIconShapes, TheInstalledShapesTakeTheSizesTheIconsSetAndTheirMatrix) {
  InstallProgramServices();
  // The pointer is borrowed from the installed services and is not freed here; the shapes it makes
  // are owned by their unique_ptr.
  IconShapeServices* shapes = IconShapes::Get();
  ASSERT_NE(shapes, nullptr);
  // The cube and segment rows capture these arrays by reference, so they must live as long as the
  // table does.
  const double centre[3] = {1, 0, 0}, from[3] = {-1, -2, 0}, to[3] = {4, 5, 6};
  // The boxes show what each setter's numbers mean. SetPyramid(10, 4, 6) rises 10 along z from the
  // origin and spans 4 in y and 6 in x, hence x from -3 to 3. SetCube takes a centre and a full
  // edge: centre x 1 with edge 2 gives 0 to 2. SetRadius(2) and SetDiameter(4) give the same box,
  // from -2 to 2.
  const ShapeCase cases[] = {
      {"pyramid", [](IconShapeServices& s) { return s.NewPyramid(2003); },
       [](IconShape& p) { p.SetPyramid(10, 4, 6); }, {-3, -2, 0}, {3, 2, 10}},
      {"line", [](IconShapeServices& s) { return s.NewLine(2003); }, [](IconShape& p) { p.SetLength(7, 2); },
       {0, 0, 0}, {0, 0, 7}},
      {"cube", [](IconShapeServices& s) { return s.NewShape(IconShapeKind::kCube, 7, 0); },
       [&](IconShape& p) { p.SetCube(centre, 2); }, {0, -1, -1}, {2, 1, 1}},
      {"segment", [](IconShapeServices& s) { return s.NewShape(IconShapeKind::kSegment, 2003, 0); },
       [&](IconShape& p) { p.SetEnds(from, to); }, {-1, -2, 0}, {4, 5, 6}},
      {"globe", [](IconShapeServices& s) { return s.NewShape(IconShapeKind::kGlobe, 2002, 0); },
       [](IconShape& p) { p.SetRadius(2); }, {-2, -2, -2}, {2, 2, 2}},
      {"sphere", [](IconShapeServices& s) { return s.NewShape(IconShapeKind::kSphere, 2002, 0); },
       [](IconShape& p) { p.SetDiameter(4); }, {-2, -2, -2}, {2, 2, 2}, 0.05},
  };
  Atlas::Matrix4 moved;
  // The translation sits in the fourth row, so points multiply the matrix from the left as row
  // vectors. The rest is left as constructed, and the checks below expect it to neither turn nor
  // scale.
  moved.m[3][0] = 1, moved.m[3][1] = 2, moved.m[3][2] = 3;
  ViewRecord view;
  for (const ShapeCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<IconShape> shape = c.make(*shapes);
    ASSERT_NE(shape, nullptr);
    c.set(*shape);
    // A new extent for each shape: AddToBounds adds to what is there, so a shared one would keep
    // the boxes of earlier rows.
    Atlas::Extent bounds(3);
    shape->AddToBounds(&view, nullptr, moved, &bounds);
    ASSERT_TRUE(bounds.IsSet());
    double lo[3], hi[3];
    bounds.GetMinCorner(lo[0], lo[1], lo[2]);
    bounds.GetMaxCorner(hi[0], hi[1], hi[2]);
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(lo[i], c.min[i] + moved.m[3][i], c.tolerance) << "axis " << i;
      EXPECT_NEAR(hi[i], c.max[i] + moved.m[3][i], c.tolerance) << "axis " << i;
    }
  }
}

// Without a view or drawer (a bounds pass before any view exists) the
// shapes neither stop a drawing nor hit.
TEST(ProgramIconShapes, ShapesWithNothingToDrawIntoDrawNothingAndHitNothing) {
  InstallProgramServices();
  std::unique_ptr<IconShape> pointer = IconShapes::Get()->NewPointer(7);
  ASSERT_NE(pointer, nullptr);
  pointer->SetPointer(10, 1);
  const std::uint8_t colour[4] = {255, 255, 255, 255};
  // True means "go on drawing": a shape that has nothing to draw into must not end the pass for
  // those after it.
  EXPECT_TRUE(pointer->Draw(nullptr, nullptr, Atlas::Matrix4{}, colour));
  EXPECT_FALSE(pointer->HitTest(nullptr, nullptr, Atlas::Matrix4{}, FWPoint(1, 1)));
  EXPECT_FALSE(pointer->InRect(nullptr, nullptr, Atlas::Matrix4{}, FWRect(0, 0, 10, 10)));
  Atlas::Extent bounds(3);
  pointer->AddToBounds(nullptr, nullptr, Atlas::Matrix4{}, &bounds);
  // The extent stays unset rather than becoming a point at the origin, so a caller has to ask
  // IsSet before it reads the corners.
  EXPECT_FALSE(bounds.IsSet());
  // With no drawer to change, the call still answers with the width asked for.
  EXPECT_FLOAT_EQ(IconShapes::Get()->SetLineWidth(nullptr, 3), 3);
}

// A light's geometry file is the user's: the shipped camera model makes a
// shape, a missing or damaged file none, and neither throws into the view.
TEST(ProgramIconShapes, AGeometryFileThatCannotBeReadGivesNoModel) {
  namespace fs = std::filesystem;
  // The window system is global to the process, so the test puts in its own and takes it out again
  // with the null at its end.
  FWSetWindowSystem(std::make_unique<FWHeadlessWindowSystem>(FWHeadlessScreen(640, 480)));
  InstallProgramServices();
  IconShapeServices* shapes = IconShapes::Get();
  const fs::path shipped = fs::path(PROGRAM_PATH).parent_path() / "View Icons" / "IconBody_Camera";
  ASSERT_TRUE(fs::exists(shipped));
  std::unique_ptr<IconShape> model = shapes->NewFileModel(Atlas::FS_Locator(shipped.c_str()), 3);
  ASSERT_NE(model, nullptr);
  ViewRecord view;
  Atlas::Extent bounds(3);
  model->AddToBounds(&view, nullptr, Atlas::Matrix4{}, &bounds);
  EXPECT_TRUE(bounds.IsSet());

  // The process id in the name keeps test processes running at the same time from writing each
  // other's file.
  const fs::path damaged = fs::temp_directory_path() / ("icon-" + std::to_string(::getpid()));
  {
    std::ifstream in(shipped, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The stream is a temporary, closed at the end of this statement, so the half file is fully on
    // disk before the model is read from it.
    std::ofstream(damaged, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
  }
  EXPECT_EQ(shapes->NewFileModel(Atlas::FS_Locator(damaged.c_str()), 3), nullptr);
  fs::remove(damaged);
  // The same path once more, now removed: this is the missing-file case, after the damaged one
  // above.
  EXPECT_EQ(shapes->NewFileModel(Atlas::FS_Locator(damaged.c_str()), 3), nullptr);
  FWSetWindowSystem(nullptr);
}

// A stage of the running program hands out its dome's mesh: the upper half
// of a ball of its dome radius, the whole ball for a sphere.
TEST(ProgramIconShapes, AStagesDomeMeshIsItsHalfBallAndASpheresTheWholeBall) {
  FWSetWindowSystem(std::make_unique<FWHeadlessWindowSystem>(FWHeadlessScreen(640, 480)));
  InstallProgramServices();
  Element* stage = Element_Create(kKindLightingStage);
  ASSERT_NE(stage, nullptr);
  // Set once, before the loop: the radius must outlast the changes of type, since both types are
  // measured against 2.
  LightingStageSetDomeRadius(stage, 2);
  // The cast is unchecked and holds only because the element was created as a lighting stage.
  auto& icon = *static_cast<LightingStagePrimitive*>(stage->primitive);
  for (const std::int16_t type : {kStageDome, kStageSphere}) {
    SCOPED_TRACE(type);
    LightingStageSetType(stage, type);
    // Fresh, empty owners on each turn; BuildVertexLists fills both, and they free the mesh before
    // the next type is built.
    std::unique_ptr<VertexList> vertices;
    std::unique_ptr<PolygonSet> polygons;
    ASSERT_TRUE(icon.BuildVertexLists(vertices, polygons));
    ASSERT_GT(vertices->Count(), 4);
    EXPECT_GT(polygons->PolygonCount(), 0);
    double lo[3], hi[3];
    vertices->Bounds(lo, hi);
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(hi[i], 2, 1e-4) << "axis " << i;
      // Y is the up axis: the dome stops at y = 0, while its x and z still reach -2. The sphere
      // reaches -2 on all three axes.
      EXPECT_NEAR(lo[i], i == 1 && type == kStageDome ? 0 : -2, 1e-4) << "axis " << i;
    }
  }
  Element_Delete(stage);
  FWSetWindowSystem(nullptr);
}

// A camera of the running program shows its field-of-view pyramid out to
// its target: its icon is built from the installed shapes.
TEST(ProgramIconShapes, ACamerasIconReachesItsTargetWithItsPyramid) {
  FWSetWindowSystem(std::make_unique<FWHeadlessWindowSystem>(FWHeadlessScreen(640, 480)));
  InstallProgramServices();
  Element* camera = Element_Create(kKindCamera);
  ASSERT_NE(camera, nullptr);
  const double position[3] = {0, 0, 0}, target[3] = {0, 0, 10};
  Element_SetPosition(camera, position, 7, 0);
  // For a camera this call is given the target point, not angles: the z of 10 set here is the one
  // the bounds must reach.
  Element_SetRotation(camera, target, 7, 0);
  // Or-ed in, so that the camera's other flags stay as they were created.
  Camera_Record(camera)->cameraFlags |= 1u;
  ViewRecord view;
  Atlas::Extent bounds(3);
  camera->primitive->AccumulateBounds(&view, nullptr, Atlas::Matrix4{}, &bounds);
  ASSERT_TRUE(bounds.IsSet());
  double lo[3], hi[3];
  bounds.GetMinCorner(lo[0], lo[1], lo[2]);
  bounds.GetMaxCorner(hi[0], hi[1], hi[2]);
  EXPECT_NEAR(hi[2], 10, 1e-4);
  // The expected width is taken from the camera itself, so the check follows its field of view
  // instead of a fixed number.
  const CameraIconGeometry g = CameraIconGeometryOf(camera);
  // With a half width of zero the two checks below would pass for a bare line to the target, with
  // no pyramid at all.
  ASSERT_GT(g.halfWidth, 0);
  // The pyramid's base at the target, inside the pointer's screen-sized head.
  EXPECT_GE(hi[0], g.halfWidth - 1e-4);
  EXPECT_LE(lo[0], -g.halfWidth + 1e-4);
  Element_Delete(camera);
  FWSetWindowSystem(nullptr);
}

}  // namespace
