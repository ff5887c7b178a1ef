// The FBX module's converters on scenes read through the kit: vertices by
// point and texture coordinate, corner order, normals, materials, shapes
// and skin at time 0, the control point table, and the face builder's
// refusals.
#include "animator/translators/fbx/fm_fbx_importer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "animator/interchange/fbx/kit/fbx_kit_mesh.h"
#include "animator/interchange/fbx/kit/tests/support/kit_scene_file.h"
#include "animator/translators/bab_exceptions.h"
#include "animator/translators/tw_translator.h"

namespace BabelLib {
namespace {

using namespace Atlas::FbxTest;
using Atlas::KFbxNode;
using Atlas::KFbxScene;

enum class Converter { kPlain, kFull };

// The option words, the smoothing angle and the calculate-normals flag are fixed to zero or off,
// so the full converter runs without its angle test. The module is made anew for each call; what
// lasts between calls is the caller's `materials`.
void Convert(Converter c, TW_Translator& t, KFbxNode& node, bool clockwise, int group,
             std::vector<Bab_Material>& materials, bool deformations = false, bool useMaterials = true) {
  Fm_FBXImporter module;
  if (c == Converter::kPlain)
    module.ConvertMeshPlain(t, node, clockwise, group, materials, useMaterials);
  else
    module.ConvertMesh(t, node, 0, 0, false, 0, false, clockwise, group, materials, useMaterials, deformations);
}

std::vector<unsigned long> Corners(GroupSpace::Group& g, int polygon) {
  std::vector<unsigned long> out;
  g.GetPolygonPoints(polygon, out);
  return out;
}

// One mesh node of the given points and polygons (last corner of each
// polygon as ~index) with texture indices by corner.
SceneSpec MeshScene(std::vector<double> points, std::vector<std::int64_t> polygons, std::vector<std::int64_t> uvIndex) {
  SceneSpec s;
  ModelSpec m;
  m.name = "Mesh";
  m.type = "Mesh";
  m.mesh.points = std::move(points);
  m.mesh.polygonIndex = std::move(polygons);
  // Four pairs, the corners of the unit square: 0 is (0, 0), 1 is (1, 0), 2 is (1, 1) and 3 is (0,
  // 1). Indices in `uvIndex` must stay within 0 to 3.
  m.mesh.uv = {0, 0, 1, 0, 1, 1, 0, 1};
  m.mesh.uvIndex = std::move(uvIndex);
  s.models.push_back(m);
  return s;
}

class FbxModule : public ::testing::Test {
 protected:
  // The node's group from a freshly read file.
  GroupSpace::Group& Converted(Converter c, const SceneSpec& s, const char* node, TW_Translator& t,
                               bool clockwise = false) {
    KFbxScene& scene = file_.Load(s);
    Convert(c, t, KitSceneFile::Named(scene, node), clockwise, 0, materials_);
    GroupSpace::Group* g = t.GetGroup(0);
    // Thrown because a gtest ASSERT needs a function returning void, and this one returns a
    // reference.
    if (!g) throw std::runtime_error("no group");
    return *g;
  }

