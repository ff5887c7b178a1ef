/*
 * Evaluates the aim, auto-bank and auto-look constraints, stores and loads their settings, and
 * registers all constraint kinds with their priorities. An evaluation turns weighted targets or
 * sampled positions into a direction, turns that into a rotation, and stores it through the option
 * bits as Euler angles or as a reference point with roll. Aim works from its targets alone; the
 * two look-ahead kinds also mix in the owner's own rotation when the owner is among its targets.
 * Element matrices are refreshed again after the store so that later readers see the result.
 * Stored settings are parsed from a bounded copy of their block, whose leading tag names the
 * layout.
 */
#include "animator/rigging/constraint_kinds.h"
#include "animator/rigging/geometry_normal_constraints.h"
#include "animator/rigging/orient_point_constraints.h"
#include "animator/rigging/pole_scale_constraints.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/timing.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_transform.h"
#include "animator/scene/group_element.h"
#include "animator/scene/hierarchy_link.h"
#include "animator/scene/region_box.h"
#include "animator/scene/transform_access.h"
#include "base/bit_fields.h"
#include "base/string_lists.h"
#include "base/files/strm_stream.h"
#include "base/math/euler_angles.h"
#include "base/math/matrix.h"
#include "base/math/rotation_order.h"

namespace {

using Body = ConstraintPrivBody;

// The element's pivot in the world: the link offset of its base frame for the
// kinds placed about a pivot, the origin for the others; through the world
// matrix, so it stays where the position puts it however the element turns.
Atlas::Vector3 WorldPivot(const Element* element) {
  Atlas::Matrix4 world;
  Element_GetWorldMatrix(element, &world);
  Atlas::Vector3 pivot;
  switch (Atlas::ObjectNodeKind(element)) {
    case kKindGroup: case kKindEffector: case kKindSmoke: case kKindIKHandle: case kKindLightingStage:
    case kKindForce: {
      HierarchyLink link;
      Element_GetBaseFrame(element, &link);
      pivot.Set(link.loff[0], link.loff[1], link.loff[2]);
      break;
    }
    default: break;
  }
  return pivot.TransformPoint(world);
}

// Cameras and lights look along their +z (toward their reference point); the
// other kinds are turned with -z toward what they look at.
bool LooksAlongZ(const Element* element) {
  const auto kind = Atlas::ObjectNodeKind(element);
  return kind == kKindCamera || kind == kKindLight;
}

void UpdateElement(Element* element) {
  Element_Update(element);
  Element_UpdateMatrices(element);
}

// Null answers false, so the AcceptsTarget methods can be asked about a missing element.
bool IsFull(const Element* element) { return element && Atlas::ObjectNodeClass(element) == kStorageFull; }

// The rotation channels of a rotation mode.
std::vector<std::int32_t> RotationChannels(std::int32_t mode) {
  // Modes 1 and 2 hold a reference point, whole or by component, with roll 1110; mode 3 holds
  // Euler angles. For any other mode the list is empty, which makes both the locked test and the
  // attach step answer false.
  switch (mode) {
    case 1: return {1100, 1110};
    case 2: return {1240, 1250, 1260, 1110};
    case 3: return {1120, 1130, 1140};
    default: return {};
  }
}

// One entry is enough for the components: ConstraintChannelGroup folds 1120-1140 and 1240-1260
// onto 1150. The record with id 0 ends the list.
const ConstraintChannel kRotation[] = {{0, 1150}, {0, 0}};

using ListedKind = ConstraintListedKind;

class AimKind final : public ConstraintRotationKind {
 public:
  AimKind() : ConstraintRotationKind(3, kAimCode, kRotation) {}
  ConstraintEngine* CreateEngine(Element* element) override { return new ConstraintEngineAim(*this, element); }
};

// Auto Bank and Auto Look work over the element's own rotation: they lock
// nothing.
template <class Engine>
class LookAheadKind final : public ListedKind {
 public:
  LookAheadKind(std::int16_t nameEntry, std::int32_t code) : ListedKind(nameEntry, code, kRotation) {}
  // The mode must be one of those for which Evaluate knows how to store a rotation.
  bool IsApplicable(const Element* element) const override {
    const std::int32_t mode = ConstraintRotationModeOf(element);
    return mode >= 1 && mode <= 3;
  }
  // Locking would run ConstraintChannelLock, which deletes keys, yet these engines still sample
  // the owner's keyed rotation to mix it in. Nothing is left to attach, so both answers are true.
  bool IsAttached(Element*) const override { return true; }
  bool Attach(Element*) override { return true; }
  ConstraintEngine* CreateEngine(Element* element) override { return new Engine(*this, element); }
};

}  // namespace

// Rotation and position mode are separate four-bit fields of the same option word.
std::int32_t ConstraintRotationModeOf(const Element* element) {
  return std::int32_t(Atlas::GetBitField32(Element_GetOptionBits(element), 4, 4));
}

std::int32_t ConstraintPositionModeOf(const Element* element) {
  return std::int32_t(Atlas::GetBitField32(Element_GetOptionBits(element), 0, 4));
}

// An empty list, given for unknown modes, makes the locking helpers refuse the element.
std::vector<std::int32_t> ConstraintPositionChannels(std::int32_t mode) {
  switch (mode) {
    case 1: return {1010};
    case 2: return {1030, 1040, 1050};
    default: return {};
  }
}

