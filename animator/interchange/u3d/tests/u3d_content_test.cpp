// What the blocks hold, read back: compiled meshes (crease normals), the
// shading of a model node, textures as PNG, bones and weights, lights and
// views, and motions within half their quantisation step.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "animator/interchange/u3d/tests/reference_reader/u3d_reference_reader.h"
#include "animator/interchange/u3d/u3d_author.h"
#include "animator/interchange/u3d/u3d_scene.h"
#include "animator/interchange/u3d/u3d_writer.h"

namespace {

using namespace U3D;

// The checks here are EXPECT and ADD_FAILURE because gtest's ASSERT macros cannot be used in a
// function that returns a value. A failed write or a parse error therefore marks the test as
// failed, yet the test carries on with whatever was read.
u3d_reference::File ReadBack(const Scene& scene, WriteQualities q = {}) {
  std::vector<std::uint8_t> file;
  EXPECT_EQ(Write(scene, q, &file), kOk);
  const u3d_reference::File f = u3d_reference::Read(file);
  for (const std::string& e : f.errors) ADD_FAILURE() << e;
  return f;
}

// The raw pointer is taken before the move, since the unique_ptr is empty afterwards. Through it a
// test can go on editing the object that the scene now owns. A name already in the palette is
// accepted and makes a second entry, which the texture and shader test relies on.
template <class T>
T* Put(Scene& s, Palette p, const std::string& name, std::unique_ptr<T> object, std::uint32_t* id = nullptr) {
  std::uint32_t entry = 0;
  EXPECT_EQ(s.Add(p, name, &entry), kOk);
  T* raw = object.get();
  s.SetResource(p, entry, std::move(object));
  if (id) *id = entry;
  return raw;
}

// The unit cube: 8 corners, 6 quads as 12 triangles, face by face.
const float kCorners[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
// Each quad is wound so that the cross product of its first two edges points out of the cube. Quad
// 0 starts 0, 3, 2: (0,1,0) x (1,1,0) is (0,0,-1), and the quad lies in z = 0.
const std::uint32_t kQuads[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {2, 3, 7, 6}, {1, 2, 6, 5}, {0, 4, 7, 3}};

// Without crease the 8 normals are shared by position; with crease there is one slot per triangle
// corner, 12 * 3 = 36. The angle matters only with crease, and passing bones also makes room for
// weights.
std::unique_ptr<ModelResource> Cube(bool crease, float angle, const AuthorBones* bones = nullptr) {
  AuthorMeshGroup group;
  group.Initialize(1);
  AuthorMesh& m = *group.Mesh(0);
  MeshDescription d;
  d.faces = 12, d.positions = 8, d.normals = crease ? 36 : 8;
  d.weights = bones != nullptr;
  EXPECT_EQ(m.Allocate(d), kOk);
  for (std::uint32_t i = 0; i < 8; ++i) {
    m.SetPosition(i, kCorners[i]);
    // The corner's own coordinates serve as its normal, not scaled to unit length, so a test can
    // tell from the values which normal it got. Corner 6 has (1, 1, 1).
    if (!crease) m.SetNormal(i, kCorners[i]);
  }
  std::uint32_t k = 0;
  for (std::uint32_t q = 0; q < 6; ++q)
    for (const auto& tri : {std::array<int, 3>{0, 1, 2}, std::array<int, 3>{2, 3, 0}}) {
      // The quad is split along the diagonal from its first to its third corner. Quad 0 gives the
      // triangles 0, 3, 2 and 2, 1, 0.
      const std::uint32_t p[3] = {kQuads[q][tri[0]], kQuads[q][tri[1]], kQuads[q][tri[2]]};
      // In crease mode each triangle corner names its own slot, so triangle 1 uses 3, 4 and 5.
      // Compile replaces these indices, but SetFace still checks them against the 36 allocated.
      // Both arrays are filled before SetFace advances k.
      const std::uint32_t n[3] = {crease ? 3 * k : p[0], crease ? 3 * k + 1 : p[1], crease ? 3 * k + 2 : p[2]};
      // The material cycles by quad, not by triangle: quads 0 to 5 get 0, 1, 2, 0, 1, 2, which
      // makes three shadings of four triangles each.
      EXPECT_EQ(m.SetFace(k++, q % 3, p, n), kOk);
    }
  if (bones) {
    // Only positions 0 and 1 get weights; the other six keep empty lists. Each list given sums to
    // 1, as the reader rebuilds the last weight from the others.
    m.SetWeights(0, {{0, 0.25f}, {1, 0.75f}});
    m.SetWeights(1, {{1, 1.0f}});
  }
  CompileParameters parameters;
  parameters.crease = crease;
  parameters.creaseAngle = angle;
  std::unique_ptr<ModelResource> model;
  EXPECT_EQ(Compile(group, bones, parameters, &model), kOk);
  return model;
}

// Parent 0 is the palette's root entry, and the model is named by its id in the model palette. The
// returned id lets a test set more of the node, such as its style, before the scene is written.
std::uint32_t AddModelNode(Scene& s, const std::string& name, std::uint32_t model) {
  auto node = std::make_unique<Node>(NodeKind::kModel);
  node->parent = 0;
  node->resource = model;
  std::uint32_t id = 0;
  Put(s, kNodePalette, name, std::move(node), &id);
  return id;
}

TEST(U3DContent, ACubesFacesPositionsAndNormalsComeBackAsWritten) {
  Scene scene;
  std::uint32_t model = 0;
  Put(scene, kModelPalette, "Cube", Cube(false, 0), &model);
  AddModelNode(scene, "Cube_node", model);
  const u3d_reference::File f = ReadBack(scene);
  const u3d_reference::MeshRecord& m = f.meshes.at("Cube");
  ASSERT_EQ(m.faces.size(), 12u);
  // Positions are a flat list of x, y, z, so 8 corners make 24 floats, in the order they were set.
  ASSERT_EQ(m.positions.size(), 24u);
  EXPECT_EQ(m.shadingCount, 3u);
  for (int i = 0; i < 8; ++i)
    for (int a = 0; a < 3; ++a) EXPECT_EQ(m.positions[3 * i + a], kCorners[i][a]);
  // Face 1 is the second triangle of quad 0. Comparing the ordered list also fixes the winding,
  // which a comparison of the corners as a set would miss.
  EXPECT_EQ(std::vector<std::uint32_t>(m.faces[1].position, m.faces[1].position + 3),
            (std::vector<std::uint32_t>{2, 1, 0}));
  // Face 2 is the first triangle of quad 1, whose material is 1 % 3 = 1.
  EXPECT_EQ(m.faces[2].shading, 1u);
  // This is the y of normal 6, which was given as (1, 1, 1). It must come back as 1 and not 0.577,
  // so normals are not rescaled on the way.
  EXPECT_EQ(m.normals[3 * 6 + 1], 1.0f);
  // The test sets no visibility, so 3 is what a node gets when nothing is asked for.
  EXPECT_EQ(f.Node("Cube_node")->visibility, 3u);
}

// Crease mode: below 90 degrees every corner of a cube keeps its face's
// normal; above, the corners average the three faces that meet there.
TEST(U3DContent, CreaseNormalsFollowTheAngle) {
  // Neighbouring faces of a cube meet at 90 degrees, so the two angles fall on either side of that
  // limit.
  for (const float angle : {75.0f, 100.0f}) {
    Scene scene;
    std::uint32_t model = 0;
    Put(scene, kModelPalette, "Cube", Cube(true, angle), &model);
    AddModelNode(scene, "Cube_node", model);
    // The record is copied, not bound by reference, because the File returned by ReadBack is gone
    // at the end of this statement.
    const u3d_reference::MeshRecord m = ReadBack(scene).meshes.at("Cube");
    ASSERT_EQ(m.normals.size(), 36u * 3);
    // Face 0 lies in z = 0 facing -z; its corner 0 is position 0.
    const float* n = &m.normals[3 * m.faces[0].normal[0]];
    // At 75 degrees only the two triangles of the quad in z = 0 pass the test, and both face -z.
    if (angle < 90) {
      EXPECT_NEAR(n[0], 0, 1e-6);
      EXPECT_NEAR(n[1], 0, 1e-6);
      EXPECT_NEAR(n[2], -1, 1e-6);
    } else {
      // The quads facing -x, -y and -z meet at position 0, and it lies on the splitting diagonal
      // of all three. Each adds two triangles of equal area, so the sum is in equal parts: -1 /
      // sqrt(3), about -0.577, on every axis. Position 1 would not do: the +x quad has two
      // triangles there and the other two quads one each.
      const float third = -1 / std::sqrt(3.0f);
      for (int a = 0; a < 3; ++a) EXPECT_NEAR(n[a], third, 1e-6) << a;
    }
  }
}

// In the scene the links are palette ids: node to model, style to shaders, shader to material and
// texture. In the file they are names, so the checks below follow each link by the name its entry
// was given.
TEST(U3DContent, AModelNodesShadersMaterialsAndTextureLayersAreDeclaredBeforeUse) {
  Scene scene;
  std::uint32_t model = 0;
  // The pointer is kept because the style can be filled in only once the shader ids are known,
  // when the scene already owns the model.
  ModelResource* resource = Put(scene, kModelPalette, "Cube", Cube(false, 0), &model);
  auto material = std::make_unique<MaterialResource>();
  // The fourth diffuse component is the one read back as the material's opacity.
  material->diffuse[0] = 0.5f, material->diffuse[3] = 0.8f;
  material->emission[1] = 1;
  std::uint32_t materialId = 0;
  Put(scene, kMaterialPalette, "Cube_0_material", std::move(material), &materialId);
  auto texture = std::make_unique<Texture>();
  texture->width = 2, texture->height = 1;
  // Two pixels of four bytes. The first has colour 1, 2, 3 under an alpha of just 4, so
  // multiplying the colour by alpha anywhere on the way would show as a loss.
  texture->rgba = {1, 2, 3, 4, 250, 251, 252, 253};
  std::uint32_t textureId = 0;
  Put(scene, kTexturePalette, "tex.png", std::move(texture), &textureId);
  // A copy of the first texture under the same name, so only its file name, tex.png_1, tells the
  // two apart. Its id is not asked for; the layers below take it to be textureId + 1.
  Put(scene, kTexturePalette, "tex.png", std::make_unique<Texture>(*scene.As<Texture>(kTexturePalette, textureId)));
  Style style{"Cube_style", {}};
  for (int i = 0; i < 3; ++i) {
    auto shader = std::make_unique<Shader>();
    shader->material = materialId;
    // The flags go in as 0x40041, while the shader's attributes are expected back as 1.
    shader->flags = 1 | 0x40040;
    ShaderLayer layer;
    // Only the third shader uses the second texture, so following its reference by the shared name
    // alone would give the wrong one.
    layer.texture = textureId + (i == 2 ? 1 : 0);
    layer.blendFunction = 2, layer.textureMode = 4, layer.repeat = 1, layer.intensity = 0.5f;
    shader->layers.push_back(layer);
    std::uint32_t id = 0;
    Put(scene, kShaderPalette, "Cube_shader", std::move(shader), &id);
    // A shader's place in the style is the material number it serves, so the order of these three
    // must match the 0, 1, 2 that Cube gives its faces.
    style.shaders.push_back(id);
  }
  resource->styles.push_back(style);
  const std::uint32_t node = AddModelNode(scene, "Cube_node", model);
  // The style is an index into the model's own list of styles, not a palette id.
  scene.As<Node>(kNodePalette, node)->style = 0;
  const u3d_reference::File f = ReadBack(scene);
  const u3d_reference::MaterialRecord& m = f.materials.at("Cube_0_material");
  EXPECT_EQ(m.diffuse[0], 0.5f);
  EXPECT_EQ(m.opacity, 0.8f);
  EXPECT_EQ(m.emissive[1], 1.0f);
  EXPECT_EQ(m.attributes, 0x3Fu);
  ASSERT_EQ(f.shaders.size(), 3u);
  const u3d_reference::ShaderRecord& s = f.shaders.at("Cube_shader_2");
  EXPECT_EQ(s.attributes, 1u);
  EXPECT_EQ(s.material, "Cube_0_material");
  ASSERT_EQ(s.layers.size(), 1u);
  EXPECT_EQ(s.layers[0].texture, "tex.png_1");
  EXPECT_EQ(s.layers[0].blendFunction, 2);
  EXPECT_EQ(s.layers[0].mode, 4);
  EXPECT_EQ(s.layers[0].repeat, 1);
  // Equal name and equal pixels do not merge the two entries.
  ASSERT_EQ(f.textures.size(), 2u);
  EXPECT_EQ(f.textures.at("tex.png").rgba, (std::vector<std::uint8_t>{1, 2, 3, 4, 250, 251, 252, 253}));
  // The node's shading modifier lists the three shaders in material order.
  bool shading = false;
  // The flag is needed because a loop that meets no matching modifier would check nothing and
  // pass.
  for (const u3d_reference::ModifierRecord& r : f.modifiers)
    if (r.type == kShadingModifier && r.chain == "Cube_node") {
      shading = true;
      EXPECT_EQ(r.names, (std::vector<std::string>{"Cube_shader", "Cube_shader_1", "Cube_shader_2"}));
    }
  EXPECT_TRUE(shading);
}

TEST(U3DContent, BonesAndWeightsComeBackWithTheLastWeightRebuilt) {
  AuthorBones bones;
  ASSERT_EQ(bones.Initialize(2), kOk);
  // A parent is an index into the same skeleton: -1 makes the arm a root, and 0 hangs the hand on
  // the arm.
  Bone arm{"Body_Arm_bone", -1, 2.0f, {0, 0, 0}, {1, 0, 0, 0}};
  Bone hand{"Body_Hand_bone", 0, 1.0f, {0, 0, 0}, {0, 1, 0, 0}};
  ASSERT_EQ(bones.SetBone(0, arm), kOk);
  ASSERT_EQ(bones.SetBone(1, hand), kOk);
  // Two bones have the indices 0 and 1, so 2 is the first one refused.
  EXPECT_EQ(CodeOf(bones.SetBone(2, hand)), kCodeInvalidRange);
  Scene scene;
  std::uint32_t model = 0;
  Put(scene, kModelPalette, "Body", Cube(false, 0, &bones), &model);
  AddModelNode(scene, "Body_node", model);
  const u3d_reference::MeshRecord m = ReadBack(scene).meshes.at("Body");
  ASSERT_EQ(m.bones.size(), 2u);
  // The index becomes a name in the file, and a root bone's parent reads back as an empty string.
  EXPECT_EQ(m.bones[0].parent, "");
  EXPECT_EQ(m.bones[1].parent, "Body_Arm_bone");
  EXPECT_EQ(m.bones[0].length, 2.0f);
  // There is one list per position, so the six positions without weights still count.
  ASSERT_EQ(m.weights.size(), 8u);
  ASSERT_EQ(m.weights[0].size(), 2u);
  EXPECT_NEAR(m.weights[0][0].second, 0.25, 1.0 / 65536);
  // The last weight is what the others leave of 1, so the sum is held to a far tighter bound than
  // the quantised weight itself.
  EXPECT_NEAR(m.weights[0][0].second + m.weights[0][1].second, 1.0, 1e-12);
  EXPECT_EQ(m.weights[1].size(), 1u);
  EXPECT_TRUE(m.weights[2].empty()) << "a vertex no bone touches has no weights";
}

// Weights are quantised by their running sum: on a vertex of many bones
// each comes back within one step of what was given and the last, what
// the others leave of 1, is not negative.  A weight that is negative or
// not finite, or one naming a bone past the skeleton, is refused.
TEST(U3DContent, AVertexOfManyBonesKeepsEveryWeightAndNoneComesBackNegative) {
  constexpr std::uint32_t kBones = 3000;
  AuthorBones bones;
  ASSERT_EQ(bones.Initialize(kBones), kOk);
  // The bones form a chain, each the child of the one before it; bone 0 gets parent -1 and is the
  // root.
  for (std::uint32_t b = 0; b < kBones; ++b)
    ASSERT_EQ(bones.SetBone(b, Bone{"b" + std::to_string(b), std::int32_t(b) - 1}), kOk);
  AuthorMeshGroup group;
  group.Initialize(1);
  AuthorMesh& m = *group.Mesh(0);
  MeshDescription d;
  // Weights belong to positions, so the test needs no faces to carry them.
  d.positions = 2;
  d.weights = true;
  ASSERT_EQ(m.Allocate(d), kOk);
  std::vector<Influence> even, uneven;
  // One weight is 65536 / 3000, about 21.85 steps. Rounded one by one to 22 steps, the first 2999
  // would take 65978 of the 65536 and leave the last at -442 steps.
  for (std::uint32_t b = 0; b < kBones; ++b) even.push_back({b, 1.0f / kBones});
  // Each of these alone rounds up.
  for (std::uint32_t b = 0; b < 5; ++b) uneven.push_back({b, 0.6f / 65536});
  // The running sums are 0.6, 1.2, 1.8, 2.4 and 3 steps, which round to 1, 1, 2, 2 and 3, so the
  // last weight is left its 65533 steps. Rounding each alone would use 5 steps and leave the last
  // two short.
  uneven.push_back({5, 1.0f - 3.0f / 65536});
  ASSERT_EQ(m.SetWeights(0, even), kOk);
  ASSERT_EQ(m.SetWeights(1, uneven), kOk);
  // A refused call must leave the list as it was, since the weights of position 1 are compared
  // with the uneven list further down.
  for (const float bad : {-0.5f, std::nanf(""), float(INFINITY)})
    EXPECT_EQ(CodeOf(m.SetWeights(1, {{0, bad}})), kCodeInvalidRange) << bad;
  std::unique_ptr<ModelResource> model;
  ASSERT_EQ(Compile(group, &bones, {}, &model), kOk);
  Scene scene;
  std::uint32_t id = 0;
  Put(scene, kModelPalette, "Body", std::move(model), &id);
  AddModelNode(scene, "Body_node", id);
  const u3d_reference::MeshRecord r = ReadBack(scene).meshes.at("Body");
  ASSERT_EQ(r.weights.size(), 2u);
  for (std::size_t v = 0; v < 2; ++v) {
    const std::vector<Influence>& given = v == 0 ? even : uneven;
    // An influence that rounds to zero steps must still be there, or the pairs below would no
    // longer line up.
    ASSERT_EQ(r.weights[v].size(), given.size());
    double sum = 0;
    for (std::size_t k = 0; k < given.size(); ++k) {
      EXPECT_EQ(r.weights[v][k].first, given[k].bone);
      EXPECT_GE(r.weights[v][k].second, 0.0) << v << " " << k;
      EXPECT_NEAR(r.weights[v][k].second, given[k].weight, 1.0 / 65536) << v << " " << k;
      sum += r.weights[v][k].second;
    }
    EXPECT_NEAR(sum, 1.0, 1e-9);
  }

  AuthorBones two;
  ASSERT_EQ(two.Initialize(2), kOk);
  std::unique_ptr<ModelResource> refused;
  // The mesh takes bone 2 because it knows no skeleton; the number can be checked only in Compile,
  // where mesh and bones meet.
  ASSERT_EQ(m.SetWeights(1, {{2, 1.0f}}), kOk);
  EXPECT_EQ(CodeOf(Compile(group, &two, {}, &refused)), kCodeInvalidRange) << "bone 2 of 2";
  // Compile hands over its model only when it succeeds, so the pointer stays empty.
  EXPECT_EQ(refused, nullptr);
}

TEST(U3DContent, LightsAndViewsCarryTheirTypeColourAngleAndBackground) {
  Scene scene;
  auto carrier = std::make_unique<Node>(NodeKind::kGroup);
  carrier->parent = 0;
  std::uint32_t plain = 0;
  Put(scene, kNodePalette, "Lamp_node", std::move(carrier), &plain);
  auto light = std::make_unique<LightResource>();
  // Only the second colour component is set. The fourth is left alone and is expected back as 1.
  light->type = 3, light->spotAngle = 30, light->colour[1] = 0.5f;
  std::uint32_t lightId = 0;
  Put(scene, kLightPalette, "Lamp", std::move(light), &lightId);
  auto lightNode = std::make_unique<Node>(NodeKind::kLight);
  lightNode->parent = plain, lightNode->resource = lightId;
  Put(scene, kNodePalette, "Lamp_light", std::move(lightNode));
  auto view = std::make_unique<Node>(NodeKind::kView);
  view->parent = plain, view->fieldOfView = 45, view->settings = {-1.0f};
  view->backgroundOn = true;
  view->background[0] = 1;
  Put(scene, kNodePalette, "DefaultView", std::move(view));
  const u3d_reference::File f = ReadBack(scene);
  const u3d_reference::LightRecord& l = f.lights.at("Lamp");
  EXPECT_EQ(l.type, 3);
  EXPECT_EQ(l.spotAngle, 30.0f);
  EXPECT_EQ(l.colour[1], 0.5f);
  EXPECT_EQ(l.colour[3], 1.0f);
  EXPECT_EQ(f.Node("Lamp_light")->parent, "Lamp_node");
  const u3d_reference::NodeRecord* v = f.Node("DefaultView");
  // The lookup gives a pointer that is followed right below, so a null has to end the test here.
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->fieldOfView, 45.0f);
  // The view node hangs under Lamp_node, yet this entry names the root: it is not the node's
  // parent.
  EXPECT_EQ(f.views.at("DefaultView"), "sw3d_root");
  // The setting -1.0f is written as the text -1, the switched-on background as a 1, and its colour
  // as four numbers of which the test set only the first.
  const u3d_reference::Pairs expected = {{"sw3d_setting", "-1"}, {"sw3d_attribute_4000", "1"}, {"sw3d_background", "1 0 0 0"}};
  EXPECT_EQ(v->meta, expected);
}

// The rotation is a turn about the third axis as a unit quaternion, scalar part first, hence the
// half angle; angle 0 gives 1 and 0. A NaN angle or an infinite x spoils two components at once.
Key MakeKey(float t, float x, float angle, float s) {
  Key k;
  k.time = t;
  k.displacement[0] = x, k.displacement[1] = -x / 3, k.displacement[2] = 0.1f;
  k.rotation[0] = std::cos(angle / 2), k.rotation[3] = std::sin(angle / 2);
  k.scale[0] = k.scale[1] = k.scale[2] = s;
  return k;
}

// Keys between the first and the last are quantised: each within half
// the factor of the file, taken from the key before as the reader decodes
// it, so the error does not grow along the track.
TEST(U3DContent, MotionKeysComeBackWithinHalfTheirFactorAndTheEndsExactly) {
  for (const std::int32_t quality : {1000, 0}) {
    Scene scene;
    auto motion = std::make_unique<Motion>();
    const std::uint32_t track = motion->AddTrack("Cube_node");
    std::vector<Key> keys;
    // The scale grows by 0.01 a key, far less than the factor of 0.25 used at quality 0.
    // Differences taken from the exact keys would all round to zero and the scale would drift by
    // 0.39 at the end, which the tolerance would catch.
    for (int i = 0; i < 40; ++i) keys.push_back(MakeKey(i / 24.0f, 0.37f * i, 0.05f * i, 1 + 0.01f * i));
    ASSERT_EQ(motion->InsertKeys(track, keys), kOk);
    EXPECT_EQ(CodeOf(motion->InsertKeys(track + 1, keys)), kCodeInvalidRange);
    Put(scene, kMotionPalette, "Cube_motion", std::move(motion));
    WriteQualities q;
    q.quality1 = quality;
    const u3d_reference::File f = ReadBack(scene, q);
    const u3d_reference::MotionRecord& m = f.motions.at("Cube_motion");
    ASSERT_EQ(m.tracks.size(), 1u);
    const u3d_reference::TrackRecord& t = m.tracks[0];
    ASSERT_EQ(t.keys.size(), keys.size());
    // Quality 1000 gives level 10, so factors of 2^-12 for displacement and 2^-18 for rotation.
    // Quality 0 gives 2^-2 and 2^-8.
    const double level = quality / 100.0;
    EXPECT_EQ(t.displacementFactor, std::exp2(-(2 + level)));
    EXPECT_EQ(m.rotationFactor, std::exp2(-(8 + level)));
    for (std::size_t k = 0; k < keys.size(); ++k) {
      const bool end = k == 0 || k + 1 == keys.size();
      // The first and last keys get no tolerance at all. For those between, 1e-6 is added to half
      // a step for float rounding.
      const double dHalf = end ? 0 : t.displacementFactor / 2 + 1e-6, rHalf = end ? 0 : m.rotationFactor / 2 + 1e-6;
      const double tHalf = end ? 0 : m.timeFactor / 2 + 1e-6;
      SCOPED_TRACE(k);
      EXPECT_NEAR(t.keys[k].time, keys[k].time, tHalf);
      for (int a = 0; a < 3; ++a) {
        EXPECT_NEAR(t.keys[k].displacement[a], keys[k].displacement[a], dHalf);
        EXPECT_NEAR(t.keys[k].scale[a], keys[k].scale[a], dHalf);
      }
      // The rotation error, in the components of the difference.
      for (int a = 0; a < 4; ++a) EXPECT_NEAR(t.keys[k].rotation[a], keys[k].rotation[a], 2 * rHalf);
    }
  }
}

// A displacement that would need more than 31 bits at the asked factor
// coarsens that track's factor instead of wrapping.
TEST(U3DContent, AHugeStepCoarsensTheFactorAndNoKeyWraps) {
  Scene scene;
  auto motion = std::make_unique<Motion>();
  const std::uint32_t track = motion->AddTrack("far");
  // The step from 3e7 to -3e7 is 6e7 long. At a factor of 2^-12 that is about 2.5e11 steps, well
  // past 2^31, so the factor has to grow to about 0.028 or more.
  motion->InsertKeys(track, {MakeKey(0, 0, 0, 1), MakeKey(1, 3e7f, 0, 1), MakeKey(2, -3e7f, 0, 1), MakeKey(3, 0, 0, 1)});
  Put(scene, kMotionPalette, "M", std::move(motion));
  const u3d_reference::TrackRecord t = ReadBack(scene).motions.at("M").tracks.at(0);
  EXPECT_GT(t.displacementFactor, std::exp2(-12));
  // Only the two inner keys are checked, since they are the quantised ones.
  for (int k = 1; k < 3; ++k) EXPECT_NEAR(t.keys[k].displacement[0], k == 1 ? 3e7 : -3e7, t.displacementFactor);
}

// A NaN or an infinity has no place in the file: a position, normal or
// coordinate, or a key holding one, is refused and nothing of it is kept.
TEST(U3DContent, ValuesThatAreNotFiniteAreRefused) {
  const float nan = std::nanf(""), inf = INFINITY;
  AuthorMeshGroup group;
  group.Initialize(1);
  AuthorMesh& m = *group.Mesh(0);
  MeshDescription d;
  // Every index used below is within these counts, so a refusal can come only from the value.
  d.faces = 1, d.positions = 3, d.normals = 3, d.layers = 1;
  d.layerCoordinates[0] = 3;
  ASSERT_EQ(m.Allocate(d), kOk);
  for (const float bad : {nan, inf, -inf}) {
    const float xyz[3] = {0, bad, 0};
    EXPECT_TRUE(Failed(m.SetPosition(0, xyz))) << bad;
    EXPECT_TRUE(Failed(m.SetNormal(0, xyz))) << bad;
    EXPECT_TRUE(Failed(m.SetTextureCoordinate(0, 0, bad, 0))) << bad;
  }
  const float fine[3] = {1, 2, 3};
  EXPECT_EQ(m.SetPosition(0, fine), kOk);

  Motion motion;
  const std::uint32_t track = motion.AddTrack("t");
  // Each key is bad in a different field: time, displacement, rotation, scale.
  Key timeless = MakeKey(nan, 0, 0, 1), far = MakeKey(1, inf, 0, 1), turned = MakeKey(1, 0, nan, 1),
      scaled = MakeKey(1, 0, 0, -inf);
  // A good key comes before the bad one, so storing keys while still checking would leave one
  // behind.
  for (const Key& k : {timeless, far, turned, scaled}) EXPECT_TRUE(Failed(motion.InsertKeys(track, {MakeKey(0, 0, 0, 1), k})));
  EXPECT_TRUE(motion.Tracks().at(0).keys.empty()) << "no key of a refused list is kept";
  EXPECT_EQ(motion.InsertKeys(track, {MakeKey(0, 0, 0, 1)}), kOk);

  // A bone of a broken rig: its length, place or rotation.
  AuthorBones bones;
  ASSERT_EQ(bones.Initialize(1), kOk);
  Bone longBone{"b", -1, nan}, placed{"b"}, turnedBone{"b"};
  placed.displacement[1] = inf;
  turnedBone.rotation[2] = nan;
  for (const Bone& b : {longBone, placed, turnedBone}) EXPECT_EQ(CodeOf(bones.SetBone(0, b)), kCodeInvalidRange);
  EXPECT_TRUE(bones.Bones()[0].name.empty()) << "nothing of a refused bone is kept";
}

// Keys near the ends of the float range are finite, but the float
// difference of a first or last key from the one before may not be: such
// a motion is refused rather than written with an infinity.
TEST(U3DContent, KeysWhoseDifferencesLeaveTheFloatRangeAreRefused) {
  const std::vector<std::vector<Key>> cases = {
      {MakeKey(0, 3e38f, 0, 1), MakeKey(1, -3e38f, 0, 1)},                            // the last key's
      {MakeKey(0, 0, 0, 3e38f), MakeKey(1, 0, 0, -3e38f), MakeKey(2, 0, 0, 3e38f)},  // scale, both ends
  };
  for (std::size_t c = 0; c < cases.size(); ++c) {
    Scene scene;
    auto motion = std::make_unique<Motion>();
    // Each value is below the float maximum of about 3.4e38, so the keys are accepted. Only the
    // difference, 6e38 in size, overflows, and that comes up in Write.
    ASSERT_EQ(motion->InsertKeys(motion->AddTrack("far"), cases[c]), kOk);
    Put(scene, kMotionPalette, "M", std::move(motion));
    std::vector<std::uint8_t> file;
    EXPECT_EQ(CodeOf(Write(scene, {}, &file)), kCodeInvalidRange) << c;
    // The refusal must leave no partly written bytes in the output.
    EXPECT_TRUE(file.empty()) << c;
  }
}

}  // namespace
