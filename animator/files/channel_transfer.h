#pragma once
// Channels, curves and keys through the field transfer layer: the undo
// records of deleted elements, channels and keys, and the deformer channel
// clipboard.  These forms are read back only by this program, so they carry
// everything a curve needs to evaluate as before: its extrapolation words,
// its time range and every key field a key copy keeps; and the channel's
// current value, which may be held off its keys.
#include <cstdint>

namespace Atlas {
class Strm_Stream;
}
struct Channel;
struct CurveBlock;
struct CurveKey;
struct Element;
struct FrameEntry;

// A null key in skip mode passes over one key of the type.
void TransferKey(Atlas::Strm_Stream& s, CurveKey* key, int type, int mode);
void TransferKeyList(Atlas::Strm_Stream& s, CurveBlock* curve, int mode);
void TransferFrameEntry(Atlas::Strm_Stream& s, FrameEntry* entry, int mode);
void TransferFrameTable(Atlas::Strm_Stream& s, CurveBlock* curve, int mode);
// Read, the curve is emptied first and its time range and segments are
// brought up to date at the end.
void TransferCurve(Atlas::Strm_Stream& s, CurveBlock* curve, int mode);

// The value parts of scalar, three-component and colour channels.
void TransferScalarCurves(Atlas::Strm_Stream& s, Channel* channel, int mode);
void TransferVectorCurves(Atlas::Strm_Stream& s, Channel* channel, int mode);
void TransferColorCurves(Atlas::Strm_Stream& s, Channel* channel, int mode);

// Raises KeyIOException(5), as the project's channel form does, when a key
// time or value, or a frame sample, of a curve the channel transfer carries
// is not a finite number: for channels read from outside input (the
// clipboard), not the program's own undo records.  Every channel from `head`
// on.
void RefuseNonFiniteChannelKeys(Channel* head);

// Read with *channel null, a channel of the stored value kind is made; a
// given channel is overwritten.  The parent is looked up by id in `list`.
// An editable name comes back as a new editable entry of the same text.
void TransferChannel(Atlas::Strm_Stream& s, Channel** channel, Channel* list, int mode);
// The element's whole list.  Read, the old list is replaced only once the new
// one has been read whole.
void TransferChannelList(Atlas::Strm_Stream& s, Element* element, int mode);

// One key of one curve of an element, as kind, place within the kind,
// component curve id and key object id.
void TransferKeyRef(Atlas::Strm_Stream& s, std::int16_t* kind, Element** element, std::int32_t* channelId,
                    CurveKey** key, int mode);
// The constant, the keys and the time range of one curve, replayed onto a
// curve with the same number of keys.
void TransferCurveValues(Atlas::Strm_Stream& s, std::int16_t* kind, Element** element, std::int32_t* channelId,
                         int mode);
