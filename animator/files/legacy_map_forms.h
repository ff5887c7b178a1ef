#pragma once
// The two map FORMs of object files that only object files hold: the
// parameter map 'MAPP' of older files (the FACT map record pair with the
// map's settings in upper-case chunks) and the LightWave-style maps the
// model translators write ('LWMB' ... 'LWRF', the form type naming the map).
#include <cstdint>

#include "base/fourcc.h"

namespace Atlas {
class Strm_Stream;
}
struct Element;
struct LwrmRecord;
struct LwssRecord;
struct MapRecord;

// A new map (the caller owns it) from a 'MAPP' body of `size` bytes, or null
// when the body does not hold exactly two parts (a map record and its
// extension, or 'PMAP').  Damage frees what was made and passes on.
MapRecord* ReadParameterMap(Atlas::Strm_Stream& s, std::uint32_t size, Element* owner);

// Whether a FORM type is one of the LightWave-style maps.
bool IsLightWaveMapForm(Atlas::FourCC formType);
// A new map carrying its LightWave description from such a FORM's body, or
// null when the body has neither the 'LWMP' nor the 'LWRM' marker.  Damage
// frees what was made and passes on.
MapRecord* ReadLightWaveMap(Atlas::Strm_Stream& s, Atlas::FourCC formType, std::uint32_t size,
                                   Element* owner);

// The defaults of a LightWave map's blocks: 'LWSS' first word 1, then zeros;
// 'LWRM' mode 3 and value 0.  Each answers the record it filled.
LwssRecord* LwssRecordInit(LwssRecord* record);
LwrmRecord* LwrmRecordInit(LwrmRecord* record);
