#pragma once
// The kind records of materials (kind 16) and worlds (kind 13); the first
// part of each is the element.
#include <cstdint>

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

struct WorldElement : Element {
  std::int32_t rflg = 0;
  std::int16_t fopt = 0;
  std::int16_t fmde = 0;
  std::int32_t gil2 = 0;
  std::int32_t gill[2] = {};
  SelectionSet* gillSet = nullptr;
  std::int32_t links[3] = {};       // field 23, with the element it refers to
  Element* linkObject = nullptr;
};