  KitSceneFile file_;
  // Shared by all conversions of one test, so a material added by the first is found by name in
  // the next.
  std::vector<Bab_Material> materials_;
};

TEST_F(FbxModule, VerticesAreNumberedByPointAndTextureCoordinate) {
  // Two quads sharing the edge 1-2; the quad's own corners 0 and 3 share a
  // texture index, and the shared points keep theirs in both quads.
  const SceneSpec s = MeshScene({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 2, 0, 0, 2, 1, 0},
                                {0, 1, 2, ~3, 1, 4, 5, ~2}, {0, 1, 2, 0, 1, 3, 3, 2});
  for (const Converter c : {Converter::kPlain, Converter::kFull}) {
    SCOPED_TRACE(c == Converter::kPlain ? "plain" : "full");
    TW_Translator t;
    GroupSpace::Group* g = &Converted(c, s, "Mesh", t);
    EXPECT_EQ(g->name, "Mesh");
    // Eight corners make six vertices: points 1 and 2 carry the same texture index in both quads
    // and are shared, while points 0 and 3 differ as points despite their common texture index.
    EXPECT_EQ(g->points->items.size(), 6u);
    ASSERT_EQ(g->polygonStarts->items.size(), 2u);
    // Reversed: the last corner comes first and numbers the first vertex.
    EXPECT_EQ(Corners(*g, 0), (std::vector<unsigned long>{0, 1, 2, 3}));
    // Walked backwards the second quad is 2, 5, 4, 1. Point 2 was numbered 1 by the first quad, 5
    // and 4 are new and get 4 and 5, and point 1 was numbered 2.
    EXPECT_EQ(Corners(*g, 1), (std::vector<unsigned long>{1, 4, 5, 2}));
    // Vertex 0 comes from point 3, the first quad's last corner, at (0, 1, 0) with z negated.
    EXPECT_EQ(g->points->items[0], (TW_Point3<float>{0, 1, -0.0f}));
    EXPECT_EQ(g->texCoords->items[0], (TW_Point3<float>{0, 0, 0}));
    EXPECT_EQ(g->texCoords->items[1], (TW_Point3<float>{1, 1, 0}));
  }
}

TEST_F(FbxModule, ThePlainConverterAlwaysReversesAndTheFullOneUnlessClockwise) {
  const SceneSpec s = MeshScene({0, 0, 0, 1, 0, 0, 1, 1, 0}, {0, 1, ~2}, {0, 1, 2});
  struct Case {
    Converter converter;
    bool clockwise;
    bool reversed;
  } cases[] = {{Converter::kPlain, false, true}, {Converter::kPlain, true, true},
               {Converter::kFull, false, true}, {Converter::kFull, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.converter == Converter::kPlain ? "plain" : "full") << " clockwise "
                                    << c.clockwise);
    TW_Translator t;
    GroupSpace::Group* g = &Converted(c.converter, s, "Mesh", t, c.clockwise);
    // The vertex numbers would read 0, 1, 2 in either direction, because they are given out as
    // corners are met. Only the coordinates behind them show which corner came first.
    std::vector<float> xs, ys;
    for (const unsigned long v : Corners(*g, 0)) {
      xs.push_back(g->points->items[v].x);
      ys.push_back(g->points->items[v].y);
    }
    // The file's corners are (0, 0), (1, 0), (1, 1).
    EXPECT_EQ(xs, c.reversed ? (std::vector<float>{1, 1, 0}) : (std::vector<float>{0, 1, 1}));
    EXPECT_EQ(ys, c.reversed ? (std::vector<float>{1, 0, 0}) : (std::vector<float>{0, 0, 1}));
  }
}

TEST_F(FbxModule, BothConvertersGiveTheCubeItsOutwardCornerNormalsInTheProgramsAxes) {
  for (const Converter c : {Converter::kPlain, Converter::kFull}) {
    SCOPED_TRACE(c == Converter::kPlain ? "plain" : "full");
    TW_Translator t;
    GroupSpace::Group* g = &Converted(c, CubeScene(), "Cube", t);
    // Checked first because the loop uses one index for both lists.
    ASSERT_EQ(g->normals->items.size(), g->points->items.size());
    for (std::size_t v = 0; v < g->points->items.size(); ++v) {
      const TW_Point3<float>& p = g->points->items[v];
      const TW_Point3<float>& n = g->normals->items[v];
      // The cube's corners lie at plus or minus 1 on each axis, so the outward unit normal is the
      // position divided by the square root of 3. Comparing with the converted position also
      // covers the z sign: an unflipped normal would fail there.
      const float k = 1 / std::sqrt(3.0f);
      EXPECT_NEAR(n.x, p.x * k, 1e-6) << v;
      EXPECT_NEAR(n.y, p.y * k, 1e-6) << v;
      EXPECT_NEAR(n.z, p.z * k, 1e-6) << v;
    }
  }
}

TEST_F(FbxModule, ADegeneratePolygonsNormalsStayZero) {
  // Three points on one line enclose no area, so the face normal has no length. It has to come
  // through as zero and not as NaN from a division by zero.
  const SceneSpec s = MeshScene({0, 0, 0, 1, 0, 0, 2, 0, 0}, {0, 1, ~2}, {0, 1, 2});
  for (const Converter c : {Converter::kPlain, Converter::kFull}) {
    SCOPED_TRACE(c == Converter::kPlain ? "plain" : "full");
    TW_Translator t;
    GroupSpace::Group* g = &Converted(c, s, "Mesh", t);
    ASSERT_EQ(g->normals->items.size(), 3u);
    for (const TW_Point3<float>& n : g->normals->items) EXPECT_EQ(n, (TW_Point3<float>{0, 0, 0}));
  }
}

TEST_F(FbxModule, MeshesSharingAMaterialAddItOnceWithTheKitsColours) {
  KFbxScene& scene = file_.Load(TwoMeshesSharingAMaterial());
  TW_Translator t;
  Convert(Converter::kPlain, t, KitSceneFile::Named(scene, "Cube"), false, 0, materials_);
  // The other converter, another group, but the same target and list: the material must be
  // recognised by its name whichever converter added it.
  Convert(Converter::kFull, t, KitSceneFile::Named(scene, "Cube2"), false, 1, materials_);
  ASSERT_EQ(materials_.size(), 1u);
  const Bab_Material& m = materials_[0];
  EXPECT_EQ(m.name, "Red");
  EXPECT_EQ(m.diffuseColor, (Bab_ColorARGB{1, 1, 0, 0}));
  // The kit's opacity of 0.75 turned around.
  EXPECT_FLOAT_EQ(m.transparency, 0.25f);
  EXPECT_FLOAT_EQ(m.specularSize, 20);
  EXPECT_FLOAT_EQ(m.specularLevel, 1);
  ASSERT_EQ(t.GetMaterialCount(), 1);
  EXPECT_EQ(t.GetMaterial(0)->name, "Red");
  // Both groups point at the single material, index 0.
  for (const int id : {0, 1}) EXPECT_EQ(t.GetGroup(id)->GetPolygonMaterial(0), 0) << id;

  // Without the materials flag nothing is added.
  std::vector<Bab_Material> none;
  TW_Translator bare;
  // The last argument switches materials off; the one before it leaves deformations off.
  Convert(Converter::kPlain, bare, KitSceneFile::Named(scene, "Cube"), false, 0, none, false, false);
  EXPECT_TRUE(none.empty());
}

TEST_F(FbxModule, LongMaterialNamesAreCutAtACharacterBoundary) {
  SceneSpec s = CubeScene();
  // The letters fill bytes 0 to 29 and the accented one bytes 30 and 31. A cut at 31 would keep
  // half of it, so the whole character goes and 30 bytes remain.
  const std::string name = std::string(30, 'a') + "\xc3\xa9" + "tail";  // 'e' with an accent across byte 31
  s.materials[0].name = name;
  // The mesh names its material, so the new name has to be set here as well as on the material
  // itself.
  s.models[0].mesh.materials = {name};
  KFbxScene& scene = file_.Load(s);
  EXPECT_EQ(FBXLayerMaterial(*KitSceneFile::Named(scene, "Cube").GetMesh()).name, std::string(30, 'a'));
}

TEST_F(FbxModule, AShapeAtFiftyMovesItsPointsHalfWayWhenDeformationsAreAsked) {
  KFbxScene& scene = file_.Load(BlendShapeScene());
  KFbxNode& cube = KitSceneFile::Named(scene, "Cube");
  // The same node is converted twice into separate targets; this works because deforming acts on a
  // copy of the control points.
  TW_Translator still, moved;
  Convert(Converter::kFull, still, cube, false, 0, materials_, false);
  Convert(Converter::kFull, moved, cube, false, 0, materials_, true);
  std::vector<std::vector<int>> vertices;
  // The table gives, for each control point, the vertices to compare. Its default backward walk
  // fits these groups, which were made without the clockwise flag.
  FBXControlPointCorners(cube, false, vertices);
  ASSERT_EQ(vertices.size(), 8u);
  for (std::size_t p = 0; p < 8; ++p)
    for (const int v : vertices[p]) {
      const TW_Point3<float>& a = still.GetGroup(0)->points->items[v];
      const TW_Point3<float>& b = moved.GetGroup(0)->points->items[v];
      // The shape's offset 2 in z at 50: 1, negated into the program's axes.
      EXPECT_EQ(b.z - a.z, p < 2 ? -1.0f : 0.0f) << p;
      // The shape offsets z alone, so x must match exactly, not just nearly.
      EXPECT_EQ(b.x, a.x);
    }
}

TEST_F(FbxModule, SkinAtTimeZeroBlendsTheBonesByTheLinksMode) {
  // Point 1 follows Knee alone (1 below Hip), point 4 half Knee and nothing
  // else; the cube node is placed at (1, 2, 3), which the points leave.
  struct Case {
    const char* mode;
    double point4y;  // the control point's y moves from 1 by ...
  } cases[] = {{"", -1}, {"Normalize", -1}, {"Total1", -0.5}, {"Additive", -0.5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    SceneSpec s = SkinnedScene();
    // Every cluster gets the mode, although the first link's is the one that decides.
    for (ClusterSpec& cl : s.skins[0].clusters) cl.mode = c.mode;
    KFbxScene& scene = file_.Load(s);
    KFbxNode& cube = KitSceneFile::Named(scene, "Cube");
    const auto& base = cube.GetMesh()->GetControlPoints();
    std::vector<Atlas::KFbxVector4> points = base;
    // With an identity placement the result is in scene coordinates, before the full converter's
    // step back into the node's space.
    FBXApplyLinks(Atlas::FbxMatrix{}, *cube.GetMesh(), Atlas::KTime{}, points);
    EXPECT_NEAR(points[0][1], base[0][1], 1e-12);
    EXPECT_NEAR(points[1][1], base[1][1] - 1, 1e-12);
    EXPECT_NEAR(points[2][1], base[2][1] - 2, 1e-12);
    EXPECT_NEAR(points[4][1], base[4][1] + c.point4y, 1e-12);
    // A point without a link must keep its place in every mode.
    EXPECT_NEAR(points[6][1], base[6][1], 1e-12);  // no link
  }
  // The full converter takes them back into the cube's own space.
  KFbxScene& scene = file_.Load(SkinnedScene());
  KFbxNode& cube = KitSceneFile::Named(scene, "Cube");
  TW_Translator t;
  Convert(Converter::kFull, t, cube, false, 0, materials_, true);
  std::vector<std::vector<int>> vertices;
  FBXControlPointCorners(cube, false, vertices);
  // Control point 1 starts at (1, -1, 1). The bone takes it down by 1 to (1, -2, 1), removing the
  // cube's placement (1, 2, 3) gives (0, -4, -2), and negating z gives (0, -4, 2).
  const TW_Point3<float>& p1 = t.GetGroup(0)->points->items[vertices[1].at(0)];
  EXPECT_NEAR(p1.x, 1 - 1, 1e-6);
  EXPECT_NEAR(p1.y, -1 - 1 - 2, 1e-6);
  EXPECT_NEAR(p1.z, -(1 - 3), 1e-6);
}

TEST_F(FbxModule, TheControlPointTableFollowsTheCornerOrderOfTheConverterThatMadeTheGroup) {
  for (const bool clockwise : {false, true}) {
    SCOPED_TRACE(clockwise);
    KFbxScene& scene = file_.Load(CubeScene());
    KFbxNode& cube = KitSceneFile::Named(scene, "Cube");
    TW_Translator t;
    Convert(Converter::kFull, t, cube, clockwise, 0, materials_);
    std::vector<std::vector<int>> vertices;
    // The last argument follows the clockwise flag because the full converter then walks corners
    // first to last. With the wrong direction the numbers would belong to other points.
    FBXControlPointCorners(cube, clockwise, vertices, clockwise);
    const auto& points = cube.GetMesh()->GetControlPoints();
    for (std::size_t p = 0; p < vertices.size(); ++p) {
      ASSERT_FALSE(vertices[p].empty());
      for (const int v : vertices[p]) {
        const TW_Point3<float>& q = t.GetGroup(0)->points->items.at(v);
        // Each listed vertex must lie exactly on its control point with z negated, which ties the
        // table's numbering to the group's.
        EXPECT_EQ(q, (TW_Point3<float>{float(points[p][0]), float(points[p][1]), float(-points[p][2])})) << p;
      }
    }
  }
}

TEST(FbxFaceBuilder, ACornerBeyondTheStoreIsRefusedBeforeAnyPolygonIsAdded) {
  FBXMeshStore store;
  store.points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  store.normals = store.points;
  store.textures = {{0, 0, 0}};
  auto corner = [](int point, int normal, int texture) {
    FBXCorner c;
    c.point = point;
    c.hasNormal = c.hasTexture = true;
    c.normal = normal;
    c.texture = texture;
    return c;
  };
  // Each bad corner breaks one rule: a point one past the end, a negative point, texture
  // coordinate 1 where there is just 0, and normal 7 of three. The other indices are valid, so the
  // message shows which check refused it.
  struct Case {
    FBXCorner bad;
    const char* message;
  } cases[] = {{corner(3, 0, 0), "Spatial coordinate not specified before face statement in .obj file"},
               {corner(-1, 0, 0), "Spatial coordinate not specified before face statement in .obj file"},
               {corner(1, 1, 1), "Texture vertex not specified before face statement in .obj file"},
               {corner(1, 7, 0), "Normal not specified before face statement in .obj file"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    TW_Translator t;
    t.SelectGroup(0);
    // A fresh copy for each case, since the good first corner is numbered in the store before the
    // bad one is refused.
    FBXMeshStore s = store;
    try {
      FBXFaceBuilder({corner(0, 0, 0), c.bad}, s, &t, &t, 0, 0);
      ADD_FAILURE() << "accepted";
    } catch (const Bab_FormatErrorX& e) {
      EXPECT_STREQ(e.Text(), c.message);
    }
    // The good corner came first and was already written, yet no polygon may appear, because it is
    // added after all corners have passed.
    EXPECT_TRUE(t.GetGroup(0)->polygonStarts->items.empty());
  }
}

}  // namespace
}  // namespace BabelLib
