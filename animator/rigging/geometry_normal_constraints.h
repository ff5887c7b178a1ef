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
};

class ConstraintEngineNormal final : public ConstraintKindEngine {
 public:
  using ConstraintKindEngine::ConstraintKindEngine;
  void Evaluate(const std::vector<ConstraintEvaluationEntry>& targets) override;
  bool DrivesChannel(std::int32_t channelId) const override;
  bool AcceptsTarget(const Element* element) const override;
  void Write(Atlas::Strm_Stream& s) override;
  void Read(Atlas::Strm_Stream& s, std::int32_t count) override;
  void CopyTo(ConstraintEngine& other) const override;

  AimSettings settings;
  std::uint32_t options = 0;  // the aim layout: bits 0-2 rotation, 3-5 reference, 6 roll
  std::int32_t searchMode = 0;
};

ConstraintEngineInventory& ConstraintGeometryKind();
ConstraintEngineInventory& ConstraintNormalKind();
