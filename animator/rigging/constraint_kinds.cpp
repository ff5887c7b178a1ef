#include "animator/rigging/constraint_kinds.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_transform.h"
#include "base/bit_fields.h"
#include "base/files/strm_stream.h"
#include "base/math/euler_angles.h"
#include "base/math/matrix.h"

namespace {

// A 'priv' body read whole before it is parsed: a cut body leaves the
// engine's settings as they were and nothing past the chunk is read.
class Body {
 public:
  Body(Atlas::Strm_Stream& s, std::int32_t count) {
    if (count <= 0) return;
    const std::uint32_t n = std::min<std::uint32_t>(std::uint32_t(count), Atlas::Strm_BytesLeft(s));
    bytes_.resize(n);
    if (n) s.Read(bytes_.data(), n);
  }
  std::optional<std::uint32_t> Word() {
    if (at_ + 4 > bytes_.size()) return std::nullopt;
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = v << 8 | bytes_[at_++];
    return v;
  }
  std::optional<double> Double() {
    if (at_ + 8 > bytes_.size()) return std::nullopt;
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v = v << 8 | bytes_[at_++];
    double d;
    static_assert(sizeof d == sizeof v);
    std::memcpy(&d, &v, sizeof d);
    return d;
  }
  bool Vectors(Atlas::Vector3* out, int n) {
    for (int i = 0; i < n; ++i) {
      auto x = Double(), y = Double(), z = Double();
      if (!x || !y || !z) return false;
      out[i].Set(*x, *y, *z);
    }
    return true;
  }

 private:
  std::vector<std::uint8_t> bytes_;
  std::size_t at_ = 0;
};

Atlas::Vector3 WorldPivot(const Element* element) {
  Atlas::Matrix4 world;
  Element_GetWorldMatrix(element, &world);
  return {world.m[3][0], world.m[3][1], world.m[3][2]};
}

void UpdateElement(Element* element) {
  Element_Update(element);
  Element_UpdateMatrices(element);
}

bool IsFull(const Element* element) { return element && Atlas::ObjectNodeClass(element) == kStorageFull; }

// The rotation channels of a rotation mode.
std::vector<std::int32_t> RotationChannels(std::int32_t mode) {
  switch (mode) {
    case 1: return {1100, 1110};
    case 2: return {1240, 1250, 1260, 1110};
    case 3: return {1120, 1130, 1140};
    default: return {};
  }
}

const ConstraintChannel kRotation[] = {{0, 1150}, {0, 0}};
const ConstraintChannel kPosition[] = {{0, 1010}, {0, 0}};
const ConstraintChannel kScale[] = {{0, 1230}, {0, 0}};
const ConstraintChannel kGeometry[] = {{0, 1010}, {0, 1150}, {0, 0}};
const ConstraintChannel kPoleVector[] = {{21, 2010}, {21, 2020}, {21, 2030}, {0, 0}};

// A kind listed for the menus and files whose engine this program lacks.
class ListedKind : public ConstraintEngineInventory {
 public:
  ListedKind(const char* name, std::int32_t code, const ConstraintChannel* channels)
      : name_(name), code_(code), channels_(channels) {}
  const char* GetName() const override { return name_; }
  std::int32_t GetTypeCode() const override { return code_; }
  const ConstraintChannel* GetChannelList() const override { return channels_; }
  bool IsApplicable(const Element*) const override { return false; }
  bool IsAttached(Element*) const override { return true; }
  bool Attach(Element*) override { return false; }
  ConstraintEngine* CreateEngine(Element*) override { return nullptr; }

 private:
  const char* name_;
  std::int32_t code_;
  const ConstraintChannel* channels_;
};

class AimKind final : public ListedKind {
 public:
  AimKind() : ListedKind("Aim", kAimCode, kRotation) {}
  bool IsApplicable(const Element* element) const override {
    const std::int32_t mode = ConstraintRotationModeOf(element);
    return mode >= 1 && mode <= 3;
  }
  bool IsAttached(Element* element) const override {
    const std::vector<std::int32_t> ids = RotationChannels(ConstraintRotationModeOf(element));
    if (ids.empty()) return false;
    Channel* head = Element_GetChannels(element);
    for (std::int32_t id : ids)
      if (ConstraintChannelIsFree(Channel_FindById(head, id))) return false;
    return true;
  }
  bool Attach(Element* element) override {
    const std::vector<std::int32_t> ids = RotationChannels(ConstraintRotationModeOf(element));
    if (ids.empty()) return false;
    for (std::int32_t id : ids)
      if (Channel* c = Channel_FindById(Element_GetChannels(element), id)) ConstraintChannelLock(element, c);
    return true;
  }
  ConstraintEngine* CreateEngine(Element* element) override { return new ConstraintEngineAim(*this, element); }
};

}  // namespace

std::int32_t ConstraintRotationModeOf(const Element* element) {
  return std::int32_t(Atlas::GetBitField32(Element_GetOptionBits(element), 4, 4));
}