void ConstraintApplyPosition(Element* element, const Atlas::Vector3& p, std::uint32_t options) {
  JointConstraint joint;
  Element_GetPivotRecord(element, &joint);
  // A coordinate is written when the joint allows movement along it and its option bit is clear:
  // options 2 keeps y and lets x and z through.
  const bool axis[3] = {JointAxisTest1(&joint) && !(options & 1u), JointAxisTest2(&joint) && !(options & 2u),
                        JointAxisTest3(&joint) && !(options & 4u)};
  const double value[3] = {p.x, p.y, p.z};
  Channel* head = Element_GetChannels(element);
  const std::int32_t mode = ConstraintPositionModeOf(element);
  if (mode == 1) {
    // Channel 1010 holds all three coordinates at once, so the ones not driven have to be stored
    // back with their present values.
    double current[3];
    Element_GetPosition(element, nullptr, current);
    for (int k = 0; k < 3; ++k)
      if (axis[k]) current[k] = value[k];
    Channel_StoreCurrent(Channel_FindById(head, 1010), ValueTypeThree, current);
  } else if (mode == 2) {
    // Here each coordinate has its own channel, 1030 to 1050, and one that is not driven is left
    // out. Modes other than 1 and 2 store nothing.
    for (int k = 0; k < 3; ++k)
      if (axis[k]) Channel_StoreCurrent(Channel_FindById(head, 1030 + 10 * k), ValueTypeDouble, &value[k]);
  }
}

// ---------------------------------------------------------------------------
// Aim

bool ConstraintOptionsDrive(std::uint32_t options, std::int32_t id) {
  // A set bit releases a channel: bits 0-2 the Euler angles, 3-5 the reference point's components,
  // 6 the roll. Id 1250 tests bit 3 + 10 / 10 = 4. The whole-part ids 1100 and 1150 count as
  // driven even when every component bit is set.
  switch (id) {
    case 1100: case 1150: return true;
    case 1120: case 1130: case 1140: return !((options >> ((id - 1120) / 10)) & 1u);
    case 1240: case 1250: case 1260: return !((options >> (3 + (id - 1240) / 10)) & 1u);
    case 1110: return !((options >> 6) & 1u);
    default: return false;
  }
}

bool ConstraintEngineAim::DrivesChannel(std::int32_t id) const { return ConstraintOptionsDrive(options, id); }

// The owner is refused because aiming at itself gives no direction. The look-ahead kinds accept it
// and treat its weight as the share of its own rotation.
bool ConstraintEngineAim::AcceptsTarget(const Element* element) const { return IsFull(element) && element != owner; }

Atlas::QuaternionD ConstraintEngineAim::AimRotation(const Atlas::Vector3& d, const Atlas::Matrix4& p) const {
  return ConstraintAimRotation(settings, d, p);
}

Atlas::QuaternionD ConstraintAimRotation(const AimSettings& settings, const Atlas::Vector3& d,
                                         const Atlas::Matrix4& p) {
  // Works in two turns. q1 brings the aim axis onto d and carries the local up vector along; q2
  // then turns about d until that up vector lies as near the global one as the aim allows.
  Atlas::QuaternionD q1;
  q1.SetRotationBetween(settings.aimAxis, d);
  Atlas::Vector3 g = settings.globalUp;
  // The global up vector is turned by the same matrix the caller applied to d, since the two can
  // be compared only in one space.
  g.TransformDirection(p).Normalize();
  Atlas::Vector3 u = settings.localUp;
  q1.RotateVector(u);
  Atlas::Vector3 du, dg, r, s;
  // Two cross products with d leave the part of a vector perpendicular to d: r comes from the
  // carried local up, s from the global up. Turning r to s is then a roll about d, which leaves
  // the aim untouched.
  d.Cross(du, u);
  du.Cross(r, d);
  d.Cross(dg, g);
  dg.Cross(s, d);
  Atlas::QuaternionD q2;
  q2.SetRotationBetween(r, s);
  // w near 0 is a half turn: r and s are opposite, and many axes would take one to the other.
  // Putting d in as the axis makes it a roll about the aim rather than a flip away from it.
  if (std::abs(q2.w) < 1e-10) {
    q2.x = d.x;
    q2.y = d.y;
    q2.z = d.z;
  }
  // Rotate by q1, then by q2.
  Atlas::QuaternionD out;
  Atlas::QuaternionD::Multiply(out, q1, q2);
  return out;
}

