#pragma once
// The effectors of the project file: list FORM 'afcl' ('prim' with the icon
// size and line width) with one FORM 'afct' per effector: flags, source
// link, name, style, box, the bone settings, one 'bvsg' per weight-map entry
// (flags, the map's place in its group, the group's place among groups),
// one 'skbn' per skin binding (the group's place and the two matrices), the
// rigid-body properties, the set list 'binc' and the shared sub-FORMs.
#include <cstdint>

namespace Atlas {
class Strm_Stream;
}
struct Element;

void WriteEffectorList(Atlas::Strm_Stream& s);
void WriteEffectorElement(Atlas::Strm_Stream& s, Element* effector);
void ReadEffectorList(Atlas::Strm_Stream& s, std::uint32_t size, std::int16_t version);
// Map entries, bindings and sets stay stored places until the read's
// references are resolved.
void ReadEffectorElement(Atlas::Strm_Stream& s, std::uint32_t size, Element* effector, std::int16_t version);

// Registers 'afcl' and the resolution of the effectors' stored places.
void EffectorChunks_Register();
