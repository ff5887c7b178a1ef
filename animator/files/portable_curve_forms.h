#pragma once
// The portable curve FORM: a curve with its keys in plain, unpacked fields
// (FORM 'key!', one value per key) and its sample array (FORM 'frm!').  It
// is the curve part of the self-describing channel FORMs of material files
// and map lists, and the body of the curve editor's curve files.
#include <cstdint>

namespace Atlas {
class Strm_Stream;
}
struct CurveBlock;

void WritePortableCurve(Atlas::Strm_Stream& s, std::uint32_t formType, const CurveBlock* curve);
// Counts read from the file are checked against the bytes that must follow
// them before anything is made: a key or sample count the curve's body
// cannot hold raises KeyIOException code 3.
void ReadPortableCurve(Atlas::Strm_Stream& s, std::uint32_t size, CurveBlock* curve);
void WritePlainKeys(Atlas::Strm_Stream& s, const CurveBlock* curve);
// KeyIOException code 1 for a curve without keys; code 3 for a field chunk
// shorter than one value per key.
void ReadPlainKeys(Atlas::Strm_Stream& s, std::uint32_t size, CurveBlock* curve);
void WritePlainSamples(Atlas::Strm_Stream& s, const CurveBlock* curve);
void ReadPlainSamples(Atlas::Strm_Stream& s, std::uint32_t size, CurveBlock* curve);