void ConstraintEngineAim::Evaluate(const std::vector<ConstraintEvaluationEntry>& targets) {
  Element* e = owner;
  // Without targets the rotation stays as it was.
  if (!e || targets.empty()) return;
  const std::int16_t order = Element_GetEulerOrder(e);
  const std::vector<double> shares = ConstraintShares(targets);
  Atlas::Vector3 t;
  // The aim point is the weighted mean of the targets' pivots: pivots at x = 0 and x = 4 with
  // weights 1 and 3 give x = 3.
  for (std::size_t i = 0; i < targets.size(); ++i) {
    Atlas::Vector3 pivot = WorldPivot(targets[i].element);
    t.Add(pivot.Scale(shares[i]));
  }
  // The owner's pivot and frame matrices are read below, so a position changed by an earlier
  // constraint has to reach them first.
  UpdateElement(e);
  Atlas::Matrix4 b, p;
  ConstraintBaseFrameMatrix(e, &b);
  ConstraintParentInverseMatrix(e, &p);
  Atlas::Vector3 d;
  Atlas::Vector3::Difference(d, t, WorldPivot(e));
  // The direction was taken in world space; the stored rotation is relative to the parent.
  d.TransformDirection(p);
  Atlas::QuaternionD q;
  if (LooksAlongZ(e)) {
    // A camera or light looks along its z axis (its reference point) with
    // its y up: those take the aim axis's and the local up axis's places, so
    // the aim turns its view and keeps it upright.
    Atlas::QuaternionD view;
    view.SetRotationBetween(Atlas::Vector3(0, 0, 1), settings.aimAxis);
    // Works on a copy, so that the settings the engine saves keep their own local up axis.
    AimSettings own = settings;
    own.localUp.Set(0, 1, 0);
    view.RotateVector(own.localUp);
    q = ConstraintAimRotation(own, d, p);
    // The product goes into q, which is also an input; the temporary copy keeps that input intact
    // while the result is written.
    Atlas::QuaternionD::Multiply(q, view, Atlas::QuaternionD(q));
  } else {
    q = AimRotation(d, p);
  }
  Atlas::EulerAngles angles(0, 0, 0, order);
  angles.FromQuaternion(q);
  Atlas::Matrix4 m;
  angles.ToMatrix(m);
  // b is the transposed rest matrix. Multiplying by it takes the rest rotation out before the
  // result is read back as angles in the element's own order.
  Atlas::Matrix4::Multiply(m, m, b);
  angles.SetFromMatrix(m);
  ConstraintApplyRotation(e, angles.x, angles.y, angles.z, ConstraintRotationMask(options));
  UpdateElement(e);
}

// Tag 1000 opens a block of nine doubles. Their order, aim axis, local up, global up, has to match
// the order in which ConstraintEngineAim::Read fills its settings.
void ConstraintWriteAimBlock(Atlas::Strm_Stream& s, const AimSettings& settings) {
  Atlas::Strm_Write32(s, 1000);
  for (const Atlas::Vector3* v : {&settings.aimAxis, &settings.localUp, &settings.globalUp}) {
    Atlas::Strm_WriteDouble(s, v->x);
    Atlas::Strm_WriteDouble(s, v->y);
    Atlas::Strm_WriteDouble(s, v->z);
  }
}

void ConstraintWriteOptionsBody(Atlas::Strm_Stream& s, std::uint32_t options) {
  Atlas::Strm_Write32(s, 1001);
  Atlas::Strm_Write32(s, options);
}

void ConstraintReadOptionsBody(Atlas::Strm_Stream& s, std::int32_t count, std::uint32_t& options) {
  Body body(s, count);
  const auto tag = body.Word();
  // Another tag or a missing word leaves the caller's options as they were.
  if (!tag || *tag != 1001) return;
  if (const auto word = body.Word()) options = *word;
}

void ConstraintEngineAim::Write(Atlas::Strm_Stream& s) {
  // Layout 1002 is the option word followed by a nested settings block with its own tag 1000.
  Atlas::Strm_Write32(s, 1002);
  Atlas::Strm_Write32(s, options);
  ConstraintWriteAimBlock(s, settings);
}

void ConstraintEngineAim::Read(Atlas::Strm_Stream& s, std::int32_t count) {
  Body body(s, count);
  const auto tag = body.Word();
  // Three layouts are read: 1000 is the settings block alone, 1001 puts its own tag before that
  // block, and 1002 also puts the option word between the two.
  if (!tag || *tag < 1000 || *tag > 1002) return;
  // Starts from the present options, because layouts 1000 and 1001 carry none.
  std::uint32_t readOptions = options;
  if (*tag == 1002) {
    const auto word = body.Word();
    if (!word) return;
    readOptions = *word;
  }
  if (*tag != 1000) {
    const auto block = body.Word();
    if (!block || *block != 1000) {
      options = readOptions;  // a settings block of another layout is skipped
      return;
    }
  }
  // The vectors are read into locals, so a block that ends inside them changes neither the options
  // nor the settings.
  Atlas::Vector3 v[3];
  if (!body.Vectors(v, 3)) return;
  options = readOptions;
  settings = {v[0], v[1], v[2]};
}

void ConstraintEngineAim::CopyTo(ConstraintEngine& other) const {
  // An engine of another class fails the cast and is left unchanged.
  if (auto* aim = dynamic_cast<ConstraintEngineAim*>(&other)) {
    aim->settings = settings;
    aim->options = options;
  }
}

// ---------------------------------------------------------------------------
// The look-ahead kinds' shared parts

