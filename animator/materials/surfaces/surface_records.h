#pragma once
// The flat material record and its exchange with a surface owner (a group
// or a material element): the nine direct fields and the channels of the
// owner's surface tree.
#include <cstdint>

#include "animator/materials/material_record.h"

struct Channel;
struct Element;

// The record from the owner at a time.  Owners of other kinds give only the
// channel values; missing channels read as zero (colours opaque black).
void Surface_ReadRecord(MaterialRecord* record, const Element* owner, double time);
// The record into the owner.  An owner in an element list takes the
// channel values by write type (1 the key mode, 2 undo then store, 3 the
// same without a channel list, others none); one in no list stores them
// plainly.  Where no values are written, the channels of group 2 and 3 of
// the list, when one is given, are assigned to the owner's channels of the
// same ids, keys and all (Channel_AssignFrom).  A group keeps its own bits
// 0-6 and 8-15 of `flgc`.
void Surface_WriteRecord(const MaterialRecord& record, Element* owner, Channel* channels, std::int32_t writeType);
// The record applied as an edit: undo entries of the nine direct fields,
// Surface_WriteRecord, then the redraw Surface_PostFlagChange asks for.
void Surface_ApplyRecordWithUndo(Element* owner, const MaterialRecord& record, Channel* channels,
                                 std::int32_t writeType);
