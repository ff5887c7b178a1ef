/*
 * Turns a plain scene description into the bytes of an FBX file in a chosen version and encoding,
 * then parses those bytes into a scene for tests to query. BuildTree makes a node tree through
 * Builder, WriteFile encodes that tree, and Load hands the bytes to FbxParse. The same description
 * serves 6.x and 7.x: 6.x keeps mesh, camera and light data inside the models and links objects by
 * name, while 7.x splits them into separate objects linked by id. Builder collects ids and
 * connections as it writes objects, so the order of its steps matters. The functions at the end
 * supply ready-made scenes.
 */
#include "base/fbx/tests/support/fbx_fixtures.h"

#include <map>

#include "base/fbx/fbx_read.h"
#include "base/fbx/tests/support/fbx_test_writer.h"

namespace Atlas::FbxTest {

namespace {

// Indexed by CurveSpec::axis, which must be 0, 1 or 2 wherever it is used here: the names become
// "d|X" and its like in 7.x and the innermost transform channels in 6.x.
const char* kAxes[] = {"X", "Y", "Z"};

std::string TransformProperty(const std::string& channel) {
  if (channel == "T") return "Lcl Translation";
  if (channel == "R") return "Lcl Rotation";
  if (channel == "S") return "Lcl Scaling";
  return channel;
}

// A property line: 7.x "P: name, type, label, flags, values", 6.x
// "Property: name, type, flags, values".
class Props {
 public:
  // The flag is fixed for the object's life, because it decides both the name and layout of each
  // line and the name that Done gives the whole block.
  explicit Props(bool v7) : v7_(v7) {}
  // Takes the values by value and moves them into the line. Returning the object lets calls be
  // chained, and the lines keep the order of the calls.
  Props& Add(const std::string& name, const std::string& type, std::vector<FbxProperty> values) {
    std::vector<FbxProperty> p{Text(name), Text(type)};
    if (v7_) p.push_back(Text(""));
    p.push_back(Text("A"));
    for (auto& v : values) p.push_back(std::move(v));
    node_.children.push_back(Node(v7_ ? "P" : "Property", std::move(p)));
    return *this;
  }
  Props& Vec(const std::string& name, const std::string& type, const Vec3& v) {
    return Add(name, type, {Real(v[0]), Real(v[1]), Real(v[2])});
  }
  Props& Num(const std::string& name, double v) { return Add(name, "Number", {Real(v)}); }
  Props& Enum(const std::string& name, std::int64_t v) { return Add(name, "enum", {Int(v, 'I')}); }
  Props& Time(const std::string& name, std::int64_t v) { return Add(name, "KTime", {Int(v)}); }
  // Names the block and moves it out, so this must be the last call on a Props; lines added later
  // would not reach the returned node.
  FbxNode Done() {
    node_.name = v7_ ? "Properties70" : "Properties60";
    return std::move(node_);
  }