namespace {

constexpr double kToRadians = 0.017453292;  // the roll formula's own factor
constexpr double kRadiansPerDegree = 1.0 / kConstraintDegrees;  // exact inverse of the stored degrees

// A request for one sample at the time.
ChannelTiming SampleAt(double time) {
  ChannelTiming timing;
  // Frame number and step come from the override functions, so a preview or render samples on its
  // own timing and not on the project's.
  ChannelTiming_Init(&timing, 2, 0, ConstraintTimeToFrame(time), time, ConstraintFrameDuration());
  ChannelTiming_SetFlags(&timing, 1, 1);
  return timing;
}

Atlas::Vector3 Of(const double v[3]) { return {v[0], v[1], v[2]}; }

// The rotation (row-vector, local to parent) that turns the element's look
// axis (+Z of a camera, -Z of the others) along d with +Y as near the up
// vector as the direction allows, rolled by `roll` radians about that look
// axis.  The camera's frame is the others' turned half about Y; rolling each
// about its own look axis banks every kind to the side a camera with a
// reference point banks, into the turn.
void LookOrientation(const Element* e, Atlas::Vector3 d, double roll, Atlas::Matrix4& out) {
  if (LooksAlongZ(e))
    d.Scale(-1.0);
  else
    roll = -roll;  // about -Z
  Atlas::Vector3 up(0, 1, 0);
  // A direction along the up vector leaves the sideways axis undefined, so looking straight up or
  // down uses z as up.
  if (Atlas::Vector3AreParallel(d, up)) up.Set(0, 0, 1);
  Atlas::Matrix4 view;
  Atlas::MatrixLookRotation(view, d.x, d.y, d.z, up.x, up.y, up.z);
  // The look rotation leads from the parent's space into the view; its transpose leads back and so
  // gives the element's orientation.
  Atlas::MatrixTranspose(view, out);
  if (roll != 0.0) {
    Atlas::Matrix4 turn;
    turn.SetIdentity();
    Atlas::MatrixRotateZ(turn, roll);
    // With row vectors the left factor acts first, so the roll happens about the element's own
    // axis before it is pointed along d. The copy keeps the input apart from the output.
    Atlas::MatrixMultiply(turn, Atlas::Matrix4(out), out);
  }
}

// Mode 3: the orientation o (local to parent) as the element's Euler angles,
// mixed with its own current ones by the shares, then stored.
void StoreOrientation(Element* e, const Atlas::Matrix4& o, const Atlas::Matrix4& frame, const ConstraintSelfShares& w,
                      std::uint32_t options) {
  const std::int16_t order = Element_GetEulerOrder(e);
  Atlas::Matrix4 m;
  Atlas::MatrixMultiply(o, frame, m);
  double angles[3] = {};
  Atlas::MatrixDecompose(m, order, angles[0], angles[1], angles[2]);
  // Without a share of its own the element's rotation need not be sampled. The angles are in
  // degrees here, as both the mix and the store expect.
  if (w.self != 0.0) {
    double own[3] = {};
    const ChannelTiming now = SampleAt(ConstraintCurrentTime());
    Element_GetRotation(e, &now, own);
    ConstraintMixRotation(order, angles, own, w.computed, w.self, angles);
  }
  ConstraintStoreEulerAngles(e, angles, options & 7u);
}

// The signed difference b - a of two angles in degrees on the shorter way.
double ShortestTurn(double a, double b) { return std::remainder(b - a, 360.0); }

}  // namespace

ConstraintSelfShares ConstraintSelfSharesOf(const Element* element,
                                            const std::vector<ConstraintEvaluationEntry>& targets) {
  ConstraintSelfShares w;
  // When all weights are 0 each entry counts as 1, the same rule as in ConstraintShares.
  const bool equal = ConstraintWeightSum(targets) == 0.0;
  double sum = 0.0;
  for (const ConstraintEvaluationEntry& t : targets) {
    const double weight = equal ? 1.0 : t.weight;
    if (t.element == element) {
      w.self = weight;  // the last entry of the element counts
      continue;
    }
    w.others.push_back({t.element, float(weight)});
    sum += weight;
  }
  // The computed rotation weighs the mean of the other entries, not their sum: others of 1 and 3
  // give 2, so an own weight of 2 makes an even mix. Without others the field keeps its starting
  // value.
  if (!w.others.empty()) w.computed = sum / double(w.others.size());
  return w;
}

void ConstraintMixRotation(std::int16_t order, const double computed[3], const double own[3], double a, double s,
                           double out[3]) {
  const double total = a + s;
  // t is the share of the element's own rotation: a = 1 and s = 3 give 0.75. Two zero weights give
  // 0, which is the computed rotation alone.
  const double t = total > 0.0 ? s / total : 0.0;
  // Degrees in and out by the same exact factor: a half turn stays 180.
  const double k = std::numbers::pi / 180.0;
  const Atlas::EulerAngles from(computed[0] * k, computed[1] * k, computed[2] * k, order);
  Atlas::EulerAngles to(own[0] * k, own[1] * k, own[2] * k, order);
  Atlas::QuaternionD q0(from), q1(to);
  q0.Normalize();
  q1.Normalize();
  double dot = q0.x * q1.x + q0.y * q1.y + q0.z * q1.z + q0.w * q1.w;
  if (dot < 0.0) {  // the same rotation the shorter way round
    q1 = {-q1.x, -q1.y, -q1.z, -q1.w};
    dot = -dot;
  }
  double k0 = 1.0 - t, k1 = t;
  // For nearly equal rotations sin(angle) goes to 0 and the division would break down, so the
  // plain linear factors set above are used. The normalising below makes up for the length they
  // lose.
  if (dot < 0.9999999) {
    const double angle = std::acos(std::min(dot, 1.0));
    k0 = std::sin((1.0 - t) * angle) / std::sin(angle);
    k1 = std::sin(t * angle) / std::sin(angle);
  }
  Atlas::QuaternionD q(k0 * q0.x + k1 * q1.x, k0 * q0.y + k1 * q1.y, k0 * q0.z + k1 * q1.z, k0 * q0.w + k1 * q1.w);
  q.Normalize();
  Atlas::EulerAngles mixed(0, 0, 0, order);
  mixed.FromQuaternion(q);
  // The solution nearest the element's own angles keeps the channels from
  // jumping by whole turns.
  to.Set(own[0] * k, own[1] * k, own[2] * k, order);
  mixed.SetClosestTo(to);
  out[0] = mixed.x / k;
  out[1] = mixed.y / k;
  out[2] = mixed.z / k;
}

