/*
 * Turns a list of weighted targets into one rotation or one position and writes it to the
 * constrained element's own channels. Each kind is a single static object that names the channels
 * to lock and creates engines. An engine's Evaluate blends the targets in world space, brings the
 * result into the element's own frame, applies it under the options mask and only then updates the
 * element. DrivesChannel answers from the same option bits, so a masked component is neither
 * written nor reported as driven. Write and Read have to agree on the order of words in the
 * stream.
 */
#include "animator/rigging/orient_point_constraints.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/rigging/ik_handle_element.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_transform.h"
#include "animator/scene/hierarchy_link.h"
#include "animator/scene/transform_access.h"
#include "base/bit_fields.h"
#include "base/files/strm_stream.h"
#include "base/math/euler_angles.h"
#include "base/math/matrix.h"

namespace {

const ConstraintChannel kRotation[] = {{0, 1150}, {0, 0}};
const ConstraintChannel kPosition[] = {{0, 1010}, {0, 0}};

class OrientKind final : public ConstraintRotationKind {
 public:
  OrientKind() : ConstraintRotationKind(5, kOrientCode, kRotation) {}
  ConstraintEngine* CreateEngine(Element* element) override { return new ConstraintEngineOrient(*this, element); }
};

// Which channels hold the position depends on the element's position mode, so the mode is looked
// up anew in each call. IsAttached therefore tests the set that belongs to the present mode, the
// same one Attach would lock.
class PointKind final : public ConstraintListedKind {
 public:
  PointKind() : ConstraintListedKind(4, kPointCode, kPosition) {}
  bool IsApplicable(const Element* element) const override {
    const std::int32_t mode = ConstraintPositionModeOf(element);
    return mode == 1 || mode == 2;
  }
  bool IsAttached(Element* element) const override {
    return ConstraintChannelSetLocked(element, ConstraintPositionChannels(ConstraintPositionModeOf(element)));
  }
  bool Attach(Element* element) override {
    return ConstraintLockChannelSet(element, ConstraintPositionChannels(ConstraintPositionModeOf(element)));
  }
  ConstraintEngine* CreateEngine(Element* element) override { return new ConstraintEnginePoint(*this, element); }
};

// The rotation part of the target's world matrix with unit rows.
Atlas::Matrix4 WorldRotation(const Element* element) {
  Atlas::Matrix4 world, rotation;
  Element_GetWorldMatrix(element, &world);
  Atlas::MatrixRotationPart(world, rotation);
  // Scale in the world matrix would otherwise leak into the quaternion and the z axis taken from
  // it. A row (0, 3, 4) has length 5 and becomes (0, 0.6, 0.8); a row of length 0 is left as it
  // is, which avoids a division by zero.
  for (int r = 0; r < 3; ++r) {
    const double length = std::hypot(rotation.m[r][0], rotation.m[r][1], rotation.m[r][2]);
    if (length > 0)
      for (int c = 0; c < 3; ++c) rotation.m[r][c] /= length;
  }
  return rotation;
}

}  // namespace

ConstraintEngineInventory& ConstraintOrientKind() {
  // Built on the first call and shared by all later ones; engines are handed a reference to this
  // object, so it has to outlive them.
  static OrientKind kind;
  return kind;
}

ConstraintEngineInventory& ConstraintPointKind() {
  static PointKind kind;
  return kind;
}

Atlas::Vector3 ConstraintBlendedCentre(const std::vector<ConstraintEvaluationEntry>& targets) {
  const std::vector<double> shares = ConstraintShares(targets);
  Atlas::Vector3 sum;
  for (std::size_t i = 0; i < targets.size(); ++i) {
    Atlas::Vector3 centre = ConstraintBoxCentre(targets[i].element);
    // Scale changes centre in place before it is added. Shares of 0.25 and 0.75 with centres at x
    // = 0 and x = 8 give x = 6.
    sum.Add(centre.Scale(shares[i]));
  }
  return sum;
}

// ---------------------------------------------------------------------------
// Orient

bool ConstraintEngineOrient::DrivesChannel(std::int32_t id) const { return ConstraintOptionsDrive(options, id); }

bool ConstraintEngineOrient::AcceptsTarget(const Element* element) const {
  // The owner is refused because its own result would feed back into the next evaluation.
  return ConstraintIsFullElement(element) && element != owner;
}

Atlas::QuaternionD ConstraintEngineOrient::Blend(const std::vector<ConstraintEvaluationEntry>& targets) {
  // When the weights sum to 0 the scaling below is skipped, so each target counts equally instead
  // of the sums collapsing to zero.
  const bool weighted = ConstraintWeightSum(targets) != 0.0;
  Atlas::Vector3 zSum;
  Atlas::QuaternionD q{0, 0, 0, 0}, first;
  for (std::size_t i = 0; i < targets.size(); ++i) {
    const Atlas::Matrix4 m = WorldRotation(targets[i].element);
    Atlas::Vector3 z(0, 0, 1);
    z.TransformDirection(m);
    Atlas::QuaternionD t;
    t.FromMatrix(m);
    if (i == 0) first = t;
    // The sign is settled before the weight is applied. With first = (0, 0, 0, 1), a target of (0,
    // 0, 0, -1) gives a dot product of -1 and is negated, so the two reinforce each other.
    if (first.x * t.x + first.y * t.y + first.z * t.z + first.w * t.w < 0.0) t = {-t.x, -t.y, -t.z, -t.w};
    if (weighted) {
      const float w = targets[i].weight;
      z.Scale(w);
      t = {t.x * w, t.y * w, t.z * w, t.w * w};
    }
    zSum.Add(z);
    Atlas::QuaternionD::Sum(q, q, t);
  }
  zSum.Normalize();
  q.Normalize();
  Atlas::Matrix4 m;
  q.ToMatrix(m);
  Atlas::Vector3 z(0, 0, 1);
  z.TransformDirection(m);
  // Rounding may carry the single-precision cosine past 1.
  const float d = std::clamp(float(z.Dot(zSum)), -1.0f, 1.0f);
  // d is the cosine between the z axis of the blended quaternion and the normalised sum of the
  // targets' z axes; at exactly 1 the two agree and there is no angle to add.
  if (d != 1.0f) q.AddAngle(std::acos(d));
  return q;
}

