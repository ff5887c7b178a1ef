#pragma once
// The camera's FORM 'CAMR' of an object file.
#include <cstdint>

#include "animator/files/object_form_reading.h"

namespace Atlas {
class Strm_Stream;
}
struct Element;

// FORM 'CAMR' holding 'CHDR': 'CINF', 'UCNE', 'CLNK', 'CNST', 'view' and
// 'ffrm'.  The render settings, image-plane maps and rotoscope records are
// not written yet (their readers take them as optional).
void WriteObjectCamera(Atlas::Strm_Stream& s, Element* camera, std::int32_t childCount,
                       std::int32_t descendantCount);
// A new camera from a 'CAMR' body of `size` bytes (none without 'CHDR').
ObjectReadResult ReadObjectCamera(Atlas::Strm_Stream& s, std::uint32_t size, std::int32_t n);