Atlas::Vector3 ConstraintBoxCentre(const Element* element) {
  Atlas::Matrix4 world;
  Element_GetWorldMatrix(element, &world);
  Atlas::Vector3 centre;
  // A group is looked at by the middle of its box, halfway between opposite corners 0 and 7:
  // (0,0,0) and (4,2,2) give (2,1,1). Other kinds, and a group whose box kind is negative, give
  // their own origin. The point is then taken into the world.
  if (Atlas::ObjectNodeKind(element) == kKindGroup) {
    RegionBox box;
    Group_GetBoundsRecord(const_cast<Element*>(element), &box);
    if (box.kind >= 0)
      centre.Set((box.corners[0][0] + box.corners[7][0]) / 2, (box.corners[0][1] + box.corners[7][1]) / 2,
                 (box.corners[0][2] + box.corners[7][2]) / 2);
  }
  return centre.TransformPoint(world);
}

// ---------------------------------------------------------------------------
// Auto Bank

bool ConstraintEngineAutoBank::DrivesChannel(std::int32_t id) const {
  // The roll counts as driven only while automatic roll is on; the other channels follow the
  // option bits.
  return enabled && (id != 1110 || AutoRoll()) && ConstraintOptionsDrive(options, id);
}

bool ConstraintEngineAutoBank::AcceptsTarget(const Element* element) const { return IsFull(element); }

double ConstraintEngineAutoBank::RollOf(const Atlas::Vector3& pb, const Atlas::Vector3& p0,
                                        const Atlas::Vector3& pa) const {
  // Finds the bank in degrees from three points of the path: behind, now and ahead. It reads the
  // bend as an arc of a circle and takes the size from that arc's speed and the gravity, the sign
  // from the side of the turn.
  Atlas::Vector3 path;
  Atlas::Vector3::Difference(path, pa, pb);
  const double l = path.Length();
  // The negated comparison also catches NaN, here and in the tests below.
  if (!AutoRoll() || !(l > 0.0001)) return 0.0;
  Atlas::Vector3 d = path;
  d.Normalize();
  Atlas::Vector3 u, v;
  // Both arms point backwards along the path, so on a straight path they are parallel and their
  // dot product is 1.
  Atlas::Vector3::Difference(u, pb, p0);
  Atlas::Vector3::Difference(v, p0, pa);
  const double lu = u.Length(), lv = v.Length();
  // Two samples at the same place give an arm without direction, and scaling by its inverse length
  // would divide by 0.
  if (!(lu > 0.0) || !(lv > 0.0)) return 0.0;
  u.Scale(1.0 / lu);
  v.Scale(1.0 / lv);
  const double c = u.Dot(v);
  // A cosine of 0.995 is a bend of about 5.7 degrees; anything gentler counts as straight and gets
  // no bank.
  if (!(c < 0.995)) return 0.0;
  const double g = gravity.Length();
  if (!(g >= 1e-9)) return 0.0;  // no gravity, no banking
  // The side of the turn in the banking frame of the path and gravity.
  Atlas::Vector3 vu, n;
  v.Cross(vu, u);
  d.Cross(n, vu);
  n.Normalize();
  Atlas::Vector3 up = gravity;
  // On a path along the gravity axis there is no sideways direction to judge by, so z stands in as
  // up.
  if (Atlas::Vector3AreParallel(d, up)) up.Set(0, 0, 1);
  Atlas::Matrix4 frame;
  Atlas::MatrixLookRotation(frame, d.x, d.y, d.z, up.x, up.y, up.z);
  n.TransformDirection(frame);
  const double side = n.x < 0.0 ? -1.0 : 1.0;
  const double turn = std::acos(std::clamp(c, -1.0, 1.0)) * kConstraintDegrees;
  // The chord from behind to ahead and its angle give the circle: two arms of length 1 meeting at
  // 90 degrees have a chord of 1.414 and a radius of 1.
  const double radius = (l / 2.0) / std::sin(turn / 2.0 * kToRadians);
  const double span = anticipate + backtrack;
  // Arc length over the time between the outer samples. With both look-ahead times at 0 the speed,
  // and with it the roll, is 0.
  const double speed = span > 0.0 ? radius * (turn / 360.0 * 2.0 * 3.1415927) / span : 0.0;
  double roll = std::atan(speed * speed / (g * radius * radius)) * kConstraintDegrees;
  // The limit is applied before the sign, so it holds for both sides: 50 degrees with a limit of
  // 30 on the negative side becomes -30.
  roll = std::min(roll, maxRoll);
  return roll * side;
}