 private:
  bool v7_;
  FbxNode node_;
};

// The four bone types share one attribute type; any other model type is its own attribute type, so
// "Camera" gives "Camera".
std::string NodeAttributeType(const std::string& modelType) {
  if (modelType == "Root" || modelType == "Limb" || modelType == "LimbNode" || modelType == "Effector")
    return "Skeleton";
  return modelType;
}

// Writes each property even when it holds its default, so the reader gets explicit values in both
// versions. The first three names must match TransformProperty, since 7.x curves attach to them by
// name.
void ModelProperties(Props& p, const ModelSpec& m) {
  p.Vec("Lcl Translation", "Lcl Translation", m.translation)
      .Vec("Lcl Rotation", "Lcl Rotation", m.rotation)
      .Vec("Lcl Scaling", "Lcl Scaling", m.scaling)
      .Vec("RotationOffset", "Vector3D", m.rotationOffset)
      .Vec("RotationPivot", "Vector3D", m.rotationPivot)
      .Vec("PreRotation", "Vector3D", m.preRotation)
      .Vec("PostRotation", "Vector3D", m.postRotation)
      .Vec("ScalingOffset", "Vector3D", m.scalingOffset)
      .Vec("ScalingPivot", "Vector3D", m.scalingPivot)
      .Vec("GeometricTranslation", "Vector3D", m.geoTranslation)
      .Vec("GeometricRotation", "Vector3D", m.geoRotation)
      .Vec("GeometricScaling", "Vector3D", m.geoScaling)
      .Enum("RotationOrder", m.rotationOrder)
      .Enum("InheritType", m.inheritType)
      .Add("RotationActive", "bool", {Int(m.rotationActive ? 1 : 0, 'I')});
}

void AttributeProperties(Props& p, const ModelSpec& m) {
  if (m.type == "Camera") {
    p.Enum("ApertureFormat", m.apertureFormat)
        .Num("FilmWidth", m.filmWidth)
        .Num("FilmHeight", m.filmHeight)
        .Num("FieldOfView", m.fieldOfView)
        .Enum("ApertureMode", 2)
        .Enum("AspectRatioMode", 2)
        .Num("AspectWidth", 640)
        .Num("AspectHeight", 480)
        .Num("PixelAspectRatio", 1)
        .Num("Roll", 0);
  } else if (m.type == "Light") {
    // The light type is written as an enum and the colour as three reals, while "Fog" is the same
    // for each light and is independent of the scene's fog switch.
    p.Enum("LightType", m.lightType).Vec("Color", "Color", m.color).Num("Intensity", m.intensity);
    p.Num("Cone angle", m.coneAngle).Num("Fog", 50);
  }
}

// Returns a nameless node used only as a carrier: its children are the layer elements that have
// data, followed by the Layer that lists them. MeshData moves those children into the real owner.
FbxNode LayerElements(const MeshSpec& mesh, bool v7, const std::map<std::string, std::size_t>& materialIndex) {
  (void)materialIndex;
  FbxNode layer = Node("Layer", {Int(0, 'I')}, {Node("Version", {Int(100, 'I')})});
  std::vector<FbxNode> out;
  if (!mesh.normals.empty()) {
    // Direct mapping by control point means one normal, three numbers, for each point in the order
    // of mesh.points.
    out.push_back(Node("LayerElementNormal", {Int(0, 'I')},
                       {Node("Version", {Int(101, 'I')}), Node("Name", {Text("")}),
                        Node("MappingInformationType", {Text("ByControlPoint")}),
                        Node("ReferenceInformationType", {Text("Direct")}), Node("Normals", {Reals(mesh.normals)})}));
  }
  if (!mesh.uv.empty()) {
    // UVs are looked up through an index, so uvIndex needs one entry per entry of polygonIndex
    // while uv itself may be shorter. The cube has 24 indexes into 4 UV pairs.
    out.push_back(Node("LayerElementUV", {Int(0, 'I')},
                       {Node("Version", {Int(101, 'I')}), Node("Name", {Text("map1")}),
                        Node("MappingInformationType", {Text("ByPolygonVertex")}),
                        Node("ReferenceInformationType", {Text("IndexToDirect")}), Node("UV", {Reals(mesh.uv)}),
                        Node("UVIndex", {Ints(mesh.uvIndex)})}));
  }
  if (!mesh.materials.empty()) {
    // One index 0 covers the whole mesh, so it uses the first material connected to its model
    // however many names mesh.materials holds.
    out.push_back(Node("LayerElementMaterial", {Int(0, 'I')},
                       {Node("Version", {Int(101, 'I')}), Node("Name", {Text("")}),
                        Node("MappingInformationType", {Text("AllSame")}),
                        Node("ReferenceInformationType", {Text("IndexToDirect")}),
                        Node("Materials", {Ints({0})})}));
  }
  // Runs before the Layer itself is appended, so the Layer refers to exactly the elements written
  // above and never to itself.
  for (const FbxNode& e : out)
    layer.children.push_back(Node("LayerElement", {}, {Node("Type", {Text(e.name)}), Node("TypedIndex", {Int(0, 'I')})}));
  (void)v7;
  out.push_back(std::move(layer));
  return Node("", {}, std::move(out));
}

// Fills a 6.x Model or a 7.x Geometry. A patch states its two basis types, whereas a NURBS surface
// states its orders and adds knot vectors at the end; dimensions, steps and points are common to
// both.
void SurfaceData(FbxNode& into, const SurfaceSpec& sf, bool patch, bool v7) {
  auto pair = [](const char* name, std::int64_t a, std::int64_t b) { return Node(name, {Int(a, 'I'), Int(b, 'I')}); };
  into.children.push_back(Node("Type", {Text(patch ? "Patch" : v7 ? "NurbsSurface" : "Nurb")}));
  if (patch) {
    into.children.push_back(Node("PatchType", {Text(sf.patchTypeU), Text(sf.patchTypeV)}));
  } else {
    into.children.push_back(pair(v7 ? "NurbsSurfaceOrder" : "NurbOrder", sf.orderU, sf.orderV));
  }
  into.children.push_back(pair("Dimensions", sf.countU, sf.countV));
  into.children.push_back(pair("Step", sf.stepU, sf.stepV));
  into.children.push_back(Node("Form", {Text("Open"), Text("Open")}));
  // The points go out as one flat array with no stride given, so the spec must supply the right
  // count: four numbers a point for the NURBS sheet in SurfaceScene, three for its patch.
  into.children.push_back(Node("Points", {Reals(sf.points)}));
  if (!patch) {
    into.children.push_back(Node("KnotVectorU", {Reals(sf.knotsU)}));
    into.children.push_back(Node("KnotVectorV", {Reals(sf.knotsV)}));
  }
}

// The receiving node is the Geometry in 7.x and the Model itself in 6.x; apart from
// GeometryVersion the content is the same.
void MeshData(FbxNode& into, const MeshSpec& mesh, bool v7, const std::map<std::string, std::size_t>& materialIndex) {
  into.children.push_back(Node("Vertices", {Reals(mesh.points)}));
  into.children.push_back(Node("PolygonVertexIndex", {Ints(mesh.polygonIndex)}));
  if (v7) into.children.push_back(Node("GeometryVersion", {Int(124, 'I')}));
  // The range-for binds to a member of the returned temporary, which keeps the whole node alive
  // for the loop, so its children can be moved out one by one.
  for (FbxNode& e : LayerElements(mesh, v7, materialIndex).children) into.children.push_back(std::move(e));
}

// The name gets its "Material::" prefix here, and Objects must build the same string when it
// connects a material, because in 6.x that name is the only link.
FbxNode MaterialNode(const MaterialSpec& m, bool v7, std::int64_t id) {
  Props p(v7);
  p.Vec("AmbientColor", "ColorRGB", m.ambient)
      .Vec("DiffuseColor", "ColorRGB", m.diffuse)
      .Vec("SpecularColor", "ColorRGB", m.specular)
      .Vec("EmissiveColor", "ColorRGB", m.emissive)
      .Num("Opacity", m.opacity)
      .Num("Shininess", m.shininess)
      .Num("ReflectionFactor", m.reflectivity);
  std::vector<FbxProperty> head;
  if (v7) head.push_back(Int(id));
  head.push_back(Text("Material::" + m.name));
  head.push_back(Text(""));
  return Node("Material", std::move(head), {Node("Version", {Int(102, 'I')}), Node("ShadingModel", {Text("phong")}), p.Done()});
}

// The sixteen numbers become a single array property in the order they are stored, with no
// transposing.
std::vector<FbxProperty> Matrix(const std::array<double, 16>& m) { return {Reals(std::vector<double>(m.begin(), m.end()))}; }

// Curve keys of 7.x: times, values and one attribute per key.
FbxNode Curve7(const CurveSpec& c, std::int64_t id) {
  std::vector<double> values(c.values.begin(), c.values.end());
  // One flag serves all keys of the curve: 'C' gives 0x2, 'U' gives 0x8, and any other letter
  // falls to 0x4, the linear case.
  const std::int64_t flag = c.interpolation == 'C' ? 0x2 : c.interpolation == 'U' ? 0x8 : 0x4;
  std::vector<std::int64_t> flags, refs;
  std::vector<double> data;
  for (std::size_t k = 0; k < c.times.size(); ++k) {
    flags.push_back(flag);
    // A count of 1 gives each key its own attribute entry, so flags and refs are as long as the
    // key times and data is four times as long.
    refs.push_back(1);
    // Slope lists may be shorter than the key list; a missing slope counts as 0.
    const double right = k < c.rightSlopes.size() ? c.rightSlopes[k] : 0.0;
    // The left slope stored with key k belongs to key k + 1, because an entry describes the
    // segment that starts at its key. Right slopes {6, 0} and next left slopes {0, 0} give 6, 0,
    // 0, 0 and then four zeros.
    const double left = k < c.nextLeftSlopes.size() ? c.nextLeftSlopes[k] : 0.0;
    data.insert(data.end(), {right, left, 0.0, 0.0});
  }
  // The default is the first key's value, or 0 for a curve without keys.
  return Node("AnimationCurve", {Int(id), Text("AnimCurve::"), Text("")},
              {Node("Default", {Real(values.empty() ? 0.0 : values[0])}), Node("KeyVer", {Int(4009, 'I')}),
               Node("KeyTime", {Ints(c.times, 'l')}), Node("KeyValueFloat", {Reals(values, 'f')}),
               Node("KeyAttrFlags", {Ints(flags)}), Node("KeyAttrDataFloat", {Reals(data, 'f')}),
               Node("KeyAttrRefCount", {Ints(refs)})});
}

// Keys of 6.x: "time, value, L" / "C, n" / "U, s, right, next left, n".
FbxNode Channel6(const std::string& name, const CurveSpec* c, double fallback) {
  // All keys share one flat list whose entries differ in length: three values for linear, four for
  // 'C' and seven for 'U'. The interpolation letter tells a reader how far to step.
  std::vector<FbxProperty> keys;
  if (c) {
    for (std::size_t k = 0; k < c->times.size(); ++k) {
      keys.push_back(Int(c->times[k]));
      keys.push_back(Real(c->values[k]));
      keys.push_back(Text(std::string(1, c->interpolation)));
      if (c->interpolation == 'C') keys.push_back(Text("n"));
      if (c->interpolation == 'U') {
        keys.push_back(Text("s"));
        keys.push_back(Real(k < c->rightSlopes.size() ? c->rightSlopes[k] : 0.0));
        keys.push_back(Real(k < c->nextLeftSlopes.size() ? c->nextLeftSlopes[k] : 0.0));
        keys.push_back(Text("n"));
      }
    }
  }
  // KeyCount counts keys, not list values: two linear keys give a count of 2 and six values. A
  // null curve still produces the channel, with the fallback as its default, a count of 0 and no
  // Key node.
  std::vector<FbxNode> children{Node("Default", {Real(fallback)}), Node("KeyVer", {Int(4005, 'I')}),
                                Node("KeyCount", {Int(c ? static_cast<std::int64_t>(c->times.size()) : 0, 'I')})};
  if (!keys.empty()) children.push_back(Node("Key", std::move(keys)));
  return Node("Channel", {Text(name)}, std::move(children));
}

// Builds one tree for one scene and version. Use an instance once, since Build moves the
// connections out, and keep the SceneSpec alive meanwhile because only a reference is held.
class Builder {
 public:
  // Every version from 7000 up takes the 7.x layout; the version number itself is used afterwards
  // only for the header.
  Builder(const SceneSpec& s, std::uint32_t version) : s_(s), version_(version), v7_(version >= 7000) {
    for (std::size_t i = 0; i < s.materials.size(); ++i) materialIndex_[s.materials[i].name] = i;
  }

