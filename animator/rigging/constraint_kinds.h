#pragma once
// The nine constraint kinds and the engines of those that turn an element
// toward its targets.
#include <cstdint>

#include "animator/rigging/constraint_engine.h"
#include "base/math/quaternion.h"
#include "base/math/vector3.h"

constexpr std::int32_t FourCode(const char (&c)[5]) {
  return std::int32_t(std::uint32_t(std::uint8_t(c[0])) << 24 | std::uint32_t(std::uint8_t(c[1])) << 16 |
                      std::uint32_t(std::uint8_t(c[2])) << 8 | std::uint32_t(std::uint8_t(c[3])));
}

constexpr std::int32_t kAimCode = FourCode("aimc");
constexpr std::int32_t kAutoBankCode = FourCode("abnk");
constexpr std::int32_t kAutoLookCode = FourCode("lkat");

// The element's rotation representation (bits 4-7 of its option bits): 1 a
// reference point vector 1100 with roll 1110, 2 the reference point as 1240,
// 1250, 1260 with roll 1110, 3 Euler angles 1120, 1130, 1140.
std::int32_t ConstraintRotationModeOf(const Element* element);

// The three vectors of an aim.
struct AimSettings {
  Atlas::Vector3 aimAxis{0, 1, 0};
  Atlas::Vector3 localUp{0, 1, 0};
  Atlas::Vector3 globalUp{0, 1, 0};
};

class ConstraintEngineAim final : public ConstraintKindEngine {
 public:
  using ConstraintKindEngine::ConstraintKindEngine;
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
};

// Registers the nine kinds in their fixed order, once.
void ConstraintKinds_Register();
