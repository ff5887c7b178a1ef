// The kit's meshes: polygons, layers, materials, links, shapes, computed
// normals and the geometry converter.
#include <gtest/gtest.h>

#include <cmath>

#include "animator/interchange/fbx/kit/fbx_kit_mesh.h"
#include "base/fbx/tests/support/fbx_fixtures.h"
#include "base/tests/scratch_folder.h"

namespace Atlas {
namespace {

using namespace FbxTest;

// Fixture for one test: the framework builds a new one for each TEST_F, so no scene or file passes
// from test to test. Members are destroyed in reverse order, so the manager goes before the
// scratch folder its files were read from.
class FbxKitMesh : public ::testing::Test {
 protected:
  // Sends the scene through real file bytes instead of handing it over in memory, so the reader is
  // under test too. The checks are EXPECT, not ASSERT: a failed import is recorded and the scene
  // still comes back by reference. The importer is destroyed first, so tests may rely only on what
  // the scene itself keeps.
  KFbxScene& Import(const SceneSpec& s, FileForm f = {7400, Form::kBinaryCompressed}) {
    const std::vector<std::uint8_t> bytes = WriteFile(s, f);
    folder_.WriteFile("scene.fbx", std::string(bytes.begin(), bytes.end()));
    KFbxScene* scene = manager_->CreateScene();
    KFbxImporter* importer = manager_->CreateImporter();
    EXPECT_TRUE(importer->Initialize(folder_.Path("scene.fbx").c_str()));
    EXPECT_TRUE(importer->Import(*scene));
    manager_->DestroyImporter(importer);
    return *scene;
  }

  // Looks at the root's direct children only, so a deeper node is not found. A miss records a
  // failure with the name and answers the root, which keeps the returned reference valid.
  static KFbxNode& Named(KFbxScene& scene, const char* name) {
    KFbxNode* root = scene.GetRootNode();
    for (int i = 0; i < root->GetChildCount(); ++i)
      if (std::string(root->GetChild(i)->GetName()) == name) return *root->GetChild(i);
    ADD_FAILURE() << name;
    return *root;
  }

  // One flat polygon per entry, each an own set of points in the z = 0 plane.
  static SceneSpec Flat(const std::vector<std::vector<std::array<double, 2>>>& polygons) {
    SceneSpec s;
    ModelSpec m;
    m.name = "Flat";
    m.type = "Mesh";
    for (const auto& poly : polygons) {
      for (std::size_t c = 0; c < poly.size(); ++c) {
        // Three numbers make a point, so this is the index the next point will get. Points are
        // never shared between polygons.
        const std::int64_t index = static_cast<std::int64_t>(m.mesh.points.size() / 3);
        m.mesh.points.insert(m.mesh.points.end(), {poly[c][0], poly[c][1], 0});
        // The last corner is stored as its bitwise complement, which marks the polygon's end: a
        // square on points 0 to 3 is written 0, 1, 2, -4.
        m.mesh.polygonIndex.push_back(c + 1 == poly.size() ? ~index : index);
        // UV indices alternate 0, 1, 0, 1 over the corners of the whole mesh and do not start
        // again at a new polygon.
        m.mesh.uvIndex.push_back(static_cast<std::int64_t>(m.mesh.uvIndex.size() % 2));
      }
    }
    m.mesh.uv = {0, 0, 1, 1};
    s.models.push_back(m);
    return s;
  }

