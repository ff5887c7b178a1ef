#pragma once
// The portable channel FORM 'chnl': a channel that belongs to no element
// being saved (the channels of a material file or a map list), with its
// parent and previous channel by id, its name, its header and its curves
// as portable curve FORMs.
#include <cstdint>

namespace Atlas {
class Strm_Stream;
}
struct Channel;

// Nothing for a null channel.
void WritePortableChannel(Atlas::Strm_Stream& s, const Channel* channel);
// Makes the channel of one FORM body in the list (the head may change):
// after the channel of its 'sibl' id, at the end without one, its parent
// found by the 'parn' id.  Curve FORMs before 'head', and those the value
// kind has no curve for, are skipped.  The new channel, null when none was
// made.  A key time or value of no number or an infinity raises
// KeyIOException(5).
Channel* ReadPortableChannel(Atlas::Strm_Stream& s, std::uint32_t size, Channel*& list);

// A folder and the channels of its run (its descendant count), each as a
// portable FORM; nothing without a folder.
void WritePortableChannelRun(Atlas::Strm_Stream& s, const Channel* folder);
// One FORM 'chnl' body of a channel set that belongs to no element: the
// portable FORM, or the project file's channel FORM ('hder') that material
// files and their clipboard images held before it, read as of the current
// project version.  The channel joins the list (the head may change) owned
// by no element.
void ReadDetachedChannel(Atlas::Strm_Stream& s, std::uint32_t size, Channel*& list);