void ConstraintEngineAutoBank::Evaluate(const std::vector<ConstraintEvaluationEntry>& targets) {
  Element* e = owner;
  if (!e) return;
  if (enabled && Element_GetChannels(e)) {
    const ConstraintSelfShares w = ConstraintSelfSharesOf(e, targets);
    // The clamp keeps samples inside the time range. At its first frame the sample behind falls on
    // the present one, RollOf meets an arm of length 0 and gives no bank, while the direction
    // still comes from the sample ahead.
    const double now = ConstraintCurrentTime();
    auto positionAt = [e](double time) {
      const ChannelTiming timing = SampleAt(time);
      double p[3] = {};
      Element_GetPosition(e, &timing, p);
      return Of(p);
    };
    // Now last: each sample leaves the element's channels at its time, and
    // the element stays where it is now.
    const Atlas::Vector3 pb = positionAt(ConstraintClampTime(now - backtrack)),
                         pa = positionAt(ConstraintClampTime(now + anticipate)), p0 = positionAt(now);
    Atlas::Vector3 d;
    Atlas::Vector3::Difference(d, pa, pb);
    // An element that does not move between the samples has no heading and keeps its rotation.
    if (d.LengthSquared() > 0.0) {
      d.Normalize();
      double r = RollOf(pb, p0, pa);
      Atlas::Matrix4 cached, rotation, back;
      Element_GetCachedMatrix4(e, &cached);
      Atlas::MatrixRotationPart(cached, rotation);
      // Transposing inverts a pure rotation; d is then expressed in the space of the cached
      // matrix, where the stored values live.
      Atlas::MatrixTranspose(rotation, back);
      d.TransformDirection(back);
      const bool writeRoll = !((options >> 6) & 1u) && AutoRoll();
      const std::int32_t mode = ConstraintRotationModeOf(e);
      if (mode == 1 || mode == 2) {
        Channel* head = Element_GetChannels(e);
        double p[3] = {}, q[3] = {}, r0 = 0.0;
        const ChannelTiming at = SampleAt(now);
        Element_GetPosition(e, &at, p);
        Element_GetRotationRoll(e, &at, q, &r0);
        Atlas::Vector3 pq;
        Atlas::Vector3::Difference(pq, Of(q), Of(p));
        const double m = pq.Length();
        // Mode 1 needs the vector channel 1100. A reference point lying on the position has no
        // distance to keep, so nothing is stored then.
        const bool hasChannels = mode == 2 || Channel_FindById(head, 1100);
        if (hasChannels && m > 0.0) {
          if (w.self != 0.0) {
            // pq becomes a unit vector times the own share, so both directions enter the sum by
            // weight alone and not by distance.
            pq.Scale(w.self / m);
            d.Scale(w.computed).Add(pq).Scale(1.0 / (w.self + w.computed)).Normalize();
            // The roll moves from the own value along the shorter way: from 350 to 10 degrees with
            // even shares it goes +10 to 360, not back through 180.
            r = r0 + ShortestTurn(r0, r) * w.computed / (w.self + w.computed);
          }
          // The reference point keeps its distance m and changes direction alone.
          const double point[3] = {p[0] + m * d.x, p[1] + m * d.y, p[2] + m * d.z};
          ConstraintStoreReference(e, point, ConstraintRotationMask(options));
          // ConstraintStoreReference leaves the roll channel alone, so the roll is stored here
          // under its own conditions.
          if (writeRoll)
            if (Channel* roll = Channel_FindById(head, 1110)) Channel_StoreCurrent(roll, ValueTypeDouble, &r);
        }
      } else if (mode == 3) {
        Atlas::Matrix4 o, b;
        // LookOrientation takes radians, while RollOf answers in degrees.
        LookOrientation(e, d, writeRoll ? r * kRadiansPerDegree : 0.0, o);
        ConstraintBaseFrameMatrix(e, &b);
        StoreOrientation(e, o, b, w, options);
      }
    }
  }
  // Runs for a disabled engine and a motionless element too, so the matrices follow the channels,
  // which sampling may have left at another state.
  UpdateElement(e);
}

void ConstraintEngineAutoBank::Write(Atlas::Strm_Stream& s) {
  // Four words, counting the tag, then six doubles. Read takes them in the same order, so a change
  // here needs a new tag.
  Atlas::Strm_Write32(s, 1001);
  Atlas::Strm_Write32(s, options);
  Atlas::Strm_Write32(s, enabled ? 1 : 0);
  Atlas::Strm_Write32(s, rollWord);
  for (double v : {gravity.x, gravity.y, gravity.z, maxRoll, backtrack, anticipate}) Atlas::Strm_WriteDouble(s, v);
}

