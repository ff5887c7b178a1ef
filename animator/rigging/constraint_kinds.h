#pragma once
// The nine constraint kinds and the engines of those that turn an element
// toward its targets.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "animator/rigging/constraint_engine.h"
#include "base/math/quaternion.h"
#include "base/math/vector3.h"

constexpr std::int32_t FourCode(const char (&c)[5]) {
  return std::int32_t(std::uint32_t(std::uint8_t(c[0])) << 24 | std::uint32_t(std::uint8_t(c[1])) << 16 |
                      std::uint32_t(std::uint8_t(c[2])) << 8 | std::uint32_t(std::uint8_t(c[3])));
}

// The string list of the kinds' display names, in registry order.
constexpr std::int16_t kConstraintKindNames = 30011;

constexpr std::int32_t kAimCode = FourCode("aimc");
constexpr std::int32_t kAutoBankCode = FourCode("abnk");
constexpr std::int32_t kAutoLookCode = FourCode("lkat");

// The element's rotation representation (bits 4-7 of its option bits): 1 a
// reference point vector 1100 with roll 1110, 2 the reference point as 1240,
// 1250, 1260 with roll 1110, 3 Euler angles 1120, 1130, 1140.
std::int32_t ConstraintRotationModeOf(const Element* element);

// The element's position representation (bits 0-3 of its option bits): 1 the
// vector 1010, 2 the three values 1030, 1040, 1050; and the channels each uses.
std::int32_t ConstraintPositionModeOf(const Element* element);
std::vector<std::int32_t> ConstraintPositionChannels(std::int32_t mode);

// Writes the point p (parent frame) into the element's position channels,
// axis by axis: an axis its joint locks, or whose bit (0-2) in `options` is
// set, keeps its value.
void ConstraintApplyPosition(Element* element, const Atlas::Vector3& p, std::uint32_t options);

// Whether a rotation kind with the option word writes the channel: a set
// bit (0-2 the angles, 3-5 the reference point, 6 the roll) excludes it.
bool ConstraintOptionsDrive(std::uint32_t options, std::int32_t id);

// The three vectors of an aim.
struct AimSettings {
  Atlas::Vector3 aimAxis{0, 1, 0};
  Atlas::Vector3 localUp{0, 1, 0};
  Atlas::Vector3 globalUp{0, 1, 0};
};

// The settings as the aim-type kinds store them: the word 1000, then the
// three vectors.
void ConstraintWriteAimBlock(Atlas::Strm_Stream& s, const AimSettings& settings);

// The body of a kind that keeps only its option word: 1001 and the word.
void ConstraintWriteOptionsBody(Atlas::Strm_Stream& s, std::uint32_t options);
void ConstraintReadOptionsBody(Atlas::Strm_Stream& s, std::int32_t count, std::uint32_t& options);

// The rotation that turns the settings' aim axis into the direction d
// (parent frame) and twists the local up axis toward the global up vector
// turned by p.
Atlas::QuaternionD ConstraintAimRotation(const AimSettings& settings, const Atlas::Vector3& d,
                                         const Atlas::Matrix4& p);

class ConstraintEngineAim final : public ConstraintKindEngine {
 public:
  using ConstraintKindEngine::ConstraintKindEngine;
  void SetupOptions(ConstraintOptionPanel& panel) override;
  void DrawOptions(ConstraintOptionPanel& panel) override;
  bool ToggleOption(ConstraintOptionPanel& panel, std::int32_t item, const std::function<void()>& undo) override;
  bool HitOption(ConstraintOptionPanel& panel, std::int32_t item, const std::function<void()>& undo) override;
  void Evaluate(const std::vector<ConstraintEvaluationEntry>& targets) override;
  bool DrivesChannel(std::int32_t channelId) const override;
  bool AcceptsTarget(const Element* element) const override;
  void Write(Atlas::Strm_Stream& s) override;
  void Read(Atlas::Strm_Stream& s, std::int32_t count) override;
  void CopyTo(ConstraintEngine& other) const override;
  // The rotation that turns the aim axis into the direction d (parent frame)
  // and twists the local up axis toward the global up vector turned by p.
  Atlas::QuaternionD AimRotation(const Atlas::Vector3& d, const Atlas::Matrix4& p) const;

  AimSettings settings;
  std::uint32_t options = 0;  // bits 0-2 rotation, 3-5 reference, 6 roll: set bits are left alone
  // The option panel's controls: the settings' nine fields, the seven boxes.
  std::int32_t fieldIds[9] = {};
  std::int32_t boxIds[7] = {};
};

// The shares the look-ahead kinds give the element's own orientation (S,
// the weight of its last entry among the targets) and the computed one (A,
// the mean weight of the other entries); with every weight 0 each entry
// counts 1.  `others` are the other entries with the weights used.
struct ConstraintSelfShares {
  double self = 0.0;
  double computed = 0.0;
  std::vector<ConstraintEvaluationEntry> others;
};
ConstraintSelfShares ConstraintSelfSharesOf(const Element* element, const std::vector<ConstraintEvaluationEntry>& targets);

// Euler angles (degrees, in the order given) of the rotation on the shortest
// arc from `computed` toward `own`, the shares A and S: S / (A + S) of the way.
void ConstraintMixRotation(std::int16_t order, const double computed[3], const double own[3], double a, double s,
                           double out[3]);

