#include "animator/files/image_options_chunks.h"

#include "animator/files/chunk_body.h"
#include "animator/files/element_chunks.h"
#include "animator/files/locator_forms.h"
#include "animator/files/map_record_chunks.h"
#include "base/files/chunk_io.h"

using Atlas::MakeFourCC;

namespace {

// A rectangle as top, left, bottom, right.
void WriteRect(Atlas::Strm_Stream& s, const FWRect& r) {
  for (std::int16_t v : {r.top, r.left, r.bottom, r.right}) Atlas::Strm_Write16(s, std::uint16_t(v));
}
FWRect ReadRect(Atlas::Strm_Stream& s) {
  FWRect r;
  r.top = std::int16_t(Atlas::Strm_Read16(s));
  r.left = std::int16_t(Atlas::Strm_Read16(s));
  r.bottom = std::int16_t(Atlas::Strm_Read16(s));
  r.right = std::int16_t(Atlas::Strm_Read16(s));
  return r;
}

}  // namespace

void WriteImageOptions(Atlas::Strm_Stream& s, const ImageOptions& options, Atlas::FourCC formType) {
  FormScope form(s, formType);
  if (!options.image.Locator().IsEmpty()) WriteSequenceLocatorForm(s, MakeFourCC("file"), options.image);
  ChunkWriteHeader(s, MakeFourCC("rect"), 16);
  WriteRect(s, options.rects[0]);
  WriteRect(s, options.rects[1]);
  WriteChunkU32(s, MakeFourCC("flag"), std::uint32_t(options.flag));
  WriteChunkU32(s, MakeFourCC("wrap"), std::uint32_t(options.wrap));
  WriteChunkU32(s, MakeFourCC("smpl"), std::uint32_t(options.samples));
  WriteChunkDouble(s, MakeFourCC("blur"), options.blur);
  WriteMapSequence(s, MakeFourCC("mseq"), options.sequence);
  form.Complete();
}

void ReadImageOptions(Atlas::Strm_Stream& s, ImageOptions& options, std::uint32_t size) {
  WalkChunks(s, size, [&](const ProjectChunk& c, Atlas::Strm_Stream& b) {
    if (c.IsForm()) {
      if (c.formType == MakeFourCC("file")) ReadSequenceLocatorForm(b, c.size, options.image);
      return;
    }
    switch (c.id) {
      case MakeFourCC("rect"):
        options.rects[0] = ReadRect(b);
        options.rects[1] = ReadRect(b);
        return;
      case MakeFourCC("flag"): options.flag = std::int32_t(Atlas::Strm_Read32(b)); return;
      case MakeFourCC("wrap"): options.wrap = std::int32_t(Atlas::Strm_Read32(b)); return;
      case MakeFourCC("smpl"): options.samples = std::int32_t(Atlas::Strm_Read32(b)); return;
      case MakeFourCC("blur"): options.blur = Atlas::Strm_ReadDouble(b); return;
      case MakeFourCC("mseq"): ReadMapSequence(b, options.sequence); return;
      default: return;
    }
  });
}
