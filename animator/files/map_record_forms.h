#pragma once
// The FORMs of material files (and of the texture dialog's transfers) that
// carry a texture map record or a list of image layers together with the
// channels that animate them, as self-describing channel FORMs.  The
// material's preview picture is the image block of preview_image_form.h.
#include <cstdint>

#include "base/fourcc.h"

namespace Atlas {
class Strm_Stream;
}
struct Channel;
struct MapRecord;
struct RotoscopeLayer;

// The map record FORM of a role ('tmap', 'rmap', 'pmap'); 0 for a role that
// stores no record.
Atlas::FourCC MapRecordFormType(std::int32_t role);
// A FORM of the type with 'vers', the map record ('tmap', 'rmap' or 'pmap'
// by its role; nothing for another role) and, with a channel list, the
// map's folder channel and its run.
void WriteMapRecordForm(Atlas::Strm_Stream& s, Atlas::FourCC formType, const MapRecord& map, Channel* channels);
// A 'MAPP' body: the map read (the caller's, null when none) through `out`,
// the channels after it into the list when one is given (portable FORMs or
// the project's channel FORMs of older material files).  The version the
// body was written with, 4500 when it says none.  Errors pass on, the map
// freed.
std::int32_t ReadMapRecordForm(Atlas::Strm_Stream& s, std::uint32_t size, MapRecord*& out, Channel** channels);
// A 'ROTO' body: image layers appended to the list and channels to the
// channel list, each when given.  The version, 4500 when it says none.
std::int32_t ReadImageLayerList(Atlas::Strm_Stream& s, std::uint32_t size, RotoscopeLayer** layers,
                                Channel** channels);