class ConstraintEngineAutoBank final : public ConstraintKindEngine {
 public:
  using ConstraintKindEngine::ConstraintKindEngine;
  void SetupOptions(ConstraintOptionPanel& panel) override;
  void DrawOptions(ConstraintOptionPanel& panel) override;
  bool ToggleOption(ConstraintOptionPanel& panel, std::int32_t item, const std::function<void()>& undo) override;
  bool HitOption(ConstraintOptionPanel& panel, std::int32_t item, const std::function<void()>& undo) override;
  void Evaluate(const std::vector<ConstraintEvaluationEntry>& targets) override;
  bool DrivesChannel(std::int32_t channelId) const override;
  bool AcceptsTarget(const Element* element) const override;
  void Write(Atlas::Strm_Stream& s) override;
  void Read(Atlas::Strm_Stream& s, std::int32_t count) override;
  void CopyTo(ConstraintEngine& other) const override;
  bool AutoRoll() const { return (rollWord & 1u) == 0; }
  // The roll (degrees) of a path through pb, p0 and pa sampled `span` apart
  // in time; 0 on a straight path and for zero gravity.
  double RollOf(const Atlas::Vector3& pb, const Atlas::Vector3& p0, const Atlas::Vector3& pa) const;

  std::uint32_t options = 0;  // bits 0-2 rotation, 3-5 reference, 6 roll
  bool enabled = true;
  std::uint32_t rollWord = 0;  // bit 0: automatic roll off
  Atlas::Vector3 gravity{0, 1, 0};
  double maxRoll = 90.0;
  double backtrack = 0.3;
  double anticipate = 0.3;
  // The option panel's controls: the enable and roll boxes, the fields
  // (gravity X, Y, Z, maximum roll, anticipate, backtrack), the seven
  // component boxes.
  std::int32_t enabledId = 0, rollId = 0;
  std::int32_t fieldIds[6] = {};
  std::int32_t boxIds[7] = {};
};

class ConstraintEngineAutoLook final : public ConstraintKindEngine {
 public:
  using ConstraintKindEngine::ConstraintKindEngine;
  void SetupOptions(ConstraintOptionPanel& panel) override;
  void DrawOptions(ConstraintOptionPanel& panel) override;
  bool ToggleOption(ConstraintOptionPanel& panel, std::int32_t item, const std::function<void()>& undo) override;
  void Evaluate(const std::vector<ConstraintEvaluationEntry>& targets) override;
  bool DrivesChannel(std::int32_t channelId) const override;
  bool AcceptsTarget(const Element* element) const override;
  void Write(Atlas::Strm_Stream& s) override;
  void Read(Atlas::Strm_Stream& s, std::int32_t count) override;
  void CopyTo(ConstraintEngine& other) const override;

  std::uint32_t options = 0;  // bits 0-2 rotation, 3-5 reference
  bool enabled = true;
  std::int32_t enabledId = 0;  // the option panel's controls
  std::int32_t boxIds[6] = {};
};

// The centre of the element's bounding box in world space: its pivot when it
// has no extent.
Atlas::Vector3 ConstraintBoxCentre(const Element* element);

// A 'priv' body read whole before it is parsed: a cut body leaves the
// engine's settings as they were and nothing past the chunk is read.
class ConstraintPrivBody {
 public:
  ConstraintPrivBody(Atlas::Strm_Stream& s, std::int32_t count);
  std::optional<std::uint32_t> Word();
  std::optional<double> Double();
  bool Vectors(Atlas::Vector3* out, int n);

 private:
  std::vector<std::uint8_t> bytes_;
  std::size_t at_ = 0;
};

// A kind listed for the menus and files; without an engine of its own it
// applies to nothing.
class ConstraintListedKind : public ConstraintEngineInventory {
 public:
  ConstraintListedKind(std::int16_t nameEntry, std::int32_t code, const ConstraintChannel* channels)
      : nameEntry_(nameEntry), code_(code), channels_(channels) {}
  // The name from the program's resources, read when asked: the resource
  // files open after the kinds register.
  const char* GetName() const override;
  std::int32_t GetTypeCode() const override { return code_; }
  const ConstraintChannel* GetChannelList() const override { return channels_; }
  bool IsApplicable(const Element*) const override { return false; }
  bool IsAttached(Element*) const override { return true; }
  bool Attach(Element*) override { return false; }
  ConstraintEngine* CreateEngine(Element*) override { return nullptr; }

 private:
  std::int16_t nameEntry_;
  mutable std::string name_;
  std::int32_t code_;
  const ConstraintChannel* channels_;
};

// A kind that writes the rotation channels of the element's rotation
// mode (1, 2 or 3) and locks them when attached: Aim and Rotate.
class ConstraintRotationKind : public ConstraintListedKind {
 public:
  using ConstraintListedKind::ConstraintListedKind;
  bool IsApplicable(const Element* element) const override;
  bool IsAttached(Element* element) const override;
  bool Attach(Element* element) override;
};

// Element_Update, then Element_UpdateMatrices.
void ConstraintUpdateElement(Element* element);
// Full elements (storage class 4) are the transform kinds' targets.
bool ConstraintIsFullElement(const Element* element);

// Whether every channel of the set is locked (false for an empty set), and
// locking them (false for an empty set).
bool ConstraintChannelSetLocked(Element* element, const std::vector<std::int32_t>& ids);
bool ConstraintLockChannelSet(Element* element, const std::vector<std::int32_t>& ids);

// Registers the nine kinds in their fixed order into an empty registry.
void ConstraintKinds_Register();
