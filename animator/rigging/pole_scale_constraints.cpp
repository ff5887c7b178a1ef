/*
 * Drives an IK handle's pole vector and an element's scale from weighted targets. A kind object
 * judges whether an element qualifies, locks the channels to be driven and makes an engine bound
 * to that element; the two accessors at the end of the kind code hand out the shared kind objects.
 * An engine's Evaluate blends its targets and stores the result as current values in the owner's
 * channels, passing over axes whose option bit is set. DrivesChannel reads the same bits, and
 * Write, Read and CopyTo carry them, so their meaning must stay the same in all of these.
 */
#include "animator/rigging/pole_scale_constraints.h"

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/rigging/ik_handle_element.h"
#include "animator/rigging/orient_point_constraints.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_transform.h"
#include "animator/scene/transform_access.h"
#include "base/bit_fields.h"
#include "base/files/strm_stream.h"

namespace {

// The first number is an element kind, 0 standing for any, and the {0, 0} pair ends the list. The
// scale list names only the group 1230; the components 1200 to 1220 match through it.
const ConstraintChannel kPoleVector[] = {{21, 2010}, {21, 2020}, {21, 2030}, {0, 0}};
const ConstraintChannel kScale[] = {{0, 1230}, {0, 0}};
const std::vector<std::int32_t> kPoleChannels = {2010, 2020, 2030};

std::int32_t ScaleModeOf(const Element* element) {
  return std::int32_t(Atlas::GetBitField32(Element_GetOptionBits(element), 12, 4));
}

// Mode 1 keeps the scale in one three-number channel, mode 2 in a channel for each axis. Other
// modes give an empty list, and ScaleKind::IsApplicable turns them down.
std::vector<std::int32_t> ScaleChannels(std::int32_t mode) {
  switch (mode) {
    case 1: return {1230};
    case 2: return {1200, 1210, 1220};
    default: return {};
  }
}

bool IsHandle(const Element* element) { return element && Atlas::ObjectNodeKind(element) == kKindIKHandle; }

class PoleVectorKind final : public ConstraintListedKind {
 public:
  PoleVectorKind() : ConstraintListedKind(9, kPoleVectorCode, kPoleVector) {}
  bool IsApplicable(const Element* element) const override { return IsHandle(element); }
  // A non-handle counts as attached, in step with Attach, which then locks nothing and still
  // returns true.
  bool IsAttached(Element* element) const override {
    return !IsHandle(element) || ConstraintChannelSetLocked(element, kPoleChannels);
  }
  bool Attach(Element* element) override {
    if (IsHandle(element)) ConstraintLockChannelSet(element, kPoleChannels);
    return true;
  }
  ConstraintEngine* CreateEngine(Element* element) override { return new ConstraintEnginePoleVector(*this, element); }
};

class ScaleKind final : public ConstraintListedKind {
 public:
  ScaleKind() : ConstraintListedKind(6, kScaleCode, kScale) {}
  bool IsApplicable(const Element* element) const override {
    const std::int32_t mode = ScaleModeOf(element);
    return mode == 1 || mode == 2;
  }
  bool IsAttached(Element* element) const override {
    return ConstraintChannelSetLocked(element, ScaleChannels(ScaleModeOf(element)));
  }
  bool Attach(Element* element) override {
    return ConstraintLockChannelSet(element, ScaleChannels(ScaleModeOf(element)));
  }
  ConstraintEngine* CreateEngine(Element* element) override { return new ConstraintEngineScale(*this, element); }
};

}  // namespace

// The kind is built on the first call and lives until the program ends. Engines are constructed
// with a reference to it, so it has to outlast them.
ConstraintEngineInventory& ConstraintPoleVectorKind() {
  static PoleVectorKind kind;
  return kind;
}

ConstraintEngineInventory& ConstraintScaleKind() {
  static ScaleKind kind;
  return kind;
}

// ---------------------------------------------------------------------------
// Pole vector

bool ConstraintEnginePoleVector::DrivesChannel(std::int32_t id) const {
  // Ids run in tens, so (id - 2010) / 10 is the axis: 2030 gives 2 and tests bit 2. A set bit
  // leaves that axis alone. The id check comes first and keeps the shift count between 0 and 2.
  return (id == 2010 || id == 2020 || id == 2030) && !((options >> ((id - 2010) / 10)) & 1u);
}

bool ConstraintEnginePoleVector::AcceptsTarget(const Element* element) const {
  return ConstraintIsFullElement(element) && element != owner;
}