  FbxNode Build() {
    FbxNode root;
    root.children.push_back(Node("FBXHeaderExtension", {},
                                 {Node("FBXHeaderVersion", {Int(1003, 'I')}),
                                  Node("FBXVersion", {Int(version_, 'I')})}));
    Props g(v7_);
    g.Enum("TimeMode", s_.timeMode).Vec("AmbientColor", "ColorRGB", s_.ambient).Num("CustomFrameRate", -1);
    root.children.push_back(Node("GlobalSettings", {}, {Node("Version", {Int(1000, 'I')}), g.Done()}));
    root.children.push_back(Node("FogOptions", {},
                                 {Node("FogEnable", {Int(s_.fog ? 1 : 0, 'I')}), Node("FogMode", {Int(s_.fogMode, 'I')}),
                                  Node("FogStart", {Real(s_.fogStart)}), Node("FogEnd", {Real(s_.fogEnd)}),
                                  Node("FogColor", {Real(s_.fogColor[0]), Real(s_.fogColor[1]), Real(s_.fogColor[2])})}));
    // Objects must run before the Connections node is made, because it is what fills connections_;
    // in the other order the links would be missing from the file.
    root.children.push_back(Objects());
    root.children.push_back(Node("Connections", {}, std::move(connections_)));
    root.children.push_back(Takes());
    return root;
  }