  ScratchFolder folder_;
  std::unique_ptr<KFbxSdkManager> manager_ = KFbxSdkManager::Create();
};

TEST_F(FbxKitMesh, TheCubesPolygonsLayersAndMaterial) {
  for (const FileForm f : {FileForm{6100, Form::kBinaryRaw}, FileForm{7300, Form::kAscii}}) {
    SCOPED_TRACE(FormName(f));
    KFbxScene& scene = Import(CubeScene(), f);
    KFbxMesh* mesh = Named(scene, "Cube").GetMesh();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetControlPointsCount(), 8);
    EXPECT_EQ(mesh->GetControlPoints()[1], (KFbxVector4{1, -1, 1, 1}));
    EXPECT_EQ(mesh->GetPolygonCount(), 6);
    EXPECT_EQ(mesh->GetPolygonSize(2), 4);
    EXPECT_EQ(mesh->GetPolygonVertex(0, 3), 2);
    // A quad has corners 0 to 3, and the cube polygons 0 to 5: one past either end answers -1.
    EXPECT_EQ(mesh->GetPolygonVertex(0, 4), -1);
    EXPECT_EQ(mesh->GetPolygonVertex(6, 0), -1);
    EXPECT_EQ(mesh->GetTextureUVMappingMode(), kFbxMapByPolygonVertex);
    EXPECT_EQ(mesh->GetTextureUVIndex(1, 2), 2);
    EXPECT_EQ(mesh->GetTextureUV().size(), 4u);
    const KFbxLayerElement* normals = mesh->GetLayer(kFbxLayerNormals);
    ASSERT_NE(normals, nullptr);
    EXPECT_EQ(normals->mappingMode, kFbxMapByControlPoint);
    EXPECT_EQ(normals->referenceMode, kFbxDirect);
    // The normal at a cube's corner leans equally along the three axes, so each component has the
    // length 1/sqrt(3), about 0.577.
    EXPECT_NEAR(normals->direct[0][2], 1 / std::sqrt(3.0), 1e-12);
    const KFbxLayerElement* materials = mesh->GetLayer(kFbxLayerMaterials);
    ASSERT_NE(materials, nullptr);
    EXPECT_EQ(materials->referenceMode, kFbxIndexToDirect);
    ASSERT_EQ(mesh->GetMaterials().size(), 1u);
    EXPECT_EQ(mesh->GetMaterials()[0].name, "Red");
    EXPECT_EQ(mesh->GetMaterials()[0].diffuse, (KFbxVector4{1, 0, 0, 1}));
    EXPECT_EQ(mesh->GetMaterials()[0].opacity, 0.75);
    EXPECT_EQ(mesh->GetLinkCount(), 0);
    EXPECT_EQ(Named(scene, "Cube").GetAttributeType(), 4);
  }
}

TEST_F(FbxKitMesh, LinksNameTheirBonesAndShapesMoveTheirPoints) {
  KFbxScene& skinned = Import(SkinnedScene(), {7500, Form::kBinaryCompressed});
  KFbxMesh* mesh = Named(skinned, "Cube").GetMesh();
  ASSERT_EQ(mesh->GetLinkCount(), 3);
  EXPECT_STREQ(mesh->GetLink(2).GetLink()->GetName(), "Ankle");
  // Indices and weights run in parallel: point 2 follows the bone with weight 1, point 5 with 0.5.
  EXPECT_EQ(mesh->GetLink(2).GetControlPointIndices(), (std::vector<std::int64_t>{2, 5}));
  EXPECT_EQ(mesh->GetLink(2).GetControlPointWeights(), (std::vector<double>{1.0, 0.5}));
  EXPECT_EQ(mesh->GetLink(0).GetLinkMode(), 0);

  KFbxScene& shaped = Import(BlendShapeScene(), {6100, Form::kAscii});
  KFbxMesh* cube = Named(shaped, "Cube").GetMesh();
  ASSERT_EQ(cube->GetShapeCount(), 1);
  // The shape answers a full set of points: point 0 is moved to z = 3, while point 2, which the
  // shape leaves alone, equals the mesh's own.
  const std::vector<KFbxVector4> moved = cube->GetShapeControlPoints(0);
  EXPECT_EQ(moved[0], (KFbxVector4{-1, -1, 3, 1}));
  EXPECT_EQ(moved[2], cube->GetControlPoints()[2]);
  EXPECT_EQ(cube->GetShapeDeformCurve(0).Evaluate({}), 50);
}

TEST_F(FbxKitMesh, ComputedNormalsFollowTheWindingAndADegeneratePolygonAddsNothing) {
  // A counter-clockwise square, then three points on one line.
  KFbxScene& scene = Import(Flat({{{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {{5, 5}, {6, 6}, {7, 7}}}));
  KFbxMesh* mesh = Named(scene, "Flat").GetMesh();
  // The second pass works on the mesh that already has computed normals, so it also shows that
  // they are replaced and not added to.
  for (const bool clockwise : {false, true}) {
    mesh->ComputeVertexNormals(clockwise);
    const KFbxLayerElement* n = mesh->GetLayer(kFbxLayerNormals);
    // Four points of the square and three of the line, with one normal for each point.
    ASSERT_EQ(n->direct.size(), 7u);
    EXPECT_EQ(n->mappingMode, kFbxMapByControlPoint);
    EXPECT_EQ(n->direct[2], (KFbxVector4{0, 0, clockwise ? -1.0 : 1.0, 0}));
    // Edges along one line have a zero cross product. The normal must stay zero, as scaling it to
    // unit length would divide by zero.
    EXPECT_EQ(n->direct[5], (KFbxVector4{0, 0, 0, 0}));
  }
}

TEST_F(FbxKitMesh, TheConverterSplitsPolygonsIntoFansCarryingTheirCorners) {
  KFbxScene& scene = Import(Flat({{{0, 0}, {2, 0}, {3, 1}, {1, 2}, {-1, 1}}, {{5, 0}, {6, 0}, {6, 1}}}));
  KFbxNode& flat = Named(scene, "Flat");
  KFbxMesh* mesh = flat.GetMesh();
  // Read before the split, because the converter changes this very mesh and corner 4 of polygon 0
  // is gone afterwards.
  const int before = mesh->GetTextureUVIndex(0, 4);
  KFbxGeometryConverter& converter = *manager_->CreateGeometryConverter();
  ASSERT_TRUE(converter.TriangulateInPlace(flat));
  // A polygon of n corners gives n - 2 triangles: three from the pentagon and one from the
  // triangle.
  ASSERT_EQ(mesh->GetPolygonCount(), 4);
  for (int p = 0; p < 4; ++p) EXPECT_EQ(mesh->GetPolygonSize(p), 3);
  // The fan starts at corner 0: (0,1,2), (0,2,3), (0,3,4). Triangle 2 therefore ends on the old
  // corner 4, whose UV index must have come along.
  EXPECT_EQ(mesh->GetPolygonVertex(2, 0), 0);
  EXPECT_EQ(mesh->GetPolygonVertex(2, 1), 3);
  EXPECT_EQ(mesh->GetPolygonVertex(2, 2), 4);
  EXPECT_EQ(mesh->GetTextureUVIndex(2, 2), before);
  // The second polygon was a triangle already and follows the fan unchanged, beginning at its own
  // first point, 5.
  EXPECT_EQ(mesh->GetPolygonVertex(3, 0), 5);
  KFbxScene& lights = Import(SpotLightScene());
  // A light has no polygons to split, and the converter answers false for it.
  EXPECT_FALSE(converter.TriangulateInPlace(*lights.GetRootNode()->GetChild(0)));
  manager_->DestroyGeometryConverter(&converter);
}

}  // namespace
}  // namespace Atlas