void ConstraintEnginePoleVector::Evaluate(const std::vector<ConstraintEvaluationEntry>& targets) {
  Element* h = owner;
  IKHandleElement* record = IKHandle_Record(h);
  if (!record || targets.empty()) return;
  const Atlas::Vector3 centre = ConstraintBlendedCentre(targets);
  // The update comes before the matrix is read, so the vector starts from the handle's present
  // place.
  ConstraintUpdateElement(h);
  Atlas::Matrix4 world;
  Element_GetWorldMatrix(h, &world);
  // Row 3 holds the position: a centre of (5, 2, 0) and a handle at (1, 2, 0) give (4, 0, 0). The
  // vector is not normalized.
  const double v[3] = {centre.x - world.m[3][0], centre.y - world.m[3][1], centre.z - world.m[3][2]};
  // The channels now hold a world vector, not one of the chain's base frame.
  record->poleRelative = 0;
  Channel* head = Element_GetChannels(h);
  for (int k = 0; k < 3; ++k)
    if (!((options >> k) & 1u)) Channel_StoreCurrent(Channel_FindById(head, 2010 + 10 * k), ValueTypeDouble, &v[k]);
  // Done after the stores, since a solution reached with the former pole vector no longer holds.
  if (IKHandleIsActive(h)) IKHandleClearSolvedFlag(h);
}

void ConstraintEnginePoleVector::Write(Atlas::Strm_Stream& s) { ConstraintWriteOptionsBody(s, options); }

void ConstraintEnginePoleVector::Read(Atlas::Strm_Stream& s, std::int32_t count) {
  ConstraintReadOptionsBody(s, count, options);
}

void ConstraintEnginePoleVector::CopyTo(ConstraintEngine& other) const {
  if (auto* to = dynamic_cast<ConstraintEnginePoleVector*>(&other)) to->options = options;
}

// ---------------------------------------------------------------------------
// Scale

bool ConstraintEngineScale::DrivesChannel(std::int32_t id) const {
  // The group channel stays driven even with axes excluded, because Evaluate rewrites it whole.
  if (id == 1230) return true;
  return (id == 1200 || id == 1210 || id == 1220) && !((options >> ((id - 1200) / 10)) & 1u);
}

bool ConstraintEngineScale::AcceptsTarget(const Element* element) const {
  return ConstraintIsFullElement(element) && element != owner;
}

void ConstraintEngineScale::Evaluate(const std::vector<ConstraintEvaluationEntry>& targets) {
  Element* e = owner;
  if (!e || targets.empty()) return;
  const std::vector<double> shares = ConstraintShares(targets);
  // Each target adds its share of its scale: shares 0.25 and 0.75 of scales 2 and 4 give 0.5 + 3 =
  // 3.5.
  double s[3] = {};
  for (std::size_t i = 0; i < targets.size(); ++i) {
    TransformRecord record;
    Element_CopyMatrixCache(targets[i].element, &record);
    const double* scale = useLocalScale ? record.ownScale : record.accumulatedScale;
    for (int k = 0; k < 3; ++k) s[k] += shares[i] * scale[k];
  }
  Channel* head = Element_GetChannels(e);
  const std::int32_t mode = ScaleModeOf(e);
  if (mode == 1) {
    double current[3];
    // One channel holds all three numbers, so the present scale is read first; an excluded axis is
    // then stored back unchanged.
    Element_GetScale(e, nullptr, current);
    for (int k = 0; k < 3; ++k)
      if (!((options >> k) & 1u)) current[k] = s[k];
    Channel_StoreCurrent(Channel_FindById(head, 1230), ValueTypeThree, current);
  } else if (mode == 2) {
    for (int k = 0; k < 3; ++k)
      if (!((options >> k) & 1u)) Channel_StoreCurrent(Channel_FindById(head, 1200 + 10 * k), ValueTypeDouble, &s[k]);
  }
  ConstraintUpdateElement(e);
}

// Three words: the tag 1001, the local-scale flag and the option bits. Read depends on this order.
void ConstraintEngineScale::Write(Atlas::Strm_Stream& s) {
  Atlas::Strm_Write32(s, 1001);
  Atlas::Strm_Write32(s, useLocalScale ? 1 : 0);
  Atlas::Strm_Write32(s, options);
}

void ConstraintEngineScale::Read(Atlas::Strm_Stream& s, std::int32_t count) {
  ConstraintPrivBody body(s, count);
  const auto tag = body.Word();
  // A tag 1000 body ends after the flag word, so the options stay as they are.
  if (!tag || (*tag != 1000 && *tag != 1001)) return;
  const auto local = body.Word();
  if (!local) return;
  std::uint32_t readOptions = options;
  if (*tag == 1001) {
    const auto word = body.Word();
    if (!word) return;
    readOptions = *word;
  }
  // Both members are set only once the whole body has been read, so a cut body changes neither. A
  // flag word of 2 reads as false.
  useLocalScale = *local == 1;
  options = readOptions;
}

void ConstraintEngineScale::CopyTo(ConstraintEngine& other) const {
  // An engine of another kind fails the cast and is left untouched.
  if (auto* to = dynamic_cast<ConstraintEngineScale*>(&other)) {
    to->options = options;
    to->useLocalScale = useLocalScale;
  }
}