 private:
  // Ids rise from 1000, so none collides with 0, which stands for the scene root. In 6.x they are
  // still drawn, but Head and Connect leave them out.
  std::int64_t NewId() { return nextId_++; }

  // 7.x connects by id, 6.x by name.
  void Connect(const char* kind, std::int64_t child, const std::string& childName, std::int64_t parent,
               const std::string& parentName, const std::string& property = {}) {
    // Callers pass ids and names together and only one pair is written. That is why calls made
    // only for 7.x can give empty names.
    std::vector<FbxProperty> p{Text(kind)};
    if (v7_) {
      p.push_back(Int(child));
      p.push_back(Int(parent));
    } else {
      p.push_back(Text(childName));
      p.push_back(Text(parentName));
    }
    // The property name is the last value of an "OP" link, which ties the child to one property of
    // the parent; "OO" links leave it empty.
    if (!property.empty()) p.push_back(Text(property));
    connections_.push_back(Node(v7_ ? "C" : "Connect", std::move(p)));
  }

  // The leading values of an object node: id, name, subtype in 7.x and name, subtype in 6.x.
  // BuildTree relies on the name being value 0 in 6.x.
  std::vector<FbxProperty> Head(std::int64_t id, const std::string& name, const std::string& sub) {
    std::vector<FbxProperty> h;
    if (v7_) h.push_back(Int(id));
    h.push_back(Text(name));
    h.push_back(Text(sub));
    return h;
  }

  FbxNode Objects() {
    FbxNode objects = Node("Objects");
    // All model ids are assigned before any model is written, so a model may name a parent that
    // comes later in the list.
    for (const ModelSpec& m : s_.models) modelIds_[m.name] = NewId();
    for (const MaterialSpec& m : s_.materials) {
      const std::int64_t id = NewId();
      materialIds_[m.name] = id;
      objects.children.push_back(MaterialNode(m, v7_, id));
    }
    for (const ModelSpec& m : s_.models) {
      const std::int64_t id = modelIds_[m.name];
      const std::string name = "Model::" + m.name;
      Props p(v7_);
      ModelProperties(p, m);
      if (!v7_) AttributeProperties(p, m);
      const bool surface = m.type == "Nurbs" || m.type == "Patch";
      const std::string modelType = m.type == "Nurbs" ? (v7_ ? "NurbsSurface" : "Nurb") : m.type;
      FbxNode model = Node("Model", Head(id, name, modelType), {Node("Version", {Int(232, 'I')}), p.Done()});
      // In 6.x the mesh, surface, look-at target and shapes sit inside the Model node; the 7.x
      // branch below makes separate objects or links for them.
      if (!v7_ && m.type == "Mesh") MeshData(model, m.mesh, false, materialIndex_);
      if (!v7_ && surface) SurfaceData(model, m.surface, m.type == "Patch", false);
      if (!v7_ && !m.lookAt.empty()) model.children.push_back(Node("LookAt", {Text("Model::" + m.lookAt)}));
      if (!v7_) {
        for (const ShapeSpec& sh : s_.shapes)
          if (sh.mesh == m.name)
            model.children.push_back(Node("Shape", {Text(sh.name)},
                                          {Node("Indexes", {Ints(sh.indexes)}), Node("Vertices", {Reals(sh.offsets)})}));
      }
      objects.children.push_back(std::move(model));
      // An empty parent means the scene root, id 0 or "Model::Scene". A parent name must match a
      // model in the scene: the map lookup yields 0 for an unknown name, which in 7.x attaches the
      // model to the root.
      const std::int64_t parentId = m.parent.empty() ? 0 : modelIds_[m.parent];
      Connect("OO", id, name, parentId, m.parent.empty() ? "Model::Scene" : "Model::" + m.parent);
      if (v7_) {
        // Each 7.x model gets exactly one companion object: a Geometry for meshes and surfaces, a
        // NodeAttribute for everything else, including models that are neither camera, light nor
        // bone.
        if (m.type == "Mesh") {
          const std::int64_t gid = NewId();
          // Recorded by model name for Skins and Shapes, which attach their deformers to the
          // geometry and not to the model.
          geometryIds_[m.name] = gid;
          FbxNode geo = Node("Geometry", Head(gid, "Geometry::" + m.name, "Mesh"));
          MeshData(geo, m.mesh, true, materialIndex_);
          objects.children.push_back(std::move(geo));
          Connect("OO", gid, "", id, "");
        } else if (surface) {
          const std::int64_t gid = NewId();
          FbxNode geo = Node("Geometry", Head(gid, "Geometry::" + m.name, modelType));
          SurfaceData(geo, m.surface, m.type == "Patch", true);
          objects.children.push_back(std::move(geo));
          Connect("OO", gid, "", id, "");
        } else {
          const std::int64_t aid = NewId();
          Props ap(true);
          AttributeProperties(ap, m);
          objects.children.push_back(Node("NodeAttribute", Head(aid, "NodeAttribute::" + m.name, m.type),
                                          {Node("TypeFlags", {Text(NodeAttributeType(m.type))}), ap.Done()}));
          Connect("OO", aid, "", id, "");
        }
        if (!m.lookAt.empty()) pendingLookAt_.push_back({m.lookAt, m.name});
      }
      // Materials connect to the model, not the geometry, in both versions. Two models that name
      // one material give two connections to a single Material node.
      for (const std::string& mat : m.mesh.materials)
        Connect("OO", materialIds_[mat], "Material::" + mat, id, name);
    }
    // The target is the child and the camera's property the parent. These links follow all the
    // model links in the connection list.
    for (const auto& [target, camera] : pendingLookAt_)
      Connect("OP", modelIds_[target], "", modelIds_[camera], "", "LookAtProperty");
    // The order is fixed: Skins and Shapes need the geometry ids collected in the loop above, and
    // Stacks needs the channel ids that Shapes records.
    Skins(objects);
    Shapes(objects);
    if (v7_) Stacks(objects);
    return objects;
  }

