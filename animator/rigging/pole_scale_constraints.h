#pragma once
// The Pole Vector and Scale constraint kinds: an IK handle's pole vector
// from the handle to the weighted centre of the targets, and the weighted
// scale of the targets.
#include <cstdint>

#include "animator/rigging/constraint_kinds.h"

constexpr std::int32_t kPoleVectorCode = FourCode("plvc");
constexpr std::int32_t kScaleCode = FourCode("scal");

class ConstraintEnginePoleVector final : public ConstraintKindEngine {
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

  std::uint32_t options = 0;  // bits 0-2 pole vector X, Y, Z
  std::int32_t boxIds[3] = {};  // the option panel's boxes
};

class ConstraintEngineScale final : public ConstraintKindEngine {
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

  std::uint32_t options = 0;  // bits 0-2 scale X, Y, Z
  bool useLocalScale = false;  // "Use Local Scale": the targets' own scale, not the accumulated one
  std::int32_t localScaleId = 0;  // the option panel's controls
  std::int32_t boxIds[3] = {};
};

ConstraintEngineInventory& ConstraintPoleVectorKind();
ConstraintEngineInventory& ConstraintScaleKind();
