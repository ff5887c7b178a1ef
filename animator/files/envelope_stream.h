#pragma once
// The envelope byte stream: 'vrsn' holding 1000, then FORM 'envl' with one
// curve as a portable curve FORM (envelopes written before it hold the
// project file's curve form, which is still read).  Envelope files ('AMEV')
// hold it, and the path window's key-point clips ('TWKP') carry it.
#include <cstdint>

namespace Atlas {
class Strm_Stream;
}
struct CurveBlock;

constexpr std::uint32_t kEnvelopeVersion = 1000;

void EnvelopeStream_Write(Atlas::Strm_Stream& s, const CurveBlock* curve);
// Walks the stream's chunks from its position to its end: 'vrsn' and every
// chunk but the first FORM 'envl' are skipped.  The curve is replaced only
// by a whole envelope; false when there is none.  A chunk running past the
// stream, damaged or missing key data or a key time or value that is not a
// finite number raises the reader's error, the curve as it was.
bool EnvelopeStream_Read(Atlas::Strm_Stream& s, CurveBlock* curve);
