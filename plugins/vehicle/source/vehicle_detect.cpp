// Layout detection: which of the plug-in's children is the chassis and which
// are wheels, each measured from its geometry; and applying a layout, which
// moves the objects' pivots to the centres of their boxes.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "plugins/kit/matrix_utils.h"
#include "plugins/kit/plugin_shell.h"
#include "plugins/vehicle/source/vehicle_scene.h"
#include "plugins/vehicle/source/vehicle_tag.h"

namespace {

constexpr std::size_t kMaxTopLevelChildren = 128;
// Most vertices asked of the host in one call, which bounds the buffer in BoxOfObject.
constexpr std::int32_t kVertexChunk = 8192;

// Borrows everything: record points into the tag's children, and the child nodes belong to the map
// in UpdateLayout, so a tree is good just while both stay unchanged.
struct ObjectNode {
  const PlugInObjectDescription* record = nullptr;
  std::vector<ObjectNode*> children;
};

std::uint32_t Id32(PlugInObjectId id) { return std::uint32_t(id); }

// The block is cleared for each question. CollectChildren uses index -1 for the number of objects,
// which comes back in object.index, and 1 to that number for the objects themselves.
bool AskObject(std::int32_t index, HostObjectBlock& block) {
  block = HostObjectBlock{};
  block.selector = index;
  return CallHost(kHost_UOBJ, sizeof block, &block);
}

// The plug-in object and all its descendants, in the host's order.  Each
// chain of parents is walked once: what a walk finds holds for every object
// on it, and a walk that comes back to an object it passed has met a cycle
// in the host's answers, outside the plug-in.
bool CollectChildren(CVehicleTag& tag) {
  tag.children.clear();
  HostObjectBlock block;
  if (!AskObject(-1, block)) return false;
  const std::int32_t n = block.object.index;
  std::vector<PlugInObjectDescription> all;
  std::map<PlugInObjectId, std::size_t> byId;
  for (std::int32_t i = 1; i <= n; ++i) {
    if (!AskObject(i, block)) return false;
    all.push_back(block.object);
    // For a repeated id the first record stays the one that parent chains follow.
    byId.emplace(block.object.id, all.size() - 1);
  }
  const PlugInObjectId self = PlugInShell_GetObjectId();
  std::map<PlugInObjectId, bool> withinPlugIn;  // by the id a chain passes
  std::vector<PlugInObjectId> path;
  std::set<PlugInObjectId> onPath;
  // Climbs from a parent id towards the plug-in. With a's parent b and b's parent the plug-in,
  // starting at a puts a and b on the path and marks both as within; a later sibling of a stops at
  // b's stored answer. Id 0 or an id the host did not list ends the climb as outside.
  const auto descends = [&](PlugInObjectId at) {
    path.clear();
    onPath.clear();
    bool within = false;
    for (;;) {
      if (at == self) {
        within = true;
        break;
      }
      if (at == 0 || !onPath.insert(at).second) break;
      if (const auto known = withinPlugIn.find(at); known != withinPlugIn.end()) {
        within = known->second;
        break;
      }
      const auto it = byId.find(at);
      if (it == byId.end()) break;
      path.push_back(at);
      at = all[it->second].parent;
    }
    for (const PlugInObjectId id : path) withinPlugIn[id] = within;
    return within;
  };
  for (const PlugInObjectDescription& record : all)
    if (record.id == self || descends(record.parent)) tag.children.push_back(record);
  // The list includes the plug-in itself, so a single entry means no children.
  return tag.children.size() > 1;
}

void FillVertexCounts(CVehicleTag& tag) {
  tag.vertexCounts.clear();
  // Each answer names one of the plug-in's descendants: no more than there are.
  const std::int32_t most = std::int32_t(tag.children.size());
  for (std::int32_t index = 1; index <= most; ++index) {
    HostGroupBlock block{};
    block.selector = index;
    // The first refusal is taken as the end of the list; the error it leaves is cleared below so
    // that it does not become the result of the call.
    if (!CallHost(kHost_GETG, sizeof block, &block)) break;
    if (block.vertexCount != 0) tag.vertexCounts[Id32(block.group)] = block.vertexCount;
  }
  PlugInShell_ClearErrors();
}

// The node and its descendants, parents before children, without recursion:
// the host's scene may nest groups deeper than the stack goes.
template <typename Visit>
void WalkObjectTree(const ObjectNode& top, Visit visit) {
  std::vector<const ObjectNode*> pending{&top};
  while (!pending.empty()) {
    const ObjectNode* node = pending.back();
    pending.pop_back();
    // A visitor that returns false keeps its node's subtree out of the walk, while the siblings
    // still follow.
    if (!visit(*node)) continue;
    // Pushed in reverse so that the first child is popped first.
    for (auto it = node->children.rbegin(); it != node->children.rend(); ++it) pending.push_back(*it);
  }
}

// Extends the box by the object's own vertices, read in pieces numbered from 1. 20000 vertices are
// asked for as 8192 from 1, 8192 from 8193 and 3616 from 16385. An object without an entry in
// counts adds nothing, and a null matrix leaves the points as the host gave them.
void BoxOfObject(const ObjectNode& node, VehicleBox& box, const double* matrix,
                 const std::map<std::uint32_t, std::int32_t>& counts) {
  const auto it = counts.find(Id32(node.record->id));
  if (it == counts.end() || it->second <= 0) return;
  std::vector<double> buffer;
  for (std::int32_t first = 1; first <= it->second;) {
    const std::int32_t want = std::min(kVertexChunk, it->second - first + 1);
    buffer.resize(std::size_t(want) * 3);
    HostVertexArrayBlock block{};
    block.group = node.record->id;
    block.first = first;
    block.count = want;
    block.positions = buffer.data();
    // A refused piece ends the reading, but the points already taken stay in the box.
    if (!CallHost(kHost_GARV, sizeof block, &block)) {
      PlugInShell_ClearErrors();
      break;
    }
    // The host's count is held to what the buffer has room for. Fewer vertices than asked move
    // first on by that number, and none at all ends the loop, which would otherwise repeat the
    // same request.
    const std::int32_t got = std::clamp(block.count, 0, want);
    for (std::int32_t v = 0; v < got; ++v) {
      double p[3] = {buffer[3 * v], buffer[3 * v + 1], buffer[3 * v + 2]};
      if (matrix) TransformPoint(p, matrix);
      const float f[3] = {float(p[0]), float(p[1]), float(p[2])};
      box.Extend(f);
    }
    if (got == 0) break;
    first += got;
  }
}

void BoxOfObjectTree(const ObjectNode& top, VehicleBox& box, const double* matrix,
                     const std::map<std::uint32_t, std::int32_t>& counts) {
  WalkObjectTree(top, [&](const ObjectNode& node) {
    BoxOfObject(node, box, matrix, counts);
    return true;
  });
}

// A node with geometry owns its subtree: the walk stops there.
void AssignOwners(const ObjectNode& top, std::uint32_t owner, std::map<std::uint32_t, std::int32_t>& counts) {
  WalkObjectTree(top, [&](const ObjectNode& node) {
    const auto it = counts.find(Id32(node.record->id));
    if (it == counts.end()) return true;
    // From here the entry holds the owner's id and no longer a vertex count. The boxes must
    // therefore be measured before, since BoxOfObject would take the id for a count.
    it->second = std::int32_t(owner);
    return false;
  });
}

// Finds the word anywhere in the name and in any case, so "Front CHASSIS 2" counts.
bool NameSaysChassis(const VehicleObject& o) {
  std::uint8_t name[256];
  o.ObjectName(name);
  std::string lower(reinterpret_cast<const char*>(name + 1), name[0]);
  for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
  return lower.find("chassis") != std::string::npos;
}

// Fills the wheel list with every top-level child, picks the chassis out of
// it; false when there is none or fewer than two children are visible.
bool MeasureChildren(CVehicleTag& tag, const std::vector<ObjectNode*>& top) {
  tag.body.childIndex = -1;
  double plugIn[16], inverse[16];
  ObjectTransform(PlugInShell_GetObjectId(), plugIn);
  // A transform that flattens the plug-in leaves no frame to measure in.
  if (!InvertMatrix(inverse, plugIn)) return false;
  std::int32_t chassis = -1, visible = 0;
  for (std::size_t i = 0; i < top.size(); ++i) {
    tag.wheels.emplace_back();
    // Good until the next emplace_back, which may move the wheels.
    VehicleWheel& wheel = tag.wheels.back();
    wheel.Init(top[i]->record);
    // A hidden child keeps its place in the list with an empty box, so neither its name nor its
    // size can make it the chassis.
    if (!wheel.IsVisible()) continue;
    ++visible;
    BoxOfObjectTree(*top[i], wheel.box, nullptr, tag.vertexCounts);
    double pivot[3];
    ObjectPivotPosition(wheel.ObjectId(), pivot);
    // The pivot is brought into the plug-in's frame, the one the box is measured in, before the
    // two are compared.
    TransformPoint(pivot, inverse);
    const float centre[3] = {float(pivot[0]), float(pivot[1]), float(pivot[2])};
    wheel.FitToBox(centre);
    // The first visible child that has geometry and the name wins, whatever its size.
    if (wheel.IsFitted() && chassis == -1 && NameSaysChassis(wheel)) chassis = std::int32_t(i);
  }
  // Without a name to go by, the child with the largest single extent is the chassis; among equals
  // the first one stays.
  if (chassis == -1) {
    float largest = 0;
    for (std::size_t i = 0; i < tag.wheels.size(); ++i) {
      const VehicleBox& box = tag.wheels[i].box;
      if (box.IsEmpty()) continue;
      if (chassis == -1 || box.LargestExtent() > largest) {
        chassis = std::int32_t(i);
        largest = box.LargestExtent();
      }
    }
  }
  if (chassis == -1) return false;
  // A reference into the wheel list, so the body must have its copies before the erase below.
  // childIndex is the place among all top-level children, counted before the chassis is taken out.
  const VehicleWheel& chosen = tag.wheels[std::size_t(chassis)];
  tag.body.box = chosen.box;
  std::memcpy(tag.body.centre, chosen.centre, sizeof tag.body.centre);
  tag.body.object = chosen.object;
  tag.body.childIndex = chassis;
  tag.wheels.erase(tag.wheels.begin() + chassis);
  return visible > 1;
}

std::int32_t Evaluate(CVehicleTag& tag, const std::vector<ObjectNode*>& top) {
  // The checks run from cheap to costly, and the first that fails decides the status. No geometry
  // is read before the number and the kinds of the children are accepted.
  if (top.size() > kMaxTopLevelChildren) return kLayoutTooManyChildren;
  for (const ObjectNode* child : top) {
    VehicleBody probe;
    probe.Init(child->record);
    if (!probe.HasUsableKind()) {
      // Kept outside the tag for the dialog, which puts it into the message for this status.
      probe.ObjectName(OffendingChildName());
      return kLayoutInvalidChildKind;
    }
  }
  if (!MeasureChildren(tag, top)) return kLayoutTooFewObjects;
  if (tag.FirstUnfittedWheel()) return kLayoutChildWithoutGeometry;
  for (const ObjectNode* child : top) AssignOwners(*child, Id32(child->record->id), tag.vertexCounts);
  // The visible wheels vote on the axle. Directions 1 and 2 go with axles along z, 3 and 4 with
  // axles along x, and a change keeps the place within the pair: with four x axles a direction of
  // 2 becomes 4. A tie counts as z, and a direction that already fits stays.
  int nx = 0, nz = 0;
  for (const VehicleWheel& w : tag.wheels) {
    if (!w.IsVisible()) continue;
    (w.axis == kWheelAxisX ? nx : nz) += 1;
  }
  if (nx > nz) {
    if (tag.forwardDirection == 1) tag.forwardDirection = 3;
    else if (tag.forwardDirection == 2) tag.forwardDirection = 4;
  } else {
    if (tag.forwardDirection == 3) tag.forwardDirection = 1;
    else if (tag.forwardDirection == 4) tag.forwardDirection = 2;
  }
  return kLayoutDetected;
}

float Distance(const float a[3], const float b[3]) {
  const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Moves the object's pivot to its box centre, m mapping plug-in coordinates
// into the object's own; true when it moved.
bool CentrePivot(VehicleObject& o, const double* m) {
  float c[3];
  for (int i = 0; i < 3; ++i) c[i] = (o.box.minimum[i] + o.box.maximum[i]) * 0.5f;
  // A pivot this close to the centre counts as being there, and the result is false as for a
  // refused move.
  if (Distance(c, o.centre) <= 1e-5f) return false;
  if (!SetObjectPivot(o.ObjectId(), c, m)) return false;
  // Recorded after the host has accepted the move, so that the record and the scene agree.
  std::memcpy(o.centre, c, sizeof c);
  return true;
}

// The plug-in's transform times the inverse of the object's; false for an
// object whose transform cannot be inverted.
bool PlugInToObject(PlugInObjectId object, double* m) {
  double own[16], inverse[16];
  // Written before the inversion is tried, so m is changed even when the result is false.
  ObjectTransform(PlugInShell_GetObjectId(), m);
  ObjectTransform(object, own);
  if (!InvertMatrix(inverse, own)) return false;
  MultiplyInPlace(m, inverse);
  return true;
}

}  // namespace

// Detects the layout anew and leaves the outcome in layoutStatus. The steps build on each other:
// descendants, vertex counts, the tree, then Evaluate. The old wheels and scene references go
// first, so an early return leaves no wheels of a former scene behind.
void CVehicleTag::UpdateLayout() {
  wheels.clear();
  ClearSceneReferences();
  if (PlugInShell_ModelFrame() != 0) {
    layoutStatus = kLayoutNotAtFrameZero;
    return;
  }
  if (!CollectChildren(*this)) {
    layoutStatus = kLayoutNoChildren;
    return;
  }
  FillVertexCounts(*this);
  if (vertexCounts.empty()) {
    layoutStatus = kLayoutTooFewObjects;
    return;
  }
  const PlugInObjectId self = PlugInShell_GetObjectId();
  std::map<PlugInObjectId, std::unique_ptr<ObjectNode>> nodes;
  for (const PlugInObjectDescription& record : children) {
    auto node = std::make_unique<ObjectNode>();
    // Points into children, which must not grow or be reordered while the nodes are in use.
    node->record = &record;
    nodes.emplace(record.id, std::move(node));
  }
  ObjectNode* root = nodes.count(self) ? nodes[self].get() : nullptr;
  if (!root) {
    layoutStatus = kLayoutNoChildren;
    return;
  }
  for (auto& [id, node] : nodes) {
    // The root's parent lies outside this tree; linking it could only turn the root into
    // somebody's child.
    if (node.get() == root) continue;
    const auto parent = nodes.find(node->record->parent);
    if (parent != nodes.end()) parent->second->children.push_back(node.get());
  }
  // The map hands its nodes out by id. Sorting by the host's index gives the order that childIndex
  // and the wheel positions are compared by in MatchesLayout.
  std::sort(root->children.begin(), root->children.end(),
            [](const ObjectNode* a, const ObjectNode* b) { return a->record->index < b->record->index; });
  layoutStatus = Evaluate(*this, root->children);
}

// Hidden wheels are passed over, as they are not measured. The pointer is good until the wheel
// list changes.
const VehicleWheel* CVehicleTag::FirstUnfittedWheel() const {
  for (const VehicleWheel& w : wheels)
    if (w.IsVisible() && !w.IsFitted()) return &w;
  return nullptr;
}

// Compares a fresh detection (this) with a stored layout (other), wheel by wheel in list order.
// Visibility is asked of this side, and hidden wheels count just towards the number.
bool CVehicleTag::MatchesLayout(const CVehicleTag& other, float tolerance) const {
  if (wheels.size() != other.wheels.size()) return false;
  if (!body.box.Matches(other.body.box, tolerance) || body.childIndex != other.body.childIndex) return false;
  for (std::size_t k = 0; k < wheels.size(); ++k) {
    if (!wheels[k].IsVisible()) continue;
    if (!wheels[k].box.Matches(other.wheels[k].box, tolerance)) return false;
    // Written as a negated comparison so that a distance that is not a number counts as a
    // mismatch.
    if (!(Distance(wheels[k].centre, other.wheels[k].centre) <= tolerance)) return false;
  }
  // A matching record is not enough: in the scene the plug-in's pivot must also sit on the chassis
  // pivot, within a fixed 1e-5 whatever the tolerance. MovePlugInPivot brings it there.
  double plugIn[3], chassis[3];
  ObjectPivotPosition(PlugInShell_GetObjectId(), plugIn);
  ObjectPivotPosition(body.ObjectId(), chassis);
  const double dx = plugIn[0] - chassis[0], dy = plugIn[1] - chassis[1], dz = plugIn[2] - chassis[2];
  return std::sqrt(dx * dx + dy * dy + dz * dz) <= 1e-5;
}

void CVehicleTag::FitWheelPivots() {
  for (VehicleWheel& w : wheels) {
    if (!w.IsVisible() || !w.IsFitted()) continue;
    double m[16];
    // A wheel whose pivot did not move keeps the measures it has.
    if (!PlugInToObject(w.ObjectId(), m) || !CentrePivot(w, m)) continue;
    // With the pivot in the centre, the width is the whole extent and the radius half the larger
    // one. A box from -1 to 2 along the axle, which FitToBox gave a width of 4, now gets 3.
    const float ex = w.box.maximum[0] - w.box.minimum[0], ey = w.box.maximum[1] - w.box.minimum[1],
                ez = w.box.maximum[2] - w.box.minimum[2];
    if (w.axis == kWheelAxisZ) {
      w.height = ez;
      w.radius = std::max(ex, ey) * 0.5f;
    } else {
      w.height = ex;
      w.radius = std::max(ey, ez) * 0.5f;
    }
  }
}

void CVehicleTag::CentreChassisPivot() {
  double m[16];
  if (body.object && PlugInToObject(body.ObjectId(), m)) CentrePivot(body, m);
}

void CVehicleTag::MovePlugInPivot() {
  double identity[16];
  // The centre is already in the plug-in's own coordinates, so no mapping is needed.
  SetIdentity(identity);
  SetObjectPivot(PlugInShell_GetObjectId(), body.centre, identity);
}