  // The links run from bone to cluster to skin to mesh, each step connecting child to parent. The
  // names are built once and reused in both node and link, since 6.x finds the ends by name.
  void Skins(FbxNode& objects) {
    for (const SkinSpec& skin : s_.skins) {
      const std::int64_t sid = NewId();
      const std::string skinName = "Deformer::Skin " + skin.mesh;
      objects.children.push_back(Node("Deformer", Head(sid, skinName, "Skin"), {Node("Version", {Int(101, 'I')})}));
      if (v7_)
        Connect("OO", sid, skinName, geometryIds_[skin.mesh], "");
      else
        Connect("OO", sid, skinName, modelIds_[skin.mesh], "Model::" + skin.mesh);
      for (const ClusterSpec& c : skin.clusters) {
        const std::int64_t cid = NewId();
        const std::string name = "SubDeformer::Cluster " + c.bone;
        FbxNode cluster = Node("Deformer", Head(cid, name, "Cluster"),
                               {Node("Version", {Int(100, 'I')}), Node("Indexes", {Ints(c.indexes)}),
                                Node("Weights", {Reals(c.weights)}), Node("Transform", Matrix(c.transform)),
                                Node("TransformLink", Matrix(c.transformLink))});
        // The mode is optional, so a cluster with an empty mode has no Mode node at all.
        if (!c.mode.empty()) cluster.children.push_back(Node("Mode", {Text(c.mode)}));
        objects.children.push_back(std::move(cluster));
        Connect("OO", cid, name, sid, skinName);
        Connect("OO", modelIds_[c.bone], "Model::" + c.bone, cid, name);
      }
    }
  }

  void Shapes(FbxNode& objects) {
    if (!v7_) return;  // 6.x shapes live in their models
    // Each shape gets its own deformer, channel and geometry, linked geometry to channel to
    // deformer to mesh, even when several shapes deform the same mesh.
    for (const ShapeSpec& sh : s_.shapes) {
      const std::int64_t bid = NewId(), cid = NewId(), gid = NewId();
      objects.children.push_back(Node("Deformer", Head(bid, "Deformer::" + sh.mesh, "BlendShape"),
                                      {Node("Version", {Int(100, 'I')})}));
      objects.children.push_back(Node("Deformer", Head(cid, "SubDeformer::" + sh.name, "BlendShapeChannel"),
                                      {Node("Version", {Int(100, 'I')}), Node("DeformPercent", {Real(sh.percent)})}));
      objects.children.push_back(Node("Geometry", Head(gid, "Geometry::" + sh.name, "Shape"),
                                      {Node("Version", {Int(100, 'I')}), Node("Indexes", {Ints(sh.indexes)}),
                                       Node("Vertices", {Reals(sh.offsets)})}));
      Connect("OO", bid, "", geometryIds_[sh.mesh], "");
      Connect("OO", cid, "", bid, "");
      Connect("OO", gid, "", cid, "");
      // Stacks uses this map both to find the channel and to tell a shape curve from a transform
      // curve, so shape names must be unique and differ from "T", "R" and "S".
      shapeChannelIds_[sh.name] = cid;
    }
  }