// ---------------------------------------------------------------------------
// Aim

bool ConstraintEngineAim::DrivesChannel(std::int32_t id) const {
  switch (id) {
    case 1100: case 1150: return true;
    case 1120: case 1130: case 1140: return !((options >> ((id - 1120) / 10)) & 1u);
    case 1240: case 1250: case 1260: return !((options >> (3 + (id - 1240) / 10)) & 1u);
    case 1110: return !((options >> 6) & 1u);
    default: return false;
  }
}

bool ConstraintEngineAim::AcceptsTarget(const Element* element) const { return IsFull(element) && element != owner; }

Atlas::QuaternionD ConstraintEngineAim::AimRotation(const Atlas::Vector3& d, const Atlas::Matrix4& p) const {
  Atlas::QuaternionD q1;
  q1.SetRotationBetween(settings.aimAxis, d);
  Atlas::Vector3 g = settings.globalUp;
  g.TransformDirection(p).Normalize();
  Atlas::Vector3 u = settings.localUp;
  q1.RotateVector(u);
  Atlas::Vector3 du, dg, r, s;
  d.Cross(du, u);
  du.Cross(r, d);
  d.Cross(dg, g);
  dg.Cross(s, d);
  Atlas::QuaternionD q2;
  q2.SetRotationBetween(r, s);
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
  if (!e || targets.empty()) return;
  const auto order = std::int16_t(Element_GetRotationMode(e));
  const std::vector<double> shares = ConstraintShares(targets);
  Atlas::Vector3 t;
  for (std::size_t i = 0; i < targets.size(); ++i) {
    Atlas::Vector3 pivot = WorldPivot(targets[i].element);
    t.Add(pivot.Scale(shares[i]));
  }
  UpdateElement(e);
  Atlas::Matrix4 b, p;
  ConstraintBaseFrameMatrix(e, &b);
  ConstraintParentInverseMatrix(e, &p);
  Atlas::Vector3 d;
  Atlas::Vector3::Difference(d, t, WorldPivot(e));
  d.TransformDirection(p);
  const Atlas::QuaternionD q = AimRotation(d, p);
  Atlas::EulerAngles angles(0, 0, 0, order);
  angles.FromQuaternion(q);
  Atlas::Matrix4 m;
  angles.ToMatrix(m);
  Atlas::Matrix4::Multiply(m, m, b);
  angles.SetFromMatrix(m);
  ConstraintApplyRotation(e, angles.x, angles.y, angles.z, ConstraintRotationMask(options));
  UpdateElement(e);
}

void ConstraintEngineAim::Write(Atlas::Strm_Stream& s) {
  Atlas::Strm_Write32(s, 1002);
  Atlas::Strm_Write32(s, options);
  Atlas::Strm_Write32(s, 1000);
  for (const Atlas::Vector3* v : {&settings.aimAxis, &settings.localUp, &settings.globalUp}) {
    Atlas::Strm_WriteDouble(s, v->x);
    Atlas::Strm_WriteDouble(s, v->y);
    Atlas::Strm_WriteDouble(s, v->z);
  }
}

void ConstraintEngineAim::Read(Atlas::Strm_Stream& s, std::int32_t count) {
  Body body(s, count);
  const auto tag = body.Word();
  if (!tag || *tag < 1000 || *tag > 1002) return;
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
  Atlas::Vector3 v[3];
  if (!body.Vectors(v, 3)) return;
  options = readOptions;
  settings = {v[0], v[1], v[2]};
}

void ConstraintEngineAim::CopyTo(ConstraintEngine& other) const {
  if (auto* aim = dynamic_cast<ConstraintEngineAim*>(&other)) {
    aim->settings = settings;
    aim->options = options;
  }
}

// ---------------------------------------------------------------------------
// Registration

void ConstraintKinds_Register() {
  static bool done = false;
  if (done) return;
  done = true;
  static ListedKind autoLook("Auto Look", kAutoLookCode, kRotation);
  static ListedKind autoBank("Auto Bank", kAutoBankCode, kRotation);
  static AimKind aim;
  static ListedKind position("Position", FourCode("pont"), kPosition);
  static ListedKind rotate("Rotate", FourCode("rota"), kRotation);
  static ListedKind scale("Scale", FourCode("scal"), kScale);
  static ListedKind normal("Normal", FourCode("norm"), kRotation);
  static ListedKind geometry("Geometry", FourCode("geom"), kGeometry);
  static ListedKind poleVector("Pole Vector", FourCode("plvc"), kPoleVector);
  const std::pair<ConstraintEngineInventory*, std::int32_t> kinds[] = {
      {&autoLook, 5}, {&autoBank, 5}, {&aim, 5}, {&position, 1}, {&rotate, 5},
      {&scale, 4},    {&normal, 5},   {&geometry, 3}, {&poleVector, 2}};
  for (const auto& [kind, priority] : kinds) ConstraintInventoryRegister(kind, priority);
}
