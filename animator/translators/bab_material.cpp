/*
 * Gives materials deep copies by cloning each texture through its base class.
 */
#include "animator/translators/bab_material.h"

namespace BabelLib {

Bab_Material::Bab_Material(const Bab_Material& other) : Bab_MaterialValues(other) {
  textures.reserve(other.textures.size());
  for (const auto& texture : other.textures) textures.push_back(texture->Clone());
}

Bab_Material& Bab_Material::operator=(const Bab_Material& other) {
  // The copy is finished before the move replaces anything, so a throwing clone leaves this
  // material unchanged.
  if (this != &other) *this = Bab_Material(other);
  return *this;
}

}  // namespace BabelLib