  // Each take becomes a stack with a single layer; curve nodes hang on the layer, and curves hang
  // on the curve nodes.
  void Stacks(FbxNode& objects) {
    for (const TakeSpec& t : s_.takes) {
      const std::int64_t sid = NewId(), lid = NewId();
      Props p(true);
      p.Time("LocalStart", t.start).Time("LocalStop", t.stop).Time("ReferenceStart", t.start).Time("ReferenceStop", t.stop);
      objects.children.push_back(Node("AnimationStack", Head(sid, "AnimStack::" + t.name, ""), {p.Done()}));
      objects.children.push_back(Node("AnimationLayer", Head(lid, "AnimLayer::BaseLayer", "")));
      Connect("OO", lid, "", sid, "");
      std::map<std::pair<std::string, std::string>, std::int64_t> curveNodes;
      for (const CurveSpec& c : t.curves) {
        auto key = std::make_pair(c.model, c.channel);
        // Curves for the same model and channel share one curve node, so X, Y and Z of a rotation
        // meet in a single node. The node and its two links are made only when the first of them
        // appears.
        auto it = curveNodes.find(key);
        if (it == curveNodes.end()) {
          const std::int64_t nid = NewId();
          it = curveNodes.emplace(key, nid).first;
          const bool shape = shapeChannelIds_.count(c.channel) != 0;
          Props np(true);
          if (shape)
            np.Num("d|DeformPercent", 0);
          else
            np.Num("d|X", 0).Num("d|Y", 0).Num("d|Z", 0);
          objects.children.push_back(Node("AnimationCurveNode", Head(nid, "AnimCurveNode::" + c.channel, ""), {np.Done()}));
          Connect("OO", nid, "", lid, "");
          if (shape)
            Connect("OP", nid, "", shapeChannelIds_[c.channel], "", "DeformPercent");
          else
            Connect("OP", nid, "", modelIds_[c.model], "", TransformProperty(c.channel));
        }
        const std::int64_t cid = NewId();
        objects.children.push_back(Curve7(c, cid));
        const bool shape = shapeChannelIds_.count(c.channel) != 0;
        // The axis picks the curve node's component, so axis 1 connects to "d|Y". A shape curve
        // has one component and its axis is ignored here, but the 6.x path finds it only under
        // axis 0.
        Connect("OP", cid, "", it->second, "", shape ? "d|DeformPercent" : std::string("d|") + kAxes[c.axis]);
      }
    }
  }

  // In 7.x a take here holds just its name and times, as the curves are in Objects. In 6.x it also
  // holds the curves, grouped by model and limited to T, R, S and the model's shapes.
  FbxNode Takes() {
    FbxNode takes = Node("Takes", {}, {Node("Current", {Text(s_.currentTake)})});
    for (const TakeSpec& t : s_.takes) {
      FbxNode take = Node("Take", {Text(t.name)},
                          {Node("FileName", {Text(t.name + ".tak")}), Node("LocalTime", {Int(t.start), Int(t.stop)}),
                           Node("ReferenceTime", {Int(t.start), Int(t.stop)})});
      if (!v7_) {
        for (const ModelSpec& m : s_.models) {
          std::vector<const CurveSpec*> mine;
          for (const CurveSpec& c : t.curves)
            if (c.model == m.name) mine.push_back(&c);
          // A model with no curves in this take gets no node in it.
          if (mine.empty()) continue;
          // Returns the first match, so a second curve for the same channel and axis would not be
          // written; null means the axis is not animated.
          auto find = [&](const std::string& ch, int axis) -> const CurveSpec* {
            for (const CurveSpec* c : mine)
              if (c->channel == ch && c->axis == axis) return c;
            return nullptr;
          };
          FbxNode transform = Node("Channel", {Text("Transform")});
          for (const char* ch : {"T", "R", "S"}) {
            const Vec3& base = ch[0] == 'T' ? m.translation : ch[0] == 'R' ? m.rotation : m.scaling;
            FbxNode group = Node("Channel", {Text(ch)});
            // All nine transform channels are written once a model has any curve. Those without
            // one carry the model's static value as default: for a child animated only in Z
            // rotation, eight channels have a count of 0.
            for (int a = 0; a < 3; ++a) group.children.push_back(Channel6(kAxes[a], find(ch, a), base[a]));
            transform.children.push_back(std::move(group));
          }
          FbxNode model = Node("Model", {Text("Model::" + m.name)}, {Node("Version", {Real(1.1)}), std::move(transform)});
          for (const ShapeSpec& sh : s_.shapes)
            if (sh.mesh == m.name)
              if (const CurveSpec* c = find(sh.name, 0))
                model.children.push_back(Node("Channel", {Text("Deform")}, {Channel6(sh.name, c, sh.percent)}));
          take.children.push_back(std::move(model));
        }
      }
      takes.children.push_back(std::move(take));
    }
    return takes;
  }

