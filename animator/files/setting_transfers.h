#pragma once
// Scene-wide setting blocks through the field transfer layer: the undo
// records of the time settings and of the order of the element list.
namespace Atlas {
class Strm_Stream;
}
struct ProjectTime;

// Every field of the time record except the time mode and the grid number.
void TransferTimeSettings(Atlas::Strm_Stream& s, ProjectTime* time, int mode);
// The number of elements, then each element's kind and place within its
// kind, in list order.  Read, the global list is put in that order; pairs
// that name no element are left out.
void TransferElementOrder(Atlas::Strm_Stream& s, int mode);
