#include "animator/files/movie_option_chunks.h"

#include <array>

#include "animator/files/chunk_body.h"
#include "animator/files/element_chunks.h"
#include "animator/files/project_forms.h"
#include "animator/media/vid_compressor_qtv.h"
#include "base/files/chunk_io.h"

using Atlas::MakeFourCC;
using VideoImage::Vid_CompressorQTV;

namespace {

// The ten words in the file's order (that of the control file's
// compression settings, not the compressor's field order).
std::array<std::uint32_t, 10> Words(const Vid_CompressorQTV& c) {
  return {c.codecType,
          std::uint32_t(c.depth),
          std::uint32_t(c.spatialQuality),
          std::uint32_t(c.temporalQuality),
          std::uint32_t(c.frameRate),
          std::uint32_t(c.keyFrameRate),
          std::uint32_t(c.dataRate),
          std::uint32_t(c.frameDuration),
          std::uint32_t(c.minSpatialQuality),
          std::uint32_t(c.minTemporalQuality)};
}

void SetWords(Vid_CompressorQTV& c, const std::array<std::uint32_t, 10>& w) {
  c.codecType = w[0];
  c.depth = std::int32_t(w[1]);
  c.spatialQuality = std::int32_t(w[2]);
  c.temporalQuality = std::int32_t(w[3]);
  c.frameRate = std::int32_t(w[4]);
  c.keyFrameRate = std::int32_t(w[5]);
  c.dataRate = std::int32_t(w[6]);
  c.frameDuration = std::int32_t(w[7]);
  c.minSpatialQuality = std::int32_t(w[8]);
  c.minTemporalQuality = std::int32_t(w[9]);
}

void WriteOptions(Atlas::Strm_Stream& s, const Vid_CompressorQTV& c, Atlas::FourCC formType) {
  FormScope form(s, formType);
  WriteChunkU32(s, MakeFourCC("vers"), std::uint32_t(c.FormatVersion()));
  ChunkWriteHeader(s, MakeFourCC("optn"), 40);
  for (std::uint32_t w : Words(c)) Atlas::Strm_Write32(s, w);
  form.Complete();
}

}  // namespace

void WriteMovieOptions(Atlas::Strm_Stream& s, const Vid_CompressorQTV& c) { WriteOptions(s, c, MakeFourCC("qtop")); }

void WritePreviewMovieOptions(Atlas::Strm_Stream& s, const Vid_CompressorQTV& c) {
  WriteOptions(s, c, MakeFourCC("qtpv"));
}

void ReadMovieOptions(Atlas::Strm_Stream& s, Vid_CompressorQTV& c, std::uint32_t size) {
  std::array<std::uint32_t, 10> words = Words(c);
  WalkChunks(s, size, [&](const ProjectChunk& chunk, Atlas::Strm_Stream& b) {
    if (chunk.IsForm() || chunk.id != MakeFourCC("optn")) return;
    std::array<std::uint32_t, 10> read{};
    for (std::uint32_t& w : read) w = Atlas::Strm_Read32(b);
    words = read;
  });
  SetWords(c, words);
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
