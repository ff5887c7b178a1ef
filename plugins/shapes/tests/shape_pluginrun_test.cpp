// The plug-in through the animation program's own host: pluginrun sends
// the selectors as the program does and reports the group's mesh.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

#include "plugins/shapes/source/shape_params.h"
#include "plugins/shapes/tests/command_output.h"

namespace {

namespace fs = std::filesystem;

// Hands the host a default record with only the kind switched to sphere, then checks the mesh
// twice: in the report pluginrun prints and in the OBJ file it writes. A right report over a wrong
// file still fails.
TEST(ShapesThroughTheProgram, ASphereGroupGetsItsMesh) {
  // The process number keeps test runs going on at the same time out of each other's directory.
  const fs::path scratch = fs::temp_directory_path() / ("shapes_pluginrun_" + std::to_string(getpid()));
  fs::create_directories(scratch);
  ShapeParams sphere{};
  ShapeDefaultParams(&sphere);
  sphere.kind = kShapeSphere;
  // The record goes out as the struct's raw bytes. The stream is a temporary, so it is flushed and
  // closed at the end of this statement, before pluginrun opens the file.
  std::ofstream(scratch / "sphere.rec", std::ios::binary).write(reinterpret_cast<const char*>(&sphere), sizeof sphere);
  const fs::path obj = scratch / "sphere.obj";
  const std::string out = CommandOutput(std::string(PLUGINRUN_PATH) + " " + fs::path(GANDRY_PLUGIN).parent_path().string() +
                              " Gandry.plm --data " + (scratch / "sphere.rec").string() + " --mesh " + obj.string() +
                              " INIT ICHN SETM GENM 2>&1");
  EXPECT_NE(out.find("mesh 308 vertices 324 faces"), std::string::npos) << out;
  EXPECT_NE(out.find("GENM -> true"), std::string::npos) << out;
  std::ifstream in(obj);
  int vertices = 0, faces = 0;
  for (std::string line; std::getline(in, line);) {
    // With start 0, rfind is a prefix test that adds 0 or 1. The blank after the letter keeps "vn"
    // and "vt" lines out of the vertex count.
    vertices += line.rfind("v ", 0) == 0;
    faces += line.rfind("f ", 0) == 0;
  }
  EXPECT_EQ(vertices, 308);
  EXPECT_EQ(faces, 324);
  fs::remove_all(scratch);
}

// The kinds that build their own meshes, through the program's host: the
// counts its group ends with, at the defaults.
TEST(ShapesThroughTheProgram, TeapotRockGeodesicSuperEllipseAndPolyhedra) {
  struct Case {
    std::uint8_t kind;
    const char* mesh;
    std::uint8_t solid = 0;
  };
  // The rock's triangles share no vertices: 3 x 1280 = 3840. The super ellipsoid's quads share
  // their grid points: 21 x 21 = 441 vertices for 20 x 20 = 400 faces.
  const Case cases[] = {
      {kShapeTeapot, " vertices 1152 faces"},  // detail 7; its vertices are merged
      {kShapeRock, "mesh 3840 vertices 1280 faces"},
      {kShapeGeodesic, "mesh 2160 vertices 720 faces"},
      {kShapeSuperEllipse, "mesh 441 vertices 400 faces"},
      // From the resource file beside the plug-in: flat triangles.
      {kShapePolyhedron, "mesh 12 vertices 4 faces"},
      {kShapePolyhedron, "mesh 348 vertices 116 faces", 24},
  };
  const fs::path scratch = fs::temp_directory_path() / ("shapes_kinds_" + std::to_string(getpid()));
  fs::create_directories(scratch);
  for (const Case& c : cases) {
    // Both polyhedron rows have the same kind, so the solid is added to tell their failures apart.
    SCOPED_TRACE(int(c.kind) * 100 + c.solid);
    ShapeParams p{};
    ShapeDefaultParams(&p);
    p.kind = c.kind;
    p.polyhedronIndex = c.solid;
    std::ofstream(scratch / "kind.rec", std::ios::binary).write(reinterpret_cast<const char*>(&p), sizeof p);
    const std::string out = CommandOutput(std::string(PLUGINRUN_PATH) + " " + fs::path(GANDRY_PLUGIN).parent_path().string() +
                                          " Gandry.plm --data " + (scratch / "kind.rec").string() + " --mesh " +
                                          (scratch / "kind.obj").string() + " INIT ICHN SETM GENM 2>&1");
    EXPECT_NE(out.find("GENM -> true"), std::string::npos) << out;
    EXPECT_NE(out.find(c.mesh), std::string::npos) << out;
  }
  fs::remove_all(scratch);
}

}  // namespace