void ConstraintEngineOrient::Evaluate(const std::vector<ConstraintEvaluationEntry>& targets) {
  Element* e = owner;
  if (!e || targets.empty()) return;
  const Atlas::QuaternionD q = Blend(targets);
  // The world orientation as the element's own: the parent's frame taken
  // off, then the element's base frame.
  Atlas::Matrix4 m, p, b;
  q.ToMatrix(m);
  ConstraintParentInverseMatrix(e, &p);
  Atlas::Matrix4 pr;
  Atlas::MatrixRotationPart(p, pr);
  Atlas::Matrix4::Multiply(m, m, pr);
  ConstraintBaseFrameMatrix(e, &b);
  Atlas::Matrix4::Multiply(m, m, b);
  // The angles are extracted in the element's own Euler order, since the same three numbers in
  // another order would describe a different rotation.
  Atlas::EulerAngles angles(0, 0, 0, Element_GetEulerOrder(e));
  angles.SetFromMatrix(m);
  ConstraintApplyRotation(e, angles.x, angles.y, angles.z, ConstraintRotationMask(options));
  ConstraintUpdateElement(e);
}

void ConstraintEngineOrient::Write(Atlas::Strm_Stream& s) { ConstraintWriteOptionsBody(s, options); }

void ConstraintEngineOrient::Read(Atlas::Strm_Stream& s, std::int32_t count) {
  ConstraintReadOptionsBody(s, count, options);
}

void ConstraintEngineOrient::CopyTo(ConstraintEngine& other) const {
  if (auto* to = dynamic_cast<ConstraintEngineOrient*>(&other)) to->options = options;
}

// ---------------------------------------------------------------------------
// Point

bool ConstraintEnginePoint::DrivesChannel(std::int32_t id) const {
  // The position channel as a whole counts as driven even when component bits are set. For a
  // single component the id gives the bit: 1040 yields (1040 - 1030) / 10 = 1, so it is driven
  // only while bit 1 is clear.
  if (id == 1010) return true;
  if (id == 1030 || id == 1040 || id == 1050) return !((options >> ((id - 1030) / 10)) & 1u);
  return false;
}

bool ConstraintEnginePoint::AcceptsTarget(const Element* element) const {
  return ConstraintIsFullElement(element) && element != owner;
}

void ConstraintEnginePoint::Evaluate(const std::vector<ConstraintEvaluationEntry>& targets) {
  Element* e = owner;
  if (!e || targets.empty()) return;
  const Atlas::Vector3 centre = ConstraintBlendedCentre(targets);
  // The offset is scaled by the factor and added along the world axes, before the parent's frame
  // is taken off: offset 2, factor 0.5 and centre 10 give 11.
  Atlas::Vector3 p(offset[0] * double(factor) + centre.x, offset[1] * double(factor) + centre.y,
                   offset[2] * double(factor) + centre.z);
  // Into the frame the position channels are kept in.
  if (Element_GetParent(e)) {
    Atlas::Matrix4 inverse;
    ConstraintParentInverseMatrix(e, &inverse);
    p.TransformPoint(inverse);
  }
  ConstraintApplyPosition(e, p, options);
  // The handle has just been moved, so an earlier solution no longer counts; the flag is cleared
  // before the update below.
  if (IKHandleIsActive(e)) IKHandleClearSolvedFlag(e);
  ConstraintUpdateElement(e);
}

void ConstraintEnginePoint::Write(Atlas::Strm_Stream& s) {
  Atlas::Strm_Write32(s, 1001);
  // The floats go out as their raw 32-bit patterns, which keeps them exact. With the tag and the
  // options the body is six words long.
  for (float v : {offset[0], offset[1], offset[2], factor}) {
    std::uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    Atlas::Strm_Write32(s, bits);
  }
  Atlas::Strm_Write32(s, options);
}

void ConstraintEnginePoint::Read(Atlas::Strm_Stream& s, std::int32_t count) {
  ConstraintPrivBody body(s, count);
  const auto tag = body.Word();
  // Tag 1000 marks a body without the options word, in which case the engine keeps the options it
  // has. Any other unknown tag leaves the engine unchanged.
  if (!tag || (*tag != 1000 && *tag != 1001)) return;
  float values[4];
  for (float& v : values) {
    const auto word = body.Word();
    if (!word) return;
    std::memcpy(&v, &*word, sizeof v);
  }
  std::uint32_t readOptions = options;
  if (*tag == 1001) {
    const auto word = body.Word();
    if (!word) return;
    readOptions = *word;
  }
  // Nothing is assigned until every expected word has arrived, so a body that ends early cannot
  // leave a half-read engine.
  std::copy(values, values + 3, offset);
  factor = values[3];
  options = readOptions;
}

void ConstraintEnginePoint::CopyTo(ConstraintEngine& other) const {
  // An engine of another type is left untouched. Only the settings are copied; the field and box
  // ids belong to a panel and stay behind.
  if (auto* to = dynamic_cast<ConstraintEnginePoint*>(&other)) {
    to->options = options;
    std::copy(offset, offset + 3, to->offset);
    to->factor = factor;
  }
}