void ConstraintEngineAutoBank::Read(Atlas::Strm_Stream& s, std::int32_t count) {
  Body body(s, count);
  const auto tag = body.Word();
  if (!tag || (*tag != 1000 && *tag != 1001)) return;
  const auto word = body.Word();
  // Layout 1000 has no word for the switch; an engine stored that way is read as enabled.
  std::optional<std::uint32_t> on = 1u;
  if (*tag == 1001) on = body.Word();
  const auto roll = body.Word();
  double v[6];
  for (double& d : v) {
    const auto read = body.Double();
    if (!read) return;
    d = *read;
  }
  // Fields are assigned after the whole block has been read, so a short block leaves the engine as
  // it was. Any switch word other than 1 means disabled.
  if (!word || !on || !roll) return;
  options = *word;
  enabled = *on == 1;
  rollWord = *roll;
  gravity.Set(v[0], v[1], v[2]);
  maxRoll = v[3];
  backtrack = v[4];
  anticipate = v[5];
}

void ConstraintEngineAutoBank::CopyTo(ConstraintEngine& other) const {
  if (auto* to = dynamic_cast<ConstraintEngineAutoBank*>(&other)) {
    to->options = options;
    to->enabled = enabled;
    to->rollWord = rollWord;
    to->gravity = gravity;
    to->maxRoll = maxRoll;
    to->backtrack = backtrack;
    to->anticipate = anticipate;
  }
}

// ---------------------------------------------------------------------------
// Auto Look

bool ConstraintEngineAutoLook::DrivesChannel(std::int32_t id) const {
  // Auto Look never rolls, so 1110 stays free whatever the options say.
  return enabled && id != 1110 && ConstraintOptionsDrive(options, id);
}

bool ConstraintEngineAutoLook::AcceptsTarget(const Element* element) const { return IsFull(element); }

void ConstraintEngineAutoLook::Evaluate(const std::vector<ConstraintEvaluationEntry>& targets) {
  Element* e = owner;
  if (!e) return;
  if (enabled) {
    const ConstraintSelfShares w = ConstraintSelfSharesOf(e, targets);
    Atlas::Vector3 t;
    if (!w.others.empty()) {
      // The owner was split off before, so these shares are among the other targets alone; its own
      // weight comes in later through w.self.
      const std::vector<double> shares = ConstraintShares(w.others);
      for (std::size_t i = 0; i < w.others.size(); ++i) {
        Atlas::Vector3 centre = ConstraintBoxCentre(w.others[i].element);
        t.Add(centre.Scale(shares[i]));
      }
    }
    // The cached matrix and the pivot are read below and must reflect the present position.
    UpdateElement(e);
    Atlas::Matrix4 cached;
    Element_GetCachedMatrix4(e, &cached);
    const std::int32_t mode = ConstraintRotationModeOf(e);
    Channel* head = Element_GetChannels(e);
    if (mode == 2 || (mode == 1 && Channel_FindById(head, 1100))) {
      Atlas::Matrix4 inverse;
      // The target is a world point, but the reference point is stored in the space of the cached
      // matrix. If that has no inverse, the world coordinates are used.
      if (Atlas::MatrixInvert(cached, inverse)) t.TransformPoint(inverse);
      double q[3] = {}, roll = 0.0;
      const ChannelTiming now = SampleAt(ConstraintCurrentTime());
      Element_GetRotationRoll(e, &now, q, &roll);
      // Mixes points, not directions: equal weights put the reference point halfway between the
      // target and its own present place.
      if (w.self != 0.0) t.Scale(w.computed).Add(Of(q).Scale(w.self)).Scale(1.0 / (w.computed + w.self));
      const double point[3] = {t.x, t.y, t.z};
      ConstraintStoreReference(e, point, ConstraintRotationMask(options));
    } else if (mode == 3) {
      Atlas::Vector3 d;
      Atlas::Vector3::Difference(d, t, WorldPivot(e));
      Atlas::Matrix4 o, frame;
      LookOrientation(e, d, 0.0, o);
      // The look direction is in world space here. Under a parent the inverse of the cached matrix
      // brings the orientation into local space, reduced to its rotation so that scale and offset
      // do not leak into the angles; without a parent the base frame serves.
      if (Element_GetParent(e)) {
        if (!Atlas::MatrixInvert(cached, frame)) frame.SetIdentity();
        Atlas::MatrixRotationPart(Atlas::Matrix4(frame), frame);
      } else {
        ConstraintBaseFrameMatrix(e, &frame);
      }
      StoreOrientation(e, o, frame, w, options);
    }
  }
  UpdateElement(e);
}

void ConstraintEngineAutoLook::Write(Atlas::Strm_Stream& s) {
  Atlas::Strm_Write32(s, 1002);
  Atlas::Strm_Write32(s, options);
  Atlas::Strm_Write32(s, enabled ? 1 : 0);
}

void ConstraintEngineAutoLook::Read(Atlas::Strm_Stream& s, std::int32_t count) {
  Body body(s, count);
  const auto tag = body.Word();
  if (!tag || (*tag != 1001 && *tag != 1002)) return;
  const auto word = body.Word();
  if (!word) return;
  // Layout 1001 has no switch word and leaves `enabled` as it stands. In layout 1002 a missing
  // switch also leaves the options unread.
  if (*tag == 1002) {
    const auto on = body.Word();
    if (!on) return;
    enabled = *on == 1;
  }
  options = *word;
}

