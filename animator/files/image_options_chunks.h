#pragma once
// The image options record of lights and lighting stages as a FORM: the
// image file (when there is one), the two rectangles, flags, wrap,
// sampling, blur and the movie sequence.
#include <cstdint>

#include "animator/elements/records/rotoscope_layer_record.h"
#include "animator/scene/map_record.h"
#include "base/files/strm_stream.h"
#include "base/fourcc.h"

void WriteImageOptions(Atlas::Strm_Stream& s, const ImageOptions& options, Atlas::FourCC formType);
// Reads a FORM body of `size` bytes into the record; unknown chunks are
// skipped, damage raises the stream's format error.
void ReadImageOptions(Atlas::Strm_Stream& s, ImageOptions& options, std::uint32_t size);

// A camera's (or a material's) image layer as a FORM of the type: version,
// offset, scale, type, view bits, mode, the file when there is one, the
// rectangles, flags, wrap, sampling, blur, opacity, sequence and channels.
void WriteImageLayer(Atlas::Strm_Stream& s, const RotoscopeLayer& layer, Atlas::FourCC formType);
// A new layer of the owner from a FORM body of `size` bytes; the caller
// puts it into its list.  Damage raises the stream's format error, and the
// layer is freed.
RotoscopeLayer* ReadImageLayer(Atlas::Strm_Stream& s, std::uint32_t size, Element* owner);
// An older camera's background image (FORM 'bimg'): the file, 'mode',
// 'show' and 'sync' (1 is on); what the caller gives no place for is
// skipped.
void ReadLegacyBackgroundImage(Atlas::Strm_Stream& s, VideoImage::Vid_FileLocator& file, bool* shown, bool* sync,
                               std::int16_t* mode, std::uint32_t size);
