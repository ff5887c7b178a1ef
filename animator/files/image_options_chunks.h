#pragma once
// The image options record of lights and lighting stages as a FORM: the
// image file (when there is one), the two rectangles, flags, wrap,
// sampling, blur and the movie sequence.
#include <cstdint>

#include "animator/materials/texture_map_record.h"
#include "base/files/strm_stream.h"
#include "base/fourcc.h"

void WriteImageOptions(Atlas::Strm_Stream& s, const ImageOptions& options, Atlas::FourCC formType);
// Reads a FORM body of `size` bytes into the record; unknown chunks are
// skipped, damage raises the stream's format error.
void ReadImageOptions(Atlas::Strm_Stream& s, ImageOptions& options, std::uint32_t size);
