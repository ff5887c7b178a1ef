/*
 * Turns a parsed FBX node tree into a scene of models, meshes, surfaces, materials and takes, and
 * evaluates channels and transforms at a time. The constructor runs four passes in a fixed order:
 * objects, connections, models, takes; each looks things up in the tables the earlier ones filled.
 * Files from version 7000 on and older ones differ in ids, property tables and animation, so the
 * passes branch on v7_ and bring both to the same channel paths, such as "Transform|T|X". A broken
 * rule raises FbxFormatErrorX during construction. Afterwards evaluation reads the current take's
 * curves and falls back to the objects' static properties.
 */
#include "base/fbx/fbx_scene.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "base/fbx/fbx_read.h"

namespace Atlas {

namespace {

// Stands in for the property table of the root, which has no object, so lookups there give their
// fallbacks.
const FbxProperties kNoProperties;
const char kAxes[] = "XYZ";

// "Model::Cube" (ASCII) or "Cube\0\1Model" (binary) into class and name.
std::pair<std::string, std::string> SplitName(std::string_view full) {
  // The binary separator is tried first, so a "::" inside a binary name stays part of it:
  // "a::b\0\1Model" gives class "Model" and name "a::b".
  const auto binary = full.find(std::string_view("\0\1", 2));
  if (binary != std::string_view::npos)
    return {std::string(full.substr(binary + 2)), std::string(full.substr(0, binary))};
  // Only the first "::" splits, so "Model::a::b" keeps the name "a::b".
  const auto ascii = full.find("::");
  if (ascii != std::string_view::npos) return {std::string(full.substr(0, ascii)), std::string(full.substr(ascii + 2))};
  // Text with neither separator is all name and has an empty class.
  return {std::string(), std::string(full)};
}

// Brings both spellings to one key, so that "Cube\0\1Model" and "Model::Cube" both find
// "Model::Cube" in byName_. Text without a class gives "::Cube", which matches only objects
// written without one too.
std::string FullName(std::string_view text) {
  auto [cls, name] = SplitName(text);
  return cls + "::" + name;
}

// Subclass text to attribute type. Empty text and unknown text are kept apart, because BuildModels
// turns the empty case into a null in 6.x files but leaves the unknown one as it is.
int AttributeTypeOf(std::string_view sub) {
  if (sub == "Null") return kFbxNull;
  if (sub == "Marker") return kFbxMarker;
  if (sub == "Root" || sub == "Limb" || sub == "LimbNode" || sub == "Effector" || sub == "Skeleton")
    return kFbxSkeleton;
  if (sub == "Mesh") return kFbxMesh;
  if (sub == "Nurb" || sub == "Nurbs" || sub == "NurbsSurface") return kFbxNurbs;
  if (sub == "Patch") return kFbxPatch;
  if (sub == "Camera") return kFbxCamera;
  if (sub == "CameraSwitcher") return kFbxCameraSwitcher;
  if (sub == "Light") return kFbxLight;
  if (sub == "OpticalReference") return kFbxOpticalReference;
  if (sub == "OpticalMarker") return kFbxOpticalMarker;
  if (sub.empty()) return kFbxNoAttribute;
  return kFbxUnidentified;
}

// Gives 0 for "Root" and also for text that names no skeleton at all, so the result means
// something only together with the attribute type kFbxSkeleton.
int SkeletonTypeOf(std::string_view sub) {
  if (sub == "Limb") return 1;
  if (sub == "LimbNode") return 2;
  if (sub == "Effector") return 3;
  return 0;
}

// The 7.x property a curve node animates, as a path of the 6.x channels.
std::string PathOfProperty(std::string_view p) {
  if (p == "Lcl Translation") return "Transform|T";
  if (p == "Lcl Rotation") return "Transform|R";
  if (p == "Lcl Scaling") return "Transform|S";
  if (p == "ConeAngle" || p == "OuterAngle") return "Cone angle";
  return std::string(p);
}

// Marked noreturn because callers go on to use the checked value without a branch of their own.
[[noreturn]] void Fail(const std::string& what) { throw FbxFormatErrorX(what); }

struct Connection {
  FbxObject* child;
  FbxObject* parent;
  std::string property;
};

// Reads one layer element of a mesh. A width of 0 means the layer is a plain list of integers, as
// materials are, and goes to indices; otherwise width is the count of numbers per value, 3 for a
// normal and 2 for a texture coordinate. An absent element leaves out untouched, so CheckLayer
// skips it.
void ReadLayer(const FbxNode* element, const char* values, const char* index, std::size_t width,
               FbxLayerElement& out) {
  if (!element) return;
  out.present = true;
  if (const FbxNode* n = element->Child("MappingInformationType")) out.mapping = n->Text(0);
  if (const FbxNode* n = element->Child("ReferenceInformationType")) out.reference = n->Text(0);
  if (const FbxNode* n = element->Child(values)) {
    if (width == 0)
      out.indices = n->Ints();
    else
      out.values = n->Doubles();
  }
  if (index)
    if (const FbxNode* n = element->Child(index)) out.indices = n->Ints();
  // CheckLayer divides by width to count the values; a remainder would leave a last value with
  // parts missing.
  if (width && out.values.size() % width != 0)
    Fail(std::string("the ") + values + " of a mesh hold " + std::to_string(out.values.size()) +
         " numbers, not a multiple of " + std::to_string(width));
}

// The element count a layer's mapping needs.
std::size_t Needed(const FbxLayerElement& e, const FbxMesh& mesh) {
  if (e.mapping == "ByControlPoint" || e.mapping == "ByVertice" || e.mapping == "ByVertex") return mesh.PointCount();
  if (e.mapping == "ByPolygonVertex") return mesh.corners.size();
  if (e.mapping == "ByPolygon") return mesh.PolygonCount();
  if (e.mapping == "AllSame") return 1;
  return 0;
}

// Checks a layer against its mesh, whose points, corners and polygons must be read already. The
// bound is the number of materials an index may name; 0 switches that test off.
void CheckLayer(const FbxLayerElement& e, const FbxMesh& mesh, std::size_t width, std::size_t bound,
                const char* what) {
  if (!e.present) return;
  const std::size_t needed = Needed(e, mesh);
  const std::size_t count = width ? e.values.size() / width : e.indices.size();
  const bool indexed = e.reference == "IndexToDirect" || e.reference == "Index";
  // An indexed layer needs enough indices for its mapping, while its values may be fewer because
  // they are shared. With 8 UV numbers of width 2 there are 4 values, so indices 0 to 3 are
  // accepted, and -1 as well.
  if (indexed && width) {
    if (e.indices.size() < needed)
      Fail(std::string("the mesh's ") + what + " index has " + std::to_string(e.indices.size()) + " entries; its mapping needs " +
           std::to_string(needed));
    for (const std::int64_t i : e.indices)
      if (i < -1 || (i >= 0 && static_cast<std::uint64_t>(i) >= count))
        Fail(std::string("the mesh's ") + what + " index " + std::to_string(i) + " lies outside its " +
             std::to_string(count) + " values");
  } else if (count < needed) {
    Fail(std::string("the mesh has ") + std::to_string(count) + " " + what + "; its mapping needs " +
         std::to_string(needed));
  }
  // Material indices point into the model's material list, not into values of the layer. A model
  // with no materials passes a bound of 0 and its indices stay unchecked, so a reader of them must
  // allow for an empty list.
  if (!width && bound)
    for (const std::int64_t i : e.indices)
      if (i < 0 || static_cast<std::uint64_t>(i) >= bound)
        Fail(std::string("the mesh's material index ") + std::to_string(i) + " names none of its " +
             std::to_string(bound) + " materials");
}

// Builds a curve from the parallel arrays of a 7.x curve object. Times and values run key by key,
// but the attributes are run-length coded: entry a of the flags serves as many consecutive keys as
// entry a of the counts says.
FbxCurve Curve7(const FbxNode& n) {
  FbxCurve c;
  if (const FbxNode* d = n.Child("Default")) c.defaultValue = d->Number(0);
  const std::vector<std::int64_t> times = n.Child("KeyTime") ? n.Child("KeyTime")->Ints() : std::vector<std::int64_t>{};
  const std::vector<double> values = n.Child("KeyValueFloat") ? n.Child("KeyValueFloat")->Doubles() : std::vector<double>{};
  if (times.size() != values.size())
    Fail("an animation curve has " + std::to_string(times.size()) + " key times and " + std::to_string(values.size()) +
         " values");
  const std::vector<std::int64_t> flags = n.Child("KeyAttrFlags") ? n.Child("KeyAttrFlags")->Ints() : std::vector<std::int64_t>{};
  const std::vector<double> data = n.Child("KeyAttrDataFloat") ? n.Child("KeyAttrDataFloat")->Doubles() : std::vector<double>{};
  const std::vector<std::int64_t> refs = n.Child("KeyAttrRefCount") ? n.Child("KeyAttrRefCount")->Ints() : std::vector<std::int64_t>{};
  // The key loop indexes the counts and four data numbers per flag without further tests, so the
  // sizes must agree here. The data may be missing altogether, which leaves the slopes at their
  // defaults.
  if (!flags.empty() && (refs.size() != flags.size() || (!data.empty() && data.size() != 4 * flags.size())))
    Fail("an animation curve's key attributes disagree: " + std::to_string(flags.size()) + " flags, " +
         std::to_string(refs.size()) + " counts, " + std::to_string(data.size()) + " data values");
  c.keys.reserve(times.size());
  std::size_t attr = 0;
  // Keys still to be served by the current attribute entry. With flags {8, 2} and counts {3, 1},
  // keys 0 to 2 take entry 0 and are cubic; at key 3 the count has run out, entry 1 is taken and
  // the key is constant.
  std::int64_t left = refs.empty() ? 0 : refs[0];
  for (std::size_t k = 0; k < times.size(); ++k) {
    FbxKey key;
    key.time = {times[k]};
    key.value = values[k];
    // Equal times are accepted; only a step backwards is refused.
    if (k > 0 && key.time < c.keys.back().time) Fail("the keys of an animation curve are out of time order");
    if (!flags.empty()) {
      while (left <= 0 && attr + 1 < flags.size()) left = refs[++attr];
      // Reached when the last entry is used up and keys remain, for example 5 keys against counts
      // that add up to 4.
      if (left <= 0) Fail("an animation curve's key attributes cover fewer keys than it has");
      --left;
      const std::int64_t f = flags[attr];
      // The constant bit is tested before the cubic one and wins when both are set. 0x102 gives
      // kConstantNext, 0x2 kConstant, 0x8 kCubic, and a value with neither 0x2 nor 0x8 is linear.
      key.interpolation = (f & 0x2) ? ((f & 0x100) ? FbxInterpolation::kConstantNext : FbxInterpolation::kConstant)
                          : (f & 0x8) ? FbxInterpolation::kCubic
                                      : FbxInterpolation::kLinear;
      if (!data.empty()) {
        // Entry a owns data[4a] to data[4a + 3], of which the first two are the slopes; keys
        // sharing the entry share its slopes.
        key.rightSlope = data[4 * attr];
        key.nextLeftSlope = data[4 * attr + 1];
      }
    }
    c.keys.push_back(key);
  }
  return c;
}

// 6.x keys: "time, value, L", "time, value, C, flag" or "time, value, U,
// mode[, right slope, next left slope], flag[, weights]"; the auto mode "a"
// gives no slopes, which then come from the neighbouring keys.
FbxCurve Curve6(const FbxNode& channel) {
  FbxCurve c;
  if (const FbxNode* d = channel.Child("Default")) c.defaultValue = d->Number(0);
  const FbxNode* keys = channel.Child("Key");
  if (!keys) return c;
  const std::vector<FbxProperty>& p = keys->properties;
  // Runs parallel to c.keys and marks the cubic keys that came without slopes, to be filled in
  // once the whole list is known.
  std::vector<bool> automatic;
  std::size_t i = 0;
  auto bad = [&] { Fail("a key of the channel \"" + std::string(channel.Text(0)) + "\" has an unknown form"); };
  auto text = [&] { return i < p.size() && p[i].IsText(); };
  auto number = [&] { return i < p.size() && p[i].IsNumber(); };
  while (i < p.size()) {
    // The shortest key has time, value and kind; this makes the three reads below safe from
    // running past the end.
    if (i + 3 > p.size() || !p[i].IsNumber() || !p[i + 1].IsNumber() || !p[i + 2].IsText()) bad();
    FbxKey key;
    key.time = {p[i].AsInt()};
    key.value = p[i + 1].AsDouble();
    const std::string& kind = p[i + 2].AsText();
    i += 3;
    bool slopes = false;
    if (kind == "L") {
      key.interpolation = FbxInterpolation::kLinear;
    } else if (kind == "C") {
      if (!text()) bad();
      key.interpolation = FbxInterpolation::kConstant;
      ++i;
    } else if (kind == "U") {
      // A cubic key traced: "0, 1, U, s, 0.5, 0.5, n" has its mode at 3, the two slopes at 4 and 5
      // and the flag at 6, and leaves i at 7 for the next key.
      if (!text()) bad();
      ++i;
      key.interpolation = FbxInterpolation::kCubic;
      // A number straight after the mode means explicit slopes, and then both must be there; text
      // in its place is already the flag.
      if (number()) {
        if (i + 1 >= p.size() || !p[i + 1].IsNumber()) bad();
        key.rightSlope = p[i].AsDouble();
        key.nextLeftSlope = p[i + 1].AsDouble();
        slopes = true;
        i += 2;
      }
      if (!text()) bad();
      const bool weighted = p[i].AsText() == "a";
      ++i;
      // Weights (one or two) shape the tangents; the curve keeps their slopes.
      for (int w = 0; weighted && w < 2 && number(); ++w) ++i;
    } else {
      bad();
    }
    if (!c.keys.empty() && key.time < c.keys.back().time)
      Fail("the keys of the channel \"" + std::string(channel.Text(0)) + "\" are out of time order");
    // Pushed for linear and constant keys as well, so that the two lists keep the same length.
    automatic.push_back(key.interpolation == FbxInterpolation::kCubic && !slopes);
    c.keys.push_back(key);
  }
  // Slopes of automatic keys through the neighbours (flat at the ends).
  for (std::size_t k = 0; k < c.keys.size(); ++k) {
    if (!automatic[k]) continue;
    // The neighbours' indices, clamped at both ends. At the first key a equals k and at the last b
    // equals k, which the slope below turns into 0.
    const std::size_t a = k == 0 ? 0 : k - 1;
    const std::size_t b = k + 1 < c.keys.size() ? k + 1 : k;
    // Ticks become doubles before the subtraction, so two far-apart times cannot overflow the
    // integer type. Dividing by the tick rate makes the slope a value per second.
    const double span =
        (static_cast<double>(c.keys[b].time.ticks) - static_cast<double>(c.keys[a].time.ticks)) / kFbxTicksPerSecond;
    // With neighbours of value 0 one second before and 10 one second after, the span is 2 and the
    // slope 5. Neighbours at the same time give a span of 0 and a flat slope instead of a division
    // by zero.
    const double slope = a == k || b == k || span <= 0 ? 0.0 : (c.keys[b].value - c.keys[a].value) / span;
    c.keys[k].rightSlope = slope;
    // The slope arriving at key k is stored on key k - 1, as the left slope of its next key. It is
    // written only if that key is automatic too, so slopes given in the file are kept.
    if (k > 0 && automatic[k - 1]) c.keys[k - 1].nextLeftSlope = slope;
  }
  return c;
}

}  // namespace

// ---- properties

void FbxProperties::Read(const FbxNode* table, bool v7) {
  if (!table) return;
  // Values start after name, type and flags in 6.x, and one place later in 7.x.
  const std::size_t first = v7 ? 4 : 3;
  for (const FbxNode& line : table->children) {
    if (line.name != "P" && line.name != "Property") continue;
    FbxPropertyValue v;
    v.type = line.Text(1);
    for (std::size_t i = first; i < line.properties.size(); ++i) {
      // All numbers are kept in order, but of the texts only the first that is not empty.
      if (line.properties[i].IsNumber())
        v.numbers.push_back(line.properties[i].AsDouble());
      else if (v.text.empty())
        v.text = line.properties[i].AsText();
    }
    // emplace does not replace, so of two lines with one name the first counts.
    items_.emplace(std::string(line.Text(0)), std::move(v));
  }
}

const FbxPropertyValue* FbxProperties::Find(std::string_view name) const {
  const auto it = items_.find(name);
  return it == items_.end() ? nullptr : &it->second;
}

// The fallback also answers when the property exists but has too few numbers. Vector relies on
// this per component: a property holding only 5 with the fallback (1, 1, 1) gives (5, 1, 1).
double FbxProperties::Number(std::string_view name, double fallback, std::size_t index) const {
  const FbxPropertyValue* v = Find(name);
  return v && index < v->numbers.size() ? v->numbers[index] : fallback;
}

FbxVector3 FbxProperties::Vector(std::string_view name, const FbxVector3& fallback) const {
  return {Number(name, fallback[0], 0), Number(name, fallback[1], 1), Number(name, fallback[2], 2)};
}

// Empty both for a missing property and for one without text. The view points into the stored
// value, so it must not outlive this set.
std::string_view FbxProperties::Text(std::string_view name) const {
  const FbxPropertyValue* v = Find(name);
  return v ? std::string_view(v->text) : std::string_view();
}

// ---- models

const FbxProperties& FbxModel::Properties() const { return object ? object->properties : kNoProperties; }

// In 6.x files the attribute is the Model object itself, and in 7.x it may be a Geometry; in both
// cases, and without an attribute, the model's own properties answer.
const FbxProperties& FbxModel::AttributeProperties() const {
  return attribute && attribute->kind == "NodeAttribute" ? attribute->properties : Properties();
}

// A model that does not say gets 1, which GlobalTransform treats as plain parent times local.
int FbxModel::InheritType() const { return Properties().Int("InheritType", 1); }

int FbxModel::RotationOrder() const { return Properties().Int("RotationOrder", 0); }

// ---- the scene

FbxScene::FbxScene(FbxDocument document) : document_(std::move(document)), v7_(document_.version >= 7000) {
  ReadObjects();
  ReadConnections();
  BuildModels();
  ReadTakes();
}

// Null for an unknown id; ReadConnections counts on that to drop links to objects the file lacks.
FbxObject* FbxScene::FindObject(std::int64_t id) {
  const auto it = byId_.find(id);
  return it == byId_.end() ? nullptr : it->second;
}

// Stores one record per child of "Objects" and indexes it by id, and in 6.x by full name as well.
// The root goes in first under id 0, the id by which 7.x connections reach the scene; BuildModels
// relies on it being the front element.
void FbxScene::ReadObjects() {
  FbxObject& root = objects_.emplace_back();
  root.kind = "Model";
  root.name = "Scene";
  byId_[0] = &root;
  byName_["Model::Scene"] = 0;
  const FbxNode* objects = document_.root.Child("Objects");
  if (!objects) Fail("the file has no Objects");
  std::int64_t next = 1;
  for (const FbxNode& o : objects->children) {
    // The settings are no object and need no id; ReadTakes looks them up in the tree.
    if (o.name == "GlobalSettings") continue;
    FbxObject obj;
    obj.kind = o.name;
    obj.node = &o;
    std::size_t at = 0;
    if (v7_) {
      if (o.properties.empty() || !o.properties[0].IsNumber())
        Fail("the object \"" + o.name + "\" has no id");
      obj.id = o.properties[0].AsInt();
      at = 1;
    } else {
      // 6.x objects carry no id, so they are numbered in file order from 1, leaving 0 to the root.
      obj.id = next++;
    }
    const std::string full(o.Text(at));
    obj.name = SplitName(full).second;
    obj.subclass = o.Text(at + 1);
    obj.properties.Read(o.Child(v7_ ? "Properties70" : "Properties60"), v7_);
    if (byId_.count(obj.id)) Fail("two objects have the id " + std::to_string(obj.id));
    FbxObject& stored = objects_.emplace_back(std::move(obj));
    // The table keeps the address of the stored record, as do the connections and models later on,
    // so objects_ must be a container that does not move its elements when it grows.
    byId_[stored.id] = &stored;
    // The first object of a name keeps it; a later duplicate is stored but cannot be reached by
    // name. "Model::Scene" is taken by the root from the start.
    if (!v7_) byName_.emplace(FullName(full), stored.id);
  }
}

// Links objects in both directions, child first and parent second in the file's line. Lists keep
// the file's order, which later decides the first parent, the order of children and the material
// slots.
void FbxScene::ReadConnections() {
  const FbxNode* list = document_.root.Child("Connections");
  if (!list) return;
  for (const FbxNode& c : list->children) {
    if (c.name != "C" && c.name != "Connect") continue;
    const std::string_view kind = c.Text(0);
    FbxObject* child = nullptr;
    FbxObject* parent = nullptr;
    if (v7_) {
      child = FindObject(c.Int(1, -1));
      parent = FindObject(c.Int(2, -1));
    } else {
      const auto a = byName_.find(FullName(c.Text(1)));
      const auto b = byName_.find(FullName(c.Text(2)));
      if (a != byName_.end()) child = FindObject(a->second);
      if (b != byName_.end()) parent = FindObject(b->second);
    }
    if (!child || !parent) continue;  // a connection to an object the file lacks names nothing
    // A self-link would put an object among its own sources and, for a model, make it its own
    // parent.
    if (child == parent) Fail("the object \"" + child->name + "\" is connected to itself");
    // "OP" attaches the child to a named property of the parent and needs that name; other kinds
    // are recorded as plain object links.
    if (kind == "OP") {
      parent->propertySources.push_back({child, std::string(c.Text(3))});
    } else {
      parent->sources.push_back(child);
    }
    child->destinations.push_back(parent);
  }
}

// Creates all models before linking them, so that parents, look-at targets and bones may come
// later in the file than the models that use them. Then it settles parents, refuses cycles, fills
// in the children and reads attributes, materials and geometry.
void FbxScene::BuildModels() {
  // One model per Model object, the root first.
  for (FbxObject& o : objects_) {
    if (o.kind != "Model") continue;
    auto m = std::make_unique<FbxModel>();
    m->name = o.name;
    m->object = &o;
    // The models point back at this scene, so it must stay at its address once built.
    m->scene = this;
    modelOf_[&o] = m.get();
    models_.push_back(std::move(m));
  }
  FbxModel* root = models_.front().get();
  // A null object marks the root from here on: transforms stop there and Properties gives the
  // empty set.
  root->object = nullptr;
  modelOf_[&objects_.front()] = root;
  // Parents: a model's first destination that is a model.
  for (std::size_t i = 1; i < models_.size(); ++i) {
    FbxModel& m = *models_[i];
    for (FbxObject* d : m.object->destinations)
      if (d->kind == "Model") {
        m.parent = modelOf_[d];
        break;
      }
  }
  // A chain of parents that comes back to its start would be walked forever,
  // and one far deeper than any rig would exhaust the stack of every walk
  // that follows it.
  for (std::size_t i = 1; i < models_.size(); ++i) {
    std::size_t steps = 0;
    // The walk may enter a loop that does not contain its starting model and so never meet it
    // again; the step count ends that case.
    for (const FbxModel* p = models_[i]->parent; p && p != root; p = p->parent) {
      if (p == models_[i].get() || steps > models_.size())
        Fail("the model \"" + models_[i]->name + "\" is its own ancestor: the connections form a cycle");
      if (++steps > kFbxMaxModelDepth)
        Fail("the model \"" + models_[i]->name + "\" lies deeper than " + std::to_string(kFbxMaxModelDepth) +
             " parents");
    }
  }
  // Children in the order their connections come in the file.
  for (auto& up : models_) {
    FbxModel& m = *up;
    // The root's object pointer is null by now, so its links come from the front record.
    const FbxObject* self = m.object ? m.object : &objects_.front();
    for (FbxObject* s : self->sources) {
      auto it = modelOf_.find(s);
      // A model linked under two parents becomes a child of its first one only, which keeps the
      // tree free of shared nodes. The search drops repeats when the same link is written twice.
      if (it != modelOf_.end() && it->second->parent == &m &&
          std::find(m.children.begin(), m.children.end(), it->second) == m.children.end())
        m.children.push_back(it->second);
    }
  }
  // Models without a model parent are hung under the root, after those linked to it, so Models
  // reaches them as well.
  for (std::size_t i = 1; i < models_.size(); ++i)
    if (!models_[i]->parent) {
      models_[i]->parent = root;
      root->children.push_back(models_[i].get());
    }
  for (std::size_t i = 1; i < models_.size(); ++i) {
    FbxModel& m = *models_[i];
    if (v7_) {
      // In 7.x the attribute is a separate object, and the first one linked is taken. In 6.x the
      // model's own record holds the attribute's data.
      for (FbxObject* s : m.object->sources)
        if (s->kind == "NodeAttribute" || s->kind == "Geometry") {
          m.attribute = s;
          break;
        }
    } else {
      m.attribute = m.object;
    }
    // A 7.x model without an attribute is judged by its own subclass.
    const std::string& sub = m.attribute ? m.attribute->subclass : m.object->subclass;
    m.attributeType = AttributeTypeOf(sub);
    if (m.attributeType == kFbxNoAttribute && !v7_) m.attributeType = kFbxNull;
    // A mesh model without its geometry has nothing to be a mesh of.
    if ((m.attributeType == kFbxMesh || m.attributeType == kFbxNurbs || m.attributeType == kFbxPatch) && !m.attribute)
      m.attributeType = kFbxNoAttribute;
    m.skeletonType = SkeletonTypeOf(m.attribute && m.attribute->kind == "NodeAttribute" ? m.attribute->subclass
                                                                                           : m.object->subclass);
    for (FbxObject* s : m.object->sources)
      if (s->kind == "Material") {
        // One material object linked to several models is read once and shared by pointer, so
        // materials_ must not move its elements as it grows.
        auto it = materialOf_.find(s);
        if (it == materialOf_.end()) {
          FbxMaterial& mat = materials_.emplace_back();
          mat.name = s->name;
          const FbxProperties& p = s->properties;
          mat.ambient = p.Vector("AmbientColor", {0, 0, 0});
          mat.diffuse = p.Vector("DiffuseColor", {0.8, 0.8, 0.8});
          mat.specular = p.Vector("SpecularColor", {0, 0, 0});
          mat.emissive = p.Vector("EmissiveColor", {0, 0, 0});
          mat.opacity = p.Number("Opacity", 1);
          mat.shininess = p.Number("Shininess", 0);
          mat.reflectivity = p.Number("ReflectionFactor", 0);
          it = materialOf_.emplace(s, &mat).first;
        }
        // The position in this list is the number that a mesh's material layer uses. The list must
        // be complete before ReadMesh below checks those numbers against its size.
        m.materials.push_back(it->second);
      }
    for (const auto& [s, property] : m.object->propertySources)
      if (property == "LookAtProperty" && modelOf_.count(s)) m.target = modelOf_[s];
    // 6.x files name the look-at target in a child node of the model. A name that is unknown, or
    // belongs to something other than a model, leaves the target as it was.
    if (!v7_)
      if (const FbxNode* look = m.object->node->Child("LookAt")) {
        const auto it = byName_.find(FullName(look->Text(0)));
        if (it != byName_.end()) {
          auto target = modelOf_.find(FindObject(it->second));
          if (target != modelOf_.end()) m.target = target->second;
        }
      }
    if (m.attributeType == kFbxMesh) ReadMesh(m);
    if (m.attributeType == kFbxNurbs || m.attributeType == kFbxPatch) ReadSurface(m);
  }
}

namespace {

// Unknown or empty text counts as a Bezier patch.
int PatchTypeOf(std::string_view t) {
  if (t == "BezierQuadric") return FbxSurface::kBezierQuadric;
  if (t == "Cardinal") return FbxSurface::kCardinal;
  if (t == "BSpline") return FbxSurface::kBSpline;
  if (t == "Linear") return FbxSurface::kLinear;
  return FbxSurface::kBezier;
}

// Larger surfaces than this are no surface a file can mean: the program's
// tessellation would not hold them either.
constexpr std::int64_t kFbxMaxSurfaceCount = 4096;
constexpr std::int64_t kFbxMaxSurfaceOrder = 32;
constexpr std::int64_t kFbxMaxSurfaceStep = 64;

}  // namespace

// Reads a NURBS surface or patch and hands it to the model only after its checks have passed.
// Points end up as four numbers each, x, y, z and weight.
void FbxScene::ReadSurface(FbxModel& model) {
  const FbxNode& node = *model.attribute->node;
  auto surface = std::make_unique<FbxSurface>();
  surface->patch = model.attributeType == kFbxPatch;
  const std::string what = std::string(surface->patch ? "the patch \"" : "the NURBS surface \"") + model.name + "\"";
  // Reads the U and V value of one setting and holds both to a range. A fallback below the low
  // bound makes the setting mandatory: "Dimensions" falls back to 0 with a low bound of 1, so a
  // file without it is refused, while a missing "Step" becomes 4.
  auto pair = [&](const char* name, std::int64_t fallback, std::int64_t low, std::int64_t high, int& a, int& b) {
    const FbxNode* n = node.Child(name);
    const std::int64_t values[2] = {n ? n->Int(0, fallback) : fallback, n ? n->Int(1, fallback) : fallback};
    for (const std::int64_t v : values)
      if (v < low || v > high)
        Fail(what + " has the " + name + " " + std::to_string(v) + ", outside " + std::to_string(low) + " to " +
             std::to_string(high));
    a = static_cast<int>(values[0]);
    b = static_cast<int>(values[1]);
  };
  pair("Dimensions", 0, 1, kFbxMaxSurfaceCount, surface->countU, surface->countV);
  pair("Step", 4, 1, kFbxMaxSurfaceStep, surface->stepU, surface->stepV);
  // The limits keep this at 4096 x 4096, or 16,777,216, so the products with 3 and 4 below cannot
  // overflow.
  const std::size_t count = static_cast<std::size_t>(surface->countU) * static_cast<std::size_t>(surface->countV);
  std::vector<double> points;
  if (const FbxNode* p = node.Child("Points")) points = p->Doubles();
  // Patches may give x, y, z alone; NURBS always carry their weights.
  if (surface->patch && points.size() == 3 * count) {
    for (std::size_t i = 0; i < count; ++i) {
      surface->points.insert(surface->points.end(), points.begin() + 3 * i, points.begin() + 3 * i + 3);
      surface->points.push_back(1.0);
    }
  } else if (points.size() == 4 * count) {
    surface->points = std::move(points);
  } else {
    Fail(what + " has " + std::to_string(points.size()) + " point numbers for " + std::to_string(count) +
         " control points");
  }
  for (const double v : surface->points)
    if (!std::isfinite(v)) Fail(what + " has a control point that is no finite number");
  if (surface->patch) {
    if (const FbxNode* t = node.Child("PatchType")) {
      surface->patchTypeU = PatchTypeOf(t->Text(0));
      surface->patchTypeV = PatchTypeOf(t->Text(1));
    }
  } else {
    const FbxNode* order = node.Child("NurbsSurfaceOrder");
    pair(order ? "NurbsSurfaceOrder" : "NurbOrder", 0, 2, kFbxMaxSurfaceOrder, surface->orderU, surface->orderV);
    // A direction with n points and a given order needs n + order knots that never decrease;
    // repeats are allowed. For n = 4 and order 4 that is 8 knots, and the usable domain runs from
    // knot 3 to knot 4, so {0,0,0,0,1,1,1,1} spans 0 to 1.
    auto knots = [&](const char* name, int order, int n, std::vector<double>& out) {
      if (const FbxNode* k = node.Child(name)) out = k->Doubles();
      // Tested before the domain check, which reads knots order - 1 and n and makes sense only
      // when n is at least the order.
      if (n < order) Fail(what + " has " + std::to_string(n) + " control points across for the order " + std::to_string(order));
      if (out.size() != static_cast<std::size_t>(n + order))
        Fail(what + " has " + std::to_string(out.size()) + " numbers in " + name + " for " +
             std::to_string(n + order));
      for (std::size_t i = 0; i < out.size(); ++i)
        if (!std::isfinite(out[i]) || (i > 0 && out[i] < out[i - 1])) Fail(what + "'s " + name + " decreases");
      // A domain of no length has nothing to tessellate.
      if (!(out[static_cast<std::size_t>(n)] > out[static_cast<std::size_t>(order - 1)]))
        Fail(what + "'s " + name + " spans nothing");
    };
    knots("KnotVectorU", surface->orderU, surface->countU, surface->knotsU);
    knots("KnotVectorV", surface->orderV, surface->countV, surface->knotsV);
  }
  model.surface = std::move(surface);
}

// Reads points, polygons and layers of a mesh, then its deformers. Corners hold one point index
// per polygon corner, and polygonStarts where each polygon begins, plus a final entry for the end.
void FbxScene::ReadMesh(FbxModel& model) {
  const FbxNode& node = *model.attribute->node;
  auto mesh = std::make_unique<FbxMesh>();
  if (const FbxNode* v = node.Child("Vertices")) mesh->points = v->Doubles();
  if (mesh->points.size() % 3 != 0)
    Fail("the mesh \"" + model.name + "\" has " + std::to_string(mesh->points.size()) +
         " vertex numbers, not a multiple of 3");
  const std::uint64_t points = mesh->PointCount();
  if (const FbxNode* p = node.Child("PolygonVertexIndex")) {
    const std::vector<std::int64_t> index = p->Ints();
    mesh->corners.reserve(index.size());
    // The leading 0 makes polygon p run from start p up to start p + 1. The list 0, 1, 2, -4
    // becomes the corners 0, 1, 2, 3 and the starts 0, 4.
    mesh->polygonStarts.push_back(0);
    for (const std::int64_t i : index) {
      // A negative index ends its polygon and is the point's index bit-inverted.
      const std::int64_t point = i < 0 ? ~i : i;
      if (static_cast<std::uint64_t>(point) >= points)
        Fail("a polygon of the mesh \"" + model.name + "\" names the point " + std::to_string(point) + " of " +
             std::to_string(points));
      mesh->corners.push_back(point);
      if (i < 0) mesh->polygonStarts.push_back(mesh->corners.size());
    }
    // Corners after the last end marker would belong to no polygon. An empty list passes, as both
    // sides are 0.
    if (mesh->polygonStarts.back() != mesh->corners.size())
      Fail("the last polygon of the mesh \"" + model.name + "\" has no end marker");
  }
  // The layers come after the polygons, because their checks need the corner and polygon counts.
  ReadLayer(node.Child("LayerElementNormal"), "Normals", "NormalsIndex", 3, mesh->normals);
  ReadLayer(node.Child("LayerElementUV"), "UV", "UVIndex", 2, mesh->uv);
  ReadLayer(node.Child("LayerElementMaterial"), "Materials", nullptr, 0, mesh->materials);
  CheckLayer(mesh->normals, *mesh, 3, 0, "normals");
  CheckLayer(mesh->uv, *mesh, 2, 0, "texture coordinates");
  CheckLayer(mesh->materials, *mesh, 0, model.materials.size(), "materials");
  // Attached before the deformers are read, since ReadDeformers adds to model.mesh.
  model.mesh = std::move(mesh);
  ReadDeformers(model, *model.attribute);
}

// Follows the links from the geometry to its skins and blend shapes and adds clusters and shapes
// to the mesh. It needs the points read, for the index checks, and modelOf_ filled, to find the
// bones.
void FbxScene::ReadDeformers(FbxModel& model, FbxObject& geometry) {
  FbxMesh& mesh = *model.mesh;
  const std::uint64_t points = mesh.PointCount();
  auto checkIndexes = [&](const std::vector<std::int64_t>& indexes, const std::string& what) {
    for (const std::int64_t i : indexes)
      if (i < 0 || static_cast<std::uint64_t>(i) >= points)
        Fail(what + " names the point " + std::to_string(i) + " of the " + std::to_string(points) + " of \"" +
             model.name + "\"");
  };
  // Shapes are sparse: they list the points they move and three offset numbers for each, so the
  // indexes {2, 5} need 6 numbers. Both file versions come through here, with the name and
  // percentage supplied by the caller.
  auto readShape = [&](const FbxNode& n, std::string name, double percent) {
    FbxShape shape;
    shape.name = std::move(name);
    shape.percent = percent;
    if (const FbxNode* i = n.Child("Indexes")) shape.indexes = i->Ints();
    if (const FbxNode* v = n.Child("Vertices")) shape.offsets = v->Doubles();
    if (shape.offsets.size() != 3 * shape.indexes.size())
      Fail("the shape \"" + shape.name + "\" has " + std::to_string(shape.indexes.size()) + " indexes and " +
           std::to_string(shape.offsets.size()) + " offset numbers");
    checkIndexes(shape.indexes, "the shape \"" + shape.name + "\"");
    mesh.shapes.push_back(std::move(shape));
  };
  for (FbxObject* d : geometry.sources) {
    if (d->kind != "Deformer") continue;
    if (d->subclass == "Skin") {
      for (FbxObject* c : d->sources) {
        if (c->kind != "Deformer" || c->subclass != "Cluster") continue;
        FbxCluster cluster;
        // The first linked object that is a model is the bone.
        for (FbxObject* b : c->sources)
          if (modelOf_.count(b)) {
            cluster.bone = modelOf_[b];
            break;
          }
        const FbxNode& n = *c->node;
        if (const FbxNode* i = n.Child("Indexes")) cluster.indexes = i->Ints();
        if (const FbxNode* w = n.Child("Weights")) cluster.weights = w->Doubles();
        if (cluster.weights.size() != cluster.indexes.size())
          Fail("the cluster \"" + c->name + "\" has " + std::to_string(cluster.indexes.size()) + " indexes and " +
               std::to_string(cluster.weights.size()) + " weights");
        checkIndexes(cluster.indexes, "the cluster \"" + c->name + "\"");
        // Each matrix is optional, but one that is given must have 16 numbers, because FromColumns
        // gets a bare pointer and cannot check the length.
        for (const char* which : {"Transform", "TransformLink"})
          if (const FbxNode* t = n.Child(which)) {
            const std::vector<double> v = t->Doubles();
            if (v.size() != 16) Fail("the cluster \"" + c->name + "\" has a " + which + " of " + std::to_string(v.size()) + " numbers");
            (std::string_view(which) == "TransformLink" ? cluster.transformLink : cluster.transform) = FbxMatrix::FromColumns(v.data());
          }
        if (const FbxNode* mode = n.Child("Mode")) {
          const std::string_view t = mode->Text(0);
          // Text other than these two gives mode 0.
          cluster.mode = t == "Additive" ? 1 : t == "Total1" ? 2 : 0;
        }
        mesh.clusters.push_back(std::move(cluster));
      }
    } else if (d->subclass == "BlendShape") {
      for (FbxObject* channel : d->sources) {
        if (channel->subclass != "BlendShapeChannel") continue;
        const FbxNode* percent = channel->node->Child("DeformPercent");
        // The channel's property comes first, then its child node, then 0.
        const double weight = channel->properties.Number("DeformPercent", percent ? percent->Number(0) : 0.0);
        // Shapes take the channel's name rather than their own, so that the "Deform|" path built
        // in ReadStacks7 finds them.
        for (FbxObject* s : channel->sources)
          if (s->kind == "Geometry" && s->subclass == "Shape") readShape(*s->node, channel->name, weight);
      }
    }
  }
  // 6.x files keep shapes as child nodes of the mesh, and the percentage in a property that has
  // the shape's name.
  if (!v7_)
    for (const FbxNode& n : geometry.node->children)
      if (n.name == "Shape") {
        const std::string name(n.Text(0));
        readShape(n, name, geometry.properties.Number(name, 0));
      }
}

// ---- takes

void FbxScene::ReadTakes() {
  // The settings stand at the top level or, failing that, among the objects.
  const FbxNode* settings = document_.root.Child("GlobalSettings");
  if (!settings)
    if (const FbxNode* objects = document_.root.Child("Objects")) settings = objects->Child("GlobalSettings");
  if (settings) {
    FbxProperties p;
    p.Read(settings->Child(v7_ ? "Properties70" : "Properties60"), v7_);
    timeMode_ = p.Int("TimeMode", kFbxTimeDefault);
    customRate_ = p.Number("CustomFrameRate", 30);
    ambient_ = p.Vector("AmbientColor", {0, 0, 0});
  }
  const FbxNode* fog = document_.root.Child("FogOptions");
  if (!fog)
    if (const FbxNode* v5 = document_.root.Child("Version5")) fog = v5->Child("FogOptions");
  if (fog) {
    if (const FbxNode* n = fog->Child("FogEnable")) fog_.enabled = n->Number(0) != 0;
    if (const FbxNode* n = fog->Child("FogMode")) fog_.mode = static_cast<int>(n->Int(0));
    if (const FbxNode* n = fog->Child("FogStart")) fog_.start = n->Number(0);
    if (const FbxNode* n = fog->Child("FogEnd")) fog_.end = n->Number(0);
    if (const FbxNode* n = fog->Child("FogColor")) fog_.color = {n->Number(0, 1), n->Number(1, 1), n->Number(2, 1)};
  }
  const FbxNode* takes = document_.root.Child("Takes");
  // In 7.x files the curves come from the stack objects, and a "Takes" node adds only the current
  // take's name and missing spans.
  if (v7_)
    ReadStacks7();
  else if (takes)
    ReadTakes6(*takes);
  if (takes) {
    if (const FbxNode* current = takes->Child("Current")) currentTake_ = current->Text(0);
    // A stack without its own span takes the one of its take.
    for (FbxTake& t : takes_)
      for (const FbxNode& n : takes->children)
        if (n.name == "Take" && n.Text(0) == t.name && t.localStart.ticks == 0 && t.localStop.ticks == 0)
          if (const FbxNode* span = n.Child("LocalTime")) t.localStart = {span->Int(0)}, t.localStop = {span->Int(1)};
  }
  // Afterwards the current name belongs to a stored take or, in a file without takes, is empty; a
  // "Current" entry naming an unknown take gives way to the first one.
  if (!TakeInfo(currentTake_)) currentTake_ = takes_.empty() ? std::string() : takes_.front().name;
}

// Each take lists models by name, and under each a tree of channels. Entries for names that are
// not models of this scene are passed over.
void FbxScene::ReadTakes6(const FbxNode& takes) {
  for (const FbxNode& n : takes.children) {
    if (n.name != "Take") continue;
    FbxTake& take = takes_.emplace_back();
    take.name = n.Text(0);
    if (const FbxNode* span = n.Child("LocalTime")) take.localStart = {span->Int(0)}, take.localStop = {span->Int(1)};
    for (const FbxNode& m : n.children) {
      if (m.name != "Model") continue;
      const auto id = byName_.find(FullName(m.Text(0)));
      if (id == byName_.end()) continue;
      const auto model = modelOf_.find(FindObject(id->second));
      if (model == modelOf_.end()) continue;
      // Channels nest: Transform > T > X gives "Transform|T|X".
      auto walk = [&](auto& self, const FbxNode& channel, const std::string& prefix, int depth) -> void {
        // Bounds the recursion on a file's nested channels; depths 0 to 8 are accepted.
        if (depth > 8) Fail("the channels of a take nest too deep");
        const std::string path = prefix.empty() ? std::string(channel.Text(0)) : prefix + "|" + std::string(channel.Text(0));
        bool nested = false;
        for (const FbxNode& c : channel.children)
          if (c.name == "Channel") {
            nested = true;
            self(self, c, path, depth + 1);
          }
        // Only a channel without nested channels holds keys. A repeated path within a take
        // replaces the earlier curve.
        if (!nested) take.curves[{model->second, path}] = Curve6(channel);
      };
      for (const FbxNode& c : m.children)
        if (c.name == "Channel") walk(walk, c, "", 0);
    }
  }
}

// Works in two passes. The first finds which model and path each curve node drives, from the
// property links of models, attributes and blend shape channels; the second goes from stack to
// layer to curve node to curve and files the curves under that model and path.
void FbxScene::ReadStacks7() {
  // The model and path each curve node animates.
  std::map<const FbxObject*, std::pair<const FbxModel*, std::string>> animated;
  for (FbxObject& o : objects_) {
    for (const auto& [node, property] : o.propertySources) {
      if (node->kind != "AnimationCurveNode") continue;
      const FbxModel* model = nullptr;
      std::string path = PathOfProperty(property);
      if (o.kind == "Model") {
        model = modelOf_[&o];
      } else if (o.kind == "NodeAttribute") {
        for (FbxObject* d : o.destinations)
          if (modelOf_.count(d)) model = modelOf_[d];
      } else if (o.subclass == "BlendShapeChannel") {
        // channel > blend shape > geometry > model
        for (FbxObject* blend : o.destinations)
          for (FbxObject* geometry : blend->destinations)
            for (FbxObject* d : geometry->destinations)
              if (!model && modelOf_.count(d)) model = modelOf_[d];
        // Matches the path StaticValue understands, where the rest after "Deform|" is the name of
        // a shape.
        path = "Deform|" + o.name;
      }
      if (model) animated[node] = {model, path};
    }
  }
  // A layer serves its first stack, a curve node its first layer: a file that
  // connects them over and over gets its curves read once.
  std::set<const FbxObject*> seen;
  for (FbxObject& stack : objects_) {
    if (stack.kind != "AnimationStack") continue;
    FbxTake& take = takes_.emplace_back();
    take.name = stack.name;
    take.localStart = {stack.properties.Ticks("LocalStart")};
    take.localStop = {stack.properties.Ticks("LocalStop")};
    for (FbxObject* layer : stack.sources) {
      if (layer->kind != "AnimationLayer" || !seen.insert(layer).second) continue;
      for (FbxObject* node : layer->sources) {
        const auto it = animated.find(node);
        if (it == animated.end() || !seen.insert(node).second) continue;
        for (const auto& [curve, channel] : node->propertySources) {
          if (curve->kind != "AnimationCurve") continue;
          // "d|X" of a vector, "d|Intensity" of a scalar.
          const std::string_view component = std::string_view(channel).substr(channel.rfind('|') + 1);
          std::string path = it->second.second;
          if (component.size() == 1 && std::string_view("XYZ").find(component) != std::string_view::npos)
            path += "|" + std::string(component);
          FbxCurve c = Curve7(*curve->node);
          // Without keys the curve node's own value for this channel is the better default, and
          // the curve's default remains if the node has none.
          if (c.keys.empty()) c.defaultValue = node->properties.Number(channel, c.defaultValue);
          take.curves[{it->second.first, path}] = std::move(c);
        }
      }
    }
  }
}

std::vector<std::string> FbxScene::TakeNames() const {
  std::vector<std::string> out;
  for (const FbxTake& t : takes_) out.push_back(t.name);
  return out;
}

const FbxTake* FbxScene::TakeInfo(std::string_view name) const {
  for (const FbxTake& t : takes_)
    if (t.name == name) return &t;
  return nullptr;
}

// An unknown name returns false and leaves the current take as it was.
bool FbxScene::SetCurrentTake(std::string_view name) {
  if (!TakeInfo(name)) return false;
  currentTake_ = std::string(name);
  return true;
}

// Lists the tree depth first, the root at the front and parents before their children. The
// recursion is bounded by the depth limit that BuildModels enforces.
std::vector<const FbxModel*> FbxScene::Models() const {
  std::vector<const FbxModel*> out;
  auto walk = [&](auto& self, const FbxModel& m) -> void {
    out.push_back(&m);
    for (const FbxModel* c : m.children) self(self, *c);
  };
  walk(walk, Root());
  return out;
}

const FbxModel* FbxScene::FindModel(std::string_view name) const {
  // Starts at 1 to leave out the root. Of several models with one name, the first in file order is
  // returned.
  for (std::size_t i = 1; i < models_.size(); ++i)
    if (models_[i]->name == name) return models_[i].get();
  return nullptr;
}

// ---- evaluation

const FbxCurve* FbxScene::Curve(const FbxModel& model, std::string_view path) const {
  // Looks only in the current take, so SetCurrentTake changes the result of later evaluations.
  // Null means that the take does not animate this path.
  const FbxTake* take = TakeInfo(currentTake_);
  if (!take) return nullptr;
  const auto it = take->curves.find(std::make_pair(&model, std::string(path)));
  return it == take->curves.end() ? nullptr : &it->second;
}

// The value a path has without animation. Translation and rotation default to 0 and scaling to 1,
// so a model lacking these properties is not scaled to nothing.
double FbxScene::StaticValue(const FbxModel& model, std::string_view path) const {
  const auto axis = [&]() -> std::size_t {
    const char c = path.empty() ? 'X' : path.back();
    // The axis is the last letter of the path: "Transform|T|Y" reads component 1, and letters
    // other than Y and Z read component 0.
    return c == 'Y' ? 1 : c == 'Z' ? 2 : 0;
  };
  if (path.starts_with("Transform|T|")) return model.Properties().Number("Lcl Translation", 0, axis());
  if (path.starts_with("Transform|R|")) return model.Properties().Number("Lcl Rotation", 0, axis());
  if (path.starts_with("Transform|S|")) return model.Properties().Number("Lcl Scaling", 1, axis());
  const FbxProperties& a = model.AttributeProperties();
  if (path.starts_with("Color|")) return a.Number("Color", 1, axis());
  if (path == "Intensity") return a.Number("Intensity", 100);
  // The nested fallbacks try three spellings of the property in turn before settling for 45.
  if (path == "Cone angle") return a.Number("Cone angle", a.Number("ConeAngle", a.Number("OuterAngle", 45)));
  if (path == "Fog") return a.Number("Fog", 50);
  if (path.starts_with("Deform|") && model.mesh) {
    // substr(7) drops "Deform|". A name that no shape has gives 0, so it deforms nothing.
    for (const FbxShape& s : model.mesh->shapes)
      if (path.substr(7) == s.name) return s.percent;
    return 0;
  }
  return a.Number(path, model.Properties().Number(path, 0));
}

double FbxScene::Evaluate(const FbxModel& model, std::string_view path, FbxTime t) const {
  // A curve without keys does not count as animation: the static value answers, not the curve's
  // default.
  if (const FbxCurve* c = Curve(model, path)) return c->keys.empty() ? StaticValue(model, path) : c->Evaluate(t);
  return StaticValue(model, path);
}

FbxVector3 FbxScene::EvaluateVector(const FbxModel& model, std::string_view group, FbxTime t) const {
  FbxVector3 out{};
  for (int i = 0; i < 3; ++i) out[i] = Evaluate(model, std::string(group) + "|" + kAxes[i], t);
  return out;
}

// Builds the full local matrix with pivots and offsets. The root, having no object, gives a
// default matrix.
FbxMatrix FbxScene::LocalTransform(const FbxModel& model, FbxTime t) const {
  if (!model.object) return FbxMatrix{};
  const FbxProperties& p = model.Properties();
  const FbxVector3 zero{0, 0, 0};
  const FbxVector3 rp = p.Vector("RotationPivot", zero);
  const FbxVector3 sp = p.Vector("ScalingPivot", zero);
  // These stay at their default when rotation is inactive and still enter the product, which
  // relies on a default FbxMatrix being the identity.
  FbxMatrix pre, post;
  // Pre- and post-rotation count only with rotation active, as in the kit.
  if (p.Number("RotationActive", 0) != 0) {
    pre = FbxMatrix::Rotation(p.Vector("PreRotation", zero));
    // The post-rotation enters the product inverted.
    post = FbxMatrix::Rotation(p.Vector("PostRotation", zero)).Inverse();
  }
  const int order = model.RotationOrder();
  // The rightmost factor acts first: scaling about the scaling pivot, then rotation about the
  // rotation pivot, then the translation. Each pivot is subtracted before its step and added back
  // after it, so the factors cannot be reordered.
  return FbxMatrix::Translation(EvaluateVector(model, "Transform|T", t)) *
         FbxMatrix::Translation(p.Vector("RotationOffset", zero)) * FbxMatrix::Translation(rp) * pre *
         FbxMatrix::Rotation(EvaluateVector(model, "Transform|R", t), order == 6 ? 0 : order) * post *
         FbxMatrix::Translation({-rp[0], -rp[1], -rp[2]}) * FbxMatrix::Translation(p.Vector("ScalingOffset", zero)) *
         FbxMatrix::Translation(sp) * FbxMatrix::Scaling(EvaluateVector(model, "Transform|S", t)) *
         FbxMatrix::Translation({-sp[0], -sp[1], -sp[2]});
}

FbxMatrix FbxScene::GlobalTransform(const FbxModel& model, FbxTime t) const {
  const FbxMatrix local = LocalTransform(model, t);
  // A model under the root is already global. Otherwise the recursion climbs parent by parent, no
  // deeper than BuildModels allows.
  if (!model.parent || !model.parent->object) return local;
  const FbxMatrix parent = GlobalTransform(*model.parent, t);
  switch (model.InheritType()) {
    case 0: {
      // RrSs: rotations and scalings compose apart, so the parent's scaling
      // never shears the child.
      FbxMatrix out = parent.RotationPart() * local.RotationPart() * parent.ScalingPart() * local.ScalingPart();
      // The position still goes through the parent's whole matrix, scaling included; only rotation
      // and size are combined apart.
      out.SetTranslation(parent.TransformPoint(local.GetTranslation()));
      return out;
    }
    case 2: {
      // Rrs: the parent's own scaling moves the child but does not size it.
      const FbxVector3 at = local.GetTranslation();
      // The inverse scaling is applied about the child's own origin, so the position is kept.
      // Under a parent that only scales by 2, a child at (3, 0, 0) lands at (6, 0, 0), but its
      // size is multiplied by 2 and by 1/2 and stays the same.
      return parent * FbxMatrix::Translation(at) *
             FbxMatrix::Scaling(EvaluateVector(*model.parent, "Transform|S", t)).Inverse() *
             FbxMatrix::Translation({-at[0], -at[1], -at[2]}) * local;
    }
    default:
      return parent * local;
  }
}

// Neither LocalTransform nor GlobalTransform includes this matrix, and children do not inherit it
// through them; a caller placing the geometry has to apply it separately.
FbxMatrix FbxScene::GeometricTransform(const FbxModel& model) const {
  const FbxProperties& p = model.Properties();
  return FbxMatrix::Compose(p.Vector("GeometricTranslation", {0, 0, 0}), p.Vector("GeometricRotation", {0, 0, 0}),
                            p.Vector("GeometricScaling", {1, 1, 1}));
}

// The scene is built on the heap, so the models' pointers back to it stay valid when the returned
// pointer is moved.
std::unique_ptr<FbxScene> FbxReadScene(const FS_Locator& file, const FbxReadLimits& limits) {
  return std::make_unique<FbxScene>(FbxReadFile(file, limits));
}

}  // namespace Atlas
