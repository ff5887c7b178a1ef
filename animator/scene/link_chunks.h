#pragma once
// The project chunks of an element's link ('hlnk') and joint ('hcns')
// records: a FORM of that type holding sub-chunks of big-endian doubles.
#include <cstdint>
#include <optional>

#include "animator/scene/element_records.h"

namespace Atlas {
class Strm_Stream;
}

// Writes the FORM with 'loff', 'poff', 'lrot', 'prot', 'prer' (the rest
// matrix's rotation part by rows) and 'pres'.
void LinkWriteLinkChunk(Atlas::Strm_Stream& s, const HierarchyLink& link);
// Reads a FORM body of bodySize bytes (its type already read) into a freshly
// initialised link, the sub-chunks in any order; unknown ones are skipped.
// Older files hold a 16-bit 'type', which is answered for the caller's joint.
// A sub-chunk shorter than its values, or one that runs past the body, raises
// Atlas::Strm_FormatErrorX; bytes beyond the values are skipped.
std::optional<int16_t> LinkReadLinkChunk(Atlas::Strm_Stream& s, uint32_t bodySize, HierarchyLink* link);

// Writes the FORM with 'type', 'flg0' and the eight vectors.
void LinkWriteConstraintChunk(Atlas::Strm_Stream& s, const JointConstraint& joint);
// Reads into a joint initialised with the given type; sizes as above.
void LinkReadConstraintChunk(Atlas::Strm_Stream& s, uint32_t bodySize, int32_t jointType, JointConstraint* joint);