void ConstraintEngineAutoLook::CopyTo(ConstraintEngine& other) const {
  if (auto* to = dynamic_cast<ConstraintEngineAutoLook*>(&other)) {
    to->options = options;
    to->enabled = enabled;
  }
}

// ---------------------------------------------------------------------------
// Registration

void ConstraintKinds_Register() {
  // A second call adds nothing, which would otherwise double the kinds and give them new ids.
  if (ConstraintKindCount() != 0) return;
  // The kinds are static because the registry keeps their addresses and engines go on referring to
  // their kind.
  static LookAheadKind<ConstraintEngineAutoLook> autoLook(1, kAutoLookCode);
  static LookAheadKind<ConstraintEngineAutoBank> autoBank(2, kAutoBankCode);
  static AimKind aim;
  // The order fixes indices and ids: Auto Look gets 10001, Auto Bank 10002, Aim 10003, up to 10009
  // for the pole vector. A kind put in the middle would shift all those after it.
  const std::pair<ConstraintEngineInventory*, std::int32_t> kinds[] = {
      {&autoLook, 5},
      {&autoBank, 5},
      {&aim, 5},
      {&ConstraintPointKind(), 1},
      {&ConstraintOrientKind(), 5},
      {&ConstraintScaleKind(), 4},
      {&ConstraintNormalKind(), 5},
      {&ConstraintGeometryKind(), 3},
      {&ConstraintPoleVectorKind(), 2}};
  for (const auto& [kind, priority] : kinds) ConstraintInventoryRegister(kind, priority);
}

bool ConstraintChannelSetLocked(Element* element, const std::vector<std::int32_t>& ids) {
  // An empty list means the transform mode has no such channels, and that must not pass as locked.
  // A missing channel counts as free and so answers false.
  if (ids.empty()) return false;
  Channel* head = Element_GetChannels(element);
  for (std::int32_t id : ids)
    if (ConstraintChannelIsFree(Channel_FindById(head, id))) return false;
  return true;
}

bool ConstraintLockChannelSet(Element* element, const std::vector<std::int32_t>& ids) {
  // False here tells Attach's caller that the mode is unsuitable. Channels the element lacks are
  // passed over.
  if (ids.empty()) return false;
  for (std::int32_t id : ids)
    if (Channel* c = Channel_FindById(Element_GetChannels(element), id)) ConstraintChannelLock(element, c);
  return true;
}

const char* ConstraintListedKind::GetName() const {
  char buffer[256];
  std::uint32_t length = 0;
  // The text is kept in the kind so that the returned pointer outlives this call; the next GetName
  // of the same kind replaces it.
  name_ = GetIndStringLen(buffer, length, kConstraintKindNames, nameEntry_) ? std::string(buffer, length) : "";
  return name_.c_str();
}

ConstraintPrivBody::ConstraintPrivBody(Atlas::Strm_Stream& s, std::int32_t count) {
  if (count <= 0) return;
  // Takes at most what the stream still holds, so a count too large for it cannot ask for more.
  // The test above comes before the cast, which would turn a negative count into a huge one.
  const std::uint32_t n = std::min<std::uint32_t>(std::uint32_t(count), Atlas::Strm_BytesLeft(s));
  bytes_.resize(n);
  if (n) s.Read(bytes_.data(), n);
}

std::optional<std::uint32_t> ConstraintPrivBody::Word() {
  // A failed read does not move the position.
  if (at_ + 4 > bytes_.size()) return std::nullopt;
  std::uint32_t v = 0;
  // The highest byte comes first, whatever the machine's own order: 00 00 03 E9 is 1001.
  for (int i = 0; i < 4; ++i) v = v << 8 | bytes_[at_++];
  return v;
}

std::optional<double> ConstraintPrivBody::Double() {
  if (at_ + 8 > bytes_.size()) return std::nullopt;
  std::uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v = v << 8 | bytes_[at_++];
  double d;
  static_assert(sizeof d == sizeof v);
  // Copying the bits is the defined way to read the integer as a double.
  std::memcpy(&d, &v, sizeof d);
  return d;
}

bool ConstraintPrivBody::Vectors(Atlas::Vector3* out, int n) {
  for (int i = 0; i < n; ++i) {
    // Separate declarators are evaluated in order, so the values come as x, y, z; as arguments of
    // one call their order would be open.
    auto x = Double(), y = Double(), z = Double();
    // Vectors read before a failure stay in `out`, so callers should pass temporaries.
    if (!x || !y || !z) return false;
    out[i].Set(*x, *y, *z);
  }
  return true;
}

bool ConstraintRotationKind::IsApplicable(const Element* element) const {
  const std::int32_t mode = ConstraintRotationModeOf(element);
  return mode >= 1 && mode <= 3;
}

bool ConstraintRotationKind::IsAttached(Element* element) const {
  return ConstraintChannelSetLocked(element, RotationChannels(ConstraintRotationModeOf(element)));
}

bool ConstraintRotationKind::Attach(Element* element) {
  return ConstraintLockChannelSet(element, RotationChannels(ConstraintRotationModeOf(element)));
}

void ConstraintUpdateElement(Element* element) { UpdateElement(element); }

bool ConstraintIsFullElement(const Element* element) { return IsFull(element); }
