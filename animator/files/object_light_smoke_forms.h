#pragma once
// The light ('LITE'), smoke ('SMOK') and force ('FORC') FORMs of an object
// file.  Forces are written and never read back.
#include <cstdint>

#include "animator/files/object_form_reading.h"

namespace Atlas {
class Strm_Stream;
}
struct Element;

// 'LHDR': 'LINF', 'UCNE', 'LATR', 'LLNK', 'CNST', then 'LSHD', 'LGLW' and
// 'LFOG' each only while its switch is on.
void WriteObjectLight(Atlas::Strm_Stream& s, Element* light, std::int32_t childCount, std::int32_t descendantCount);
ObjectReadResult ReadObjectLight(Atlas::Strm_Stream& s, std::uint32_t size, std::int32_t n);

// 'SHDR': 'SINF', 'UCNE', 'GLNK', 'CNST', 'ROTR', 'GSTR' (with writeScale),
// 'SATR', 'SSTT'.
void WriteObjectSmoke(Atlas::Strm_Stream& s, Element* smoke, std::int32_t childCount, std::int32_t descendantCount,
                      bool writeScale);
ObjectReadResult ReadObjectSmoke(Atlas::Strm_Stream& s, std::uint32_t size, std::int32_t n);

// 'SHDR': 'FRNF', 'UCNE', 'GLNK', 'CNST', 'ROTR', 'GSTR' (with writeScale).
void WriteObjectForce(Atlas::Strm_Stream& s, Element* force, std::int32_t childCount, std::int32_t descendantCount,
                      bool writeScale);