  const SceneSpec& s_;
  std::uint32_t version_;
  bool v7_;
  std::int64_t nextId_ = 1000;
  // Keys are the bare names from the spec, without prefixes such as "Model::". Ids are filled in
  // as objects are written, so a lookup is valid only after its writer has run.
  std::map<std::string, std::int64_t> modelIds_, materialIds_, geometryIds_, shapeChannelIds_;
  std::map<std::string, std::size_t> materialIndex_;
  // Pairs of target name and camera name, in that order.
  std::vector<std::pair<std::string, std::string>> pendingLookAt_;
  std::vector<FbxNode> connections_;
};

}  // namespace

// For 6.x a second pass adds each shape's static weight to the property block of its mesh's model;
// 7.x already has it as DeformPercent on the channel.
FbxNode BuildTree(const SceneSpec& scene, std::uint32_t version) {
  FbxNode root = Builder(scene, version).Build();
  if (version < 7000) {
    // 6.x blend shape weights are model properties named after the shape.
    for (FbxNode& top : root.children)
      if (top.name == "Objects")
        for (FbxNode& model : top.children)
          for (const ShapeSpec& sh : scene.shapes)
            if (model.name == "Model" && model.Text(0) == "Model::" + sh.mesh)
              for (FbxNode& c : model.children)
                if (c.name == "Properties60")
                  c.children.push_back(Node("Property", {Text(sh.name), Text("Number"), Text("A"), Real(sh.percent)}));
  }
  return root;
}

// The list is built on the first call and shared after that, so the reference stays valid for
// loops in tests. It covers both layouts, in binary with and without compression and in ASCII.
const std::vector<FileForm>& EveryForm() {
  static const std::vector<FileForm> forms{
      {6100, Form::kBinaryRaw}, {6100, Form::kBinaryCompressed}, {7400, Form::kBinaryRaw},
      {7400, Form::kBinaryCompressed}, {7500, Form::kBinaryRaw}, {7500, Form::kBinaryCompressed},
      {6100, Form::kAscii}, {7300, Form::kAscii}};
  return forms;
}

// Gives labels such as "7300 ASCII", which tell apart failures in a loop over forms.
std::string FormName(const FileForm& f) {
  const char* kind = f.form == Form::kAscii ? " ASCII" : f.form == Form::kBinaryRaw ? " binary raw" : " binary compressed";
  return std::to_string(f.version) + kind;
}

// Compression applies only to the binary forms; ASCII text is copied into the byte vector
// unchanged.
std::vector<std::uint8_t> WriteFile(const SceneSpec& scene, const FileForm& f) {
  const FbxNode tree = BuildTree(scene, f.version);
  if (f.form != Form::kAscii) return WriteBinary(tree, f.version, f.form == Form::kBinaryCompressed);
  const std::string text = WriteAscii(tree, f.version);
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

// The scene always makes the full trip through encoded bytes and the parser, so a test sees what
// the reader makes of a file and not the spec itself.
std::unique_ptr<FbxScene> Load(const SceneSpec& scene, const FileForm& f) {
  return std::make_unique<FbxScene>(FbxParse(WriteFile(scene, f)));
}

// Times are in ticks and pair with values by index, so values needs at least as many entries as
// times: Channel6 reads one for each time. Interpolation and slopes keep their defaults and can be
// changed on the result.
CurveSpec Keys(std::string model, std::string channel, int axis, std::vector<std::int64_t> times,
               std::vector<double> values) {
  CurveSpec c;
  c.model = std::move(model);
  c.channel = std::move(channel);
  c.axis = axis;
  c.times = std::move(times);
  c.values = std::move(values);
  return c;
}

// The take ends at one second whatever the key times are, and the take added last becomes the
// current one. The name is copied into the take first because the last line moves it away.
void AddTake(SceneSpec& scene, std::string name, std::vector<CurveSpec> curves) {
  TakeSpec take;
  take.name = name;
  take.stop = kTicksPerSecond;
  take.curves = std::move(curves);
  scene.takes.push_back(std::move(take));
  scene.currentTake = std::move(name);
}

MeshSpec CubeMesh() {
  MeshSpec m;
  m.points = {-1, -1, 1, 1, -1, 1, -1, 1, 1, 1, 1, 1, -1, 1, -1, 1, 1, -1, -1, -1, -1, 1, -1, -1};
  // A negative entry closes a polygon and stands for its own value negated, minus one: 0, 1, 3, -3
  // is the quad 0, 1, 3, 2. The 24 entries make six quads.
  m.polygonIndex = {0, 1, 3, -3, 2, 3, 5, -5, 4, 5, 7, -7, 6, 7, 1, -1, 1, 7, 5, -4, 6, 0, 2, -5};
  // Every corner is (±1, ±1, ±1), with length √3, so dividing each coordinate by that gives a unit
  // normal pointing out from the centre.
  for (std::size_t i = 0; i < m.points.size(); ++i) m.normals.push_back(m.points[i] / 1.7320508075688772);
  m.uv = {0, 0, 1, 0, 1, 1, 0, 1};
  // Each quad's four corners take UVs 0 to 3 in turn, so every face shows the whole unit square.
  for (std::size_t i = 0; i < m.polygonIndex.size(); ++i) m.uvIndex.push_back(static_cast<std::int64_t>(i % 4));
  return m;
}

SceneSpec CubeScene() {
  SceneSpec s;
  ModelSpec cube;
  cube.name = "Cube";
  cube.type = "Mesh";
  cube.translation = {1, 2, 3};
  cube.mesh = CubeMesh();
  // This must equal the name of the material pushed below, as the link is looked up by name.
  cube.mesh.materials = {"Red"};
  s.models.push_back(cube);
  MaterialSpec red;
  red.name = "Red";
  red.diffuse = {1, 0, 0};
  red.opacity = 0.75;
  s.materials.push_back(red);
  return s;
}

SceneSpec TwoMeshesSharingAMaterial() {
  SceneSpec s = CubeScene();
  // Copying the whole model also copies the material name, so both cubes link to the one "Red"
  // while each has its own mesh data.
  ModelSpec second = s.models[0];
  second.name = "Cube2";
  second.translation = {5, 0, 0};
  s.models.push_back(second);
  return s;
}

SceneSpec CameraScene() {
  SceneSpec s;
  ModelSpec target;
  target.name = "Target";
  target.translation = {0, 0, -10};
  ModelSpec cam;
  cam.name = "Camera1";
  cam.type = "Camera";
  cam.translation = {0, 5, 20};
  cam.apertureFormat = 4;
  cam.fieldOfView = 30;
  cam.lookAt = "Target";
  s.models = {target, cam};
  return s;
}

SceneSpec SpotLightScene() {
  SceneSpec s;
  ModelSpec light;
  light.name = "Spot";
  light.type = "Light";
  light.lightType = 2;
  light.coneAngle = 8;
  light.color = {1, 0.5, 0.25};
  light.intensity = 80;
  light.translation = {0, 10, 0};
  s.models = {light};
  // This sets FogEnable in the scene-wide FogOptions node, not anything on the light.
  s.fog = true;
  return s;
}

SceneSpec SkinnedScene() {
  SceneSpec s = CubeScene();
  const char* bones[] = {"Hip", "Knee", "Ankle"};
  for (int i = 0; i < 3; ++i) {
    ModelSpec b;
    b.name = bones[i];
    b.type = i == 0 ? "Root" : "LimbNode";
    // Each bone hangs from the one before it and lies one unit below, so Knee rests at y = -1 and
    // Ankle at y = -2 in the scene.
    b.parent = i == 0 ? "" : bones[i - 1];
    b.translation = {0, i == 0 ? 0.0 : -1.0, 0};
    s.models.push_back(b);
  }
  SkinSpec skin;
  skin.mesh = "Cube";
  for (int i = 0; i < 3; ++i) {
    ClusterSpec c;
    c.bone = bones[i];
    // The clusters hold points {0, 3}, {1, 4} and {2, 5}. Points 0 to 2 have full weight, 3 to 5
    // only half in total, and 6 and 7 belong to no bone.
    c.indexes = {i, i + 3};
    c.weights = {1.0, 0.5};
    skin.clusters.push_back(c);
  }
  s.skins.push_back(skin);
  CurveSpec move = Keys("Hip", "T", 1, {0, kTicksPerSecond}, {0, 3});
  // With 'U' the slopes below are written too: Hip leaves its first key with slope 6 and arrives
  // at the second with slope 0.
  move.interpolation = 'U';
  move.rightSlopes = {6, 0};
  move.nextLeftSlopes = {0, 0};
  // 30 frames at 30 a second.
  AddTake(s, "Walk", {Keys("Knee", "R", 0, {0, kTicksPerSecond / 2, kTicksPerSecond}, {0, 90, 0}), move});
  return s;
}

SceneSpec BlendShapeScene() {
  SceneSpec s = CubeScene();
  ShapeSpec sh;
  sh.mesh = "Cube";
  sh.name = "Bulge";
  sh.indexes = {0, 1};
  // Three numbers per index, relative to the base points: at full weight corners 0 and 1 move by 2
  // in z. At the static 50 percent that is 1, from z = 1 to z = 2.
  sh.offsets = {0, 0, 2, 0, 0, 2};
  sh.percent = 50;
  s.shapes.push_back(sh);
  return s;
}

SceneSpec ReversedTakeScene() {
  SceneSpec s = CubeScene();
  // Built by hand because AddTake sets the stop itself. Start is two seconds and stop is one, so
  // the range runs backwards, and the take has no curves.
  TakeSpec take;
  take.name = "Backwards";
  take.start = 2 * kTicksPerSecond;
  take.stop = kTicksPerSecond;
  s.takes.push_back(take);
  s.currentTake = "Backwards";
  return s;
}

SceneSpec SurfaceScene() {
  SceneSpec s;
  ModelSpec sheet;
  sheet.name = "Sheet";
  sheet.type = "Nurbs";
  sheet.surface.orderU = sheet.surface.orderV = 2;
  sheet.surface.countU = sheet.surface.countV = 2;
  sheet.surface.stepU = sheet.surface.stepV = 3;
  // Four points of x, y, z and weight, with U running fastest: a flat sheet from (0, 0) to (2, 1).
  sheet.surface.points = {0, 0, 0, 1, 2, 0, 0, 1, 0, 1, 0, 1, 2, 1, 0, 1};
  // A NURBS direction needs as many knots as points plus order, here 2 + 2 = 4; changing the count
  // or order means changing these too.
  sheet.surface.knotsU = sheet.surface.knotsV = {0, 0, 1, 1};
  ModelSpec bump;
  bump.name = "Bump";
  bump.type = "Patch";
  bump.translation = {5, 0, 0};
  bump.surface.countU = bump.surface.countV = 4;
  bump.surface.stepU = bump.surface.stepV = 2;
  for (int v = 0; v < 4; ++v)
    for (int u = 0; u < 4; ++u) {
      // Only the four middle points of the 4 x 4 grid are raised to z = 1, while the twelve on the
      // border stay at 0.
      const bool inner = u > 0 && u < 3 && v > 0 && v < 3;
      bump.surface.points.insert(bump.surface.points.end(), {double(u), double(v), inner ? 1.0 : 0.0});
    }
  s.models = {sheet, bump};
  return s;
}

}  // namespace Atlas::FbxTest
