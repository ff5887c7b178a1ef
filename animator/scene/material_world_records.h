#pragma once
// The kind record of materials (kind 16), whose first part is the element.
// The world's record is animator/scene/world_record.h.
#include <cstdint>

#include "animator/scene/world_record.h"
#include "animator/scene/element.h"

struct SelectionSet;

struct MaterialElement : Element {
  std::int32_t shde = 0;
  std::int32_t outl = 0;
  std::int32_t refl = 0;
  std::int32_t tpmd = 0;
  std::int32_t tpmh = 0;
  std::int32_t temd = 0;
  std::int32_t lmmd = 0;
  double rdde = 0;
  double rddl = 0;
};
