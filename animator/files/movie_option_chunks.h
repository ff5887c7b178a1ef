#pragma once
// FORMs 'qtop' and 'qtpv': the movie compressor settings of rendered movies
// and of preview movies, stored at the top level of the project.
#include <cstdint>

#include "base/files/strm_stream.h"

namespace VideoImage {
class Vid_CompressorQTV;
}

void WriteMovieOptions(Atlas::Strm_Stream& s, const VideoImage::Vid_CompressorQTV& compressor);
void WritePreviewMovieOptions(Atlas::Strm_Stream& s, const VideoImage::Vid_CompressorQTV& compressor);
// Reads either body of `size` bytes: 'optn' sets the ten words, 'vers' is
// read and ignored, other chunks are skipped.  A damaged body raises the
// stream's error and changes nothing.
void ReadMovieOptions(Atlas::Strm_Stream& s, VideoImage::Vid_CompressorQTV& compressor, std::uint32_t size);

// The project's movie compressor for previews: one of its own, kept beside
// the program's render compressor (Vid_CompressorQTV::Instance).
VideoImage::Vid_CompressorQTV& PreviewMovieCompressor();

// Registers 'qtop' (the program's compressor) and 'qtpv' with the project.
void MovieOptionChunks_Register();
