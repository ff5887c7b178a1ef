#pragma once
// What image-based lighting keeps in the project file (FORM 'env2'): the
// IBL light set by its position, the environment dialog's show-empty-
// categories choice, a reserved word kept as it was read, and the header
// values last used when saving a preset.
#include <cstdint>
#include <optional>

namespace Atlas {
class Strm_Stream;
}

struct IBLProjectState {
  std::uint8_t showEmptyCategories = 0;
  std::int32_t reserved = 0;
  // The light set's position as the last read stored it, until resolved.
  // Only a read of 'env2' sets it, so a merge (which reads none) keeps the
  // scene's set.
  std::optional<std::int32_t> storedLightSetPosition;
};
IBLProjectState& IBLState();

// The body: version 1, the light set's position, the byte, the reserved
// word and the remembered header's stream form.
void WriteIBLProjectState(Atlas::Strm_Stream& s);
// A body that does not read whole changes nothing and passes the read
// error on.
void ReadIBLProjectState(Atlas::Strm_Stream& s);
// After the selection sets are read: the stored position becomes the IBL
// light set, once.  Without one (a merge, a project without the group)
// the set stays as it is.
void ResolveIBLLightSet();

// Registers 'env2' with the project container and the resolver.
void IBLProjectState_Register();
