/*
 * Stores a movie compressor's settings as a version chunk and one block of words, and reads them
 * back. WriteOptions and ReadMovieOptions serve both forms, which differ only in type code and in
 * the compressor used: the program's shared one for 'qtop', the one from PreviewMovieCompressor
 * for 'qtpv'.
 */
#include "animator/files/movie_option_chunks.h"

#include "animator/files/chunk_body.h"
#include "animator/files/element_chunks.h"
#include "animator/files/project_forms.h"
#include "animator/media/vid_compressor_qtv.h"
#include "base/files/chunk_io.h"

using Atlas::MakeFourCC;
using VideoImage::Vid_CompressorQTV;

namespace {

void WriteOptions(Atlas::Strm_Stream& s, const Vid_CompressorQTV& c, Atlas::FourCC formType) {
  FormScope form(s, formType);
  WriteChunkU32(s, MakeFourCC("vers"), std::uint32_t(c.FormatVersion()));
  // The size is written ahead of the data: 40 bytes for ten 32-bit words, so it must change with
  // the word count of ControlOrderWords.
  ChunkWriteHeader(s, MakeFourCC("optn"), 40);
  for (std::uint32_t w : VideoImage::ControlOrderWords(c)) Atlas::Strm_Write32(s, w);
  form.Complete();
}

}  // namespace

void WriteMovieOptions(Atlas::Strm_Stream& s, const Vid_CompressorQTV& c) { WriteOptions(s, c, MakeFourCC("qtop")); }

void WritePreviewMovieOptions(Atlas::Strm_Stream& s, const Vid_CompressorQTV& c) {
  WriteOptions(s, c, MakeFourCC("qtpv"));
}

void ReadMovieOptions(Atlas::Strm_Stream& s, Vid_CompressorQTV& c, std::uint32_t size) {
  // Starting from the current settings makes a body without 'optn' leave them as they are.
  VideoImage::CompressorWords words = VideoImage::ControlOrderWords(c);
  WalkChunks(s, size, [&](const ProjectChunk& chunk, Atlas::Strm_Stream& b) {
    if (chunk.IsForm() || chunk.id != MakeFourCC("optn")) return;
    VideoImage::CompressorWords read{};
    for (std::uint32_t& w : read) w = Atlas::Strm_Read32(b);
    words = read;
  });
  // Reached only when the whole body was read, so an error leaves the compressor untouched; of
  // several 'optn' chunks the last counts.
  VideoImage::SetFromControlOrderWords(c, words);
}

Vid_CompressorQTV& PreviewMovieCompressor() {
  static Vid_CompressorQTV compressor;
  return compressor;
}

void MovieOptionChunks_Register() {
  ProjectForms_Register(
      MakeFourCC("qtop"), [](Atlas::Strm_Stream& s) { WriteMovieOptions(s, Vid_CompressorQTV::Instance()); },
      [](Atlas::Strm_Stream& s, std::uint32_t size, const ProjectReadContext&) {
        ReadMovieOptions(s, Vid_CompressorQTV::Instance(), size);
      });
  ProjectForms_Register(
      MakeFourCC("qtpv"), [](Atlas::Strm_Stream& s) { WritePreviewMovieOptions(s, PreviewMovieCompressor()); },
      [](Atlas::Strm_Stream& s, std::uint32_t size, const ProjectReadContext&) {
        ReadMovieOptions(s, PreviewMovieCompressor(), size);
      });
}
