#pragma once
// The flat material record and its exchange with a surface owner (a group
// or a material element): the nine direct fields and the channels of the
// owner's surface tree.
#include <cstdint>

#include "animator/materials/material_record.h"

struct Element;

// The record from the owner at a time.  Owners of other kinds give only the
// channel values; missing channels read as zero (colours opaque black).
void Surface_ReadRecord(MaterialRecord* record, const Element* owner, double time);
// The record into the owner.  An owner in an element list takes the
// channel values by write type (1 the key mode, 2 and 3 undo then store,
// others none); one in no list stores them plainly.  A group keeps its own
// bits 0-6 and 8-15 of `flgc`.
void Surface_WriteRecord(const MaterialRecord& record, Element* owner, std::int32_t writeType);
