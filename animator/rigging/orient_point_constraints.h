#pragma once
// The Rotate (orient) and Position (point) constraint kinds: the weighted
// world orientation of the targets, and their weighted centre plus an
// offset, written into the constrained element's own channels.
#include <cstdint>

#include "animator/rigging/constraint_kinds.h"

constexpr std::int32_t kOrientCode = FourCode("rota");
constexpr std::int32_t kPointCode = FourCode("pont");

class ConstraintEngineOrient final : public ConstraintKindEngine {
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
  // The blended world orientation of the targets: each quaternion turned
  // into the hemisphere of the first before the sum, so that q and -q, the
  // same rotation, add up instead of cancelling.
  static Atlas::QuaternionD Blend(const std::vector<ConstraintEvaluationEntry>& targets);

  std::uint32_t options = 0;  // bits 0-2 rotation, 3-5 reference, 6 roll: set bits are left alone
  std::int32_t boxIds[7] = {};  // the option panel's boxes
};

class ConstraintEnginePoint final : public ConstraintKindEngine {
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

  std::uint32_t options = 0;  // bits 0-2 position X, Y, Z
  float offset[3] = {};
  float factor = 1.0f;
  std::int32_t fieldIds[4] = {};  // the option panel's factor and offset fields
  std::int32_t boxIds[3] = {};
};

// The weighted centre of the targets' bounds (each counts 1/n when every
// weight is 0).
Atlas::Vector3 ConstraintBlendedCentre(const std::vector<ConstraintEvaluationEntry>& targets);

ConstraintEngineInventory& ConstraintOrientKind();
ConstraintEngineInventory& ConstraintPointKind();
