#pragma once
// The Geometry and Normal constraint kinds: the element's parent is the
// probe; the element moves onto the targets' surface point nearest to it
// (Geometry) and, when asked, stands along the surface normal there (both).
#include <cstdint>

#include "animator/rigging/constraint_kinds.h"

constexpr std::int32_t kGeometryCode = FourCode("geom");
constexpr std::int32_t kNormalCode = FourCode("norm");

class ConstraintEngineGeometry final : public ConstraintKindEngine {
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

  bool useSurfaceNormal = false;  // "Use Surface Normal"
  AimSettings settings;
  std::uint32_t options = 0;  // bits 0-2 position, 3-5 rotation, 6-8 reference, 9 roll
  std::int32_t searchMode = 0;
  // The option panel's controls: the normal box, the ten component boxes,
  // the search popup, the settings' nine fields.
  std::int32_t normalBoxId = 0;
  std::int32_t boxIds[10] = {};
  std::int32_t searchId = 0;
  std::int32_t fieldIds[9] = {};
};

class ConstraintEngineNormal final : public ConstraintKindEngine {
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

  AimSettings settings;
  std::uint32_t options = 0;  // the aim layout: bits 0-2 rotation, 3-5 reference, 6 roll
  std::int32_t searchMode = 0;
  // The option panel's controls: the search popup, the seven component
  // boxes, the settings' nine fields.
  std::int32_t searchId = 0;
  std::int32_t boxIds[7] = {};
  std::int32_t fieldIds[9] = {};
};

ConstraintEngineInventory& ConstraintGeometryKind();
ConstraintEngineInventory& ConstraintNormalKind();
