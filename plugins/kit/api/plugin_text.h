#pragma once
// Counted strings and numbers for plug-ins that talk to the host's dialogs
// and files: the operations base/pstring_ring.h lacks, with results in the
// same ring of temporary buffers (byte reversal is base/byte_order.h's).
#include <cstdint>

#include "base/pstring_ring.h"

// -1, 0 or 1 by the first differing byte (unsigned); when one string is a
// prefix of the other, the first length minus the second.
int PStrCompare(const PStr* a, const PStr* b);
// Removes count characters from the 1-based position; a count reaching past
// the end stops at the end.
void PStrDelete(PStr* text, int position, int count);
// Inserts source before the 1-based position of destination (0 counts as
// 1, past the end appends); the destination is cut first so the result
// holds at most 255 characters.
void PStrInsert(const PStr* source, PStr* destination, int position);

// The value as text in a ring buffer: a negative precision keeps -precision
// decimals as they are; otherwise trailing zeros and a bare point go, and
// "-0" becomes "0".
PStr* FormatReal(double value, int precision);
// The number at the start of the counted string, read within its length in
// the "C" locale; 0 when none.
double ParseReal(const PStr* text);
