/*
 * Moves image settings between memory records and tagged chunks: the options record, the image
 * layer, and an older background image that is only read. Each writer opens a form, puts its
 * chunks out in a fixed order and completes the form; each reader walks the body and picks the
 * field by chunk id, so a chunk that is absent leaves its field alone. Rectangle order, view bits
 * and the channel table are conventions that writer and reader must change together.
 * ReadImageLayer alone creates its record and hands it to the caller.
 */
#include "animator/files/image_options_chunks.h"

#include "animator/files/chunk_body.h"
#include "animator/files/element_chunks.h"
#include "animator/files/locator_forms.h"
#include "animator/files/map_record_chunks.h"
#include "base/files/chunk_io.h"

#include <iterator>
#include <memory>

using Atlas::MakeFourCC;

namespace {

// A rectangle as top, left, bottom, right.
void WriteRect(Atlas::Strm_Stream& s, const FWRect& r) {
  // Signed coordinates travel as their 16-bit pattern, so -1 goes out as 0xFFFF and ReadRect casts
  // it back. A rectangle takes 8 bytes, which is why a 'rect' chunk of two has size 16.
  for (std::int16_t v : {r.top, r.left, r.bottom, r.right}) Atlas::Strm_Write16(s, std::uint16_t(v));
}
// Separate statements fix the order of the reads; as arguments of one function call their order
// would be unspecified.
FWRect ReadRect(Atlas::Strm_Stream& s) {
  FWRect r;
  r.top = std::int16_t(Atlas::Strm_Read16(s));
  r.left = std::int16_t(Atlas::Strm_Read16(s));
  r.bottom = std::int16_t(Atlas::Strm_Read16(s));
  r.right = std::int16_t(Atlas::Strm_Read16(s));
  return r;
}

// Goes into 'vers', which ReadImageLayer passes over: it relies on which chunks are present
// instead.
constexpr std::uint32_t kImageLayerVersion = 4500;
// Counts the layout of 'chnl' alone, apart from the layer's version; the reader uses it to decide
// how many ids follow.
constexpr std::uint32_t kLayerChannelsVersion = 2;
// 'chnl' keeps the folder, the offsets and scales, then blur before opacity.
constexpr int kStoredChannelOrder[] = {kRotoFolder, kRotoOffsetX, kRotoOffsetY, kRotoScaleX,
                                       kRotoScaleY, kRotoBlur,    kRotoOpacity};

}  // namespace

void WriteImageOptions(Atlas::Strm_Stream& s, const ImageOptions& options, Atlas::FourCC formType) {
  FormScope form(s, formType);
  // With an empty locator no 'file' form is written, and a record read from such a body keeps the
  // image it already had.
  if (!options.image.Locator().IsEmpty()) WriteSequenceLocatorForm(s, MakeFourCC("file"), options.image);
  ChunkWriteHeader(s, MakeFourCC("rect"), 16);
  WriteRect(s, options.rects[0]);
  WriteRect(s, options.rects[1]);
  WriteChunkU32(s, MakeFourCC("flag"), std::uint32_t(options.flag));
  WriteChunkU32(s, MakeFourCC("wrap"), std::uint32_t(options.wrap));
  WriteChunkU32(s, MakeFourCC("smpl"), std::uint32_t(options.samples));
  WriteChunkDouble(s, MakeFourCC("blur"), options.blur);
  WriteMapSequence(s, MakeFourCC("mseq"), options.sequence);
  // Reached only when every write above has returned; an exception skips it.
  form.Complete();
}

// Fields are set as their chunks arrive, so an error partway leaves the earlier chunks already
// applied to the caller's record.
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

void WriteImageLayer(Atlas::Strm_Stream& s, const RotoscopeLayer& layer, Atlas::FourCC formType) {
  FormScope form(s, formType);
  WriteChunkU32(s, MakeFourCC("vers"), kImageLayerVersion);
  ChunkWriteHeader(s, MakeFourCC("offs"), 16);
  Atlas::Strm_WriteDouble(s, layer.offsetX);
  Atlas::Strm_WriteDouble(s, layer.offsetY);
  ChunkWriteHeader(s, MakeFourCC("scle"), 16);
  Atlas::Strm_WriteDouble(s, layer.scaleX);
  Atlas::Strm_WriteDouble(s, layer.scaleY);
  WriteChunkU32(s, MakeFourCC("type"), std::uint32_t(layer.layerKind));
  // Two switches in one word: bit 0 is viewShown and bit 1 viewOption, so both on give 3 and the
  // option alone gives 2.
  WriteChunkU32(s, MakeFourCC("view"), (layer.viewShown ? 1u : 0u) | (layer.viewOption ? 2u : 0u));
  // A mode of -1 is widened to 0xFFFFFFFF; the reader keeps the low 16 bits, 0xFFFF, which is -1
  // again.
  WriteChunkU32(s, MakeFourCC("mode"), std::uint32_t(std::int32_t(layer.mode)));
  if (!layer.source.Locator().IsEmpty()) WriteSequenceLocatorForm(s, MakeFourCC("file"), layer.source);
  ChunkWriteHeader(s, MakeFourCC("rect"), 16);
  WriteRect(s, layer.imageRect);
  WriteRect(s, layer.sourceRect);
  WriteChunkU32(s, MakeFourCC("flag"), layer.flags);
  WriteChunkU32(s, MakeFourCC("wrap"), std::uint32_t(layer.wrap));
  WriteChunkU32(s, MakeFourCC("smpl"), std::uint32_t(layer.sampling));
  WriteChunkDouble(s, MakeFourCC("blur"), layer.blur);
  WriteChunkDouble(s, MakeFourCC("opaq"), layer.opacity);
  WriteTimingSequence(s, MakeFourCC("mseq"), layer.sequence);
  // 32 bytes are the version word and seven ids of four bytes each. A slot added to
  // kStoredChannelOrder changes this size and calls for a new channel version.
  ChunkWriteHeader(s, MakeFourCC("chnl"), 32);
  Atlas::Strm_Write32(s, kLayerChannelsVersion);
  // Ids go out in the table's order, not by slot number, so the slots can be renumbered in memory
  // without changing the file.
  for (int slot : kStoredChannelOrder) Atlas::Strm_Write32(s, std::uint32_t(layer.channelIds[std::size_t(slot)]));
  form.Complete();
}

// The unique_ptr holds the new layer during the walk, so a throw from a damaged chunk frees it.
// Fields without a chunk keep what RotoscopeLayerCreate gave them.
RotoscopeLayer* ReadImageLayer(Atlas::Strm_Stream& s, std::uint32_t size, Element* owner) {
  std::unique_ptr<RotoscopeLayer> layer(RotoscopeLayerCreate(owner, 0));
  WalkChunks(s, size, [&](const ProjectChunk& c, Atlas::Strm_Stream& b) {
    RotoscopeLayer& l = *layer;
    if (c.IsForm()) {
      if (c.formType == MakeFourCC("file")) ReadSequenceLocatorForm(b, c.size, l.source);
      return;
    }
    switch (c.id) {
      case MakeFourCC("offs"):
        l.offsetX = Atlas::Strm_ReadDouble(b);
        l.offsetY = Atlas::Strm_ReadDouble(b);
        return;
      case MakeFourCC("scle"):
        l.scaleX = Atlas::Strm_ReadDouble(b);
        l.scaleY = Atlas::Strm_ReadDouble(b);
        return;
      case MakeFourCC("type"): l.layerKind = std::int32_t(Atlas::Strm_Read32(b)); return;
      case MakeFourCC("view"): {
        const std::uint32_t bits = Atlas::Strm_Read32(b);
        l.viewShown = bits & 1u;
        l.viewOption = bits >> 1 & 1u;
        return;
      }
      case MakeFourCC("mode"): l.mode = std::int16_t(Atlas::Strm_Read32(b) & 0xFFFFu); return;
      case MakeFourCC("rect"):
        l.imageRect = ReadRect(b);
        l.sourceRect = ReadRect(b);
        return;
      case MakeFourCC("flag"): l.flags = Atlas::Strm_Read32(b); return;
      case MakeFourCC("wrap"): l.wrap = std::int32_t(Atlas::Strm_Read32(b)); return;
      case MakeFourCC("smpl"): l.sampling = std::int32_t(Atlas::Strm_Read32(b)); return;
      case MakeFourCC("blur"): l.blur = Atlas::Strm_ReadDouble(b); return;
      case MakeFourCC("opaq"): l.opacity = Atlas::Strm_ReadDouble(b); return;
      case MakeFourCC("mseq"): ReadTimingSequence(b, l.sequence); return;
      case MakeFourCC("chnl"): {
        // Version 1 stops after the fifth word: opacity and blur stay none.
        const std::uint32_t version = Atlas::Strm_Read32(b);
        // The count follows the version word, not the chunk's size: version 1 reads folder, two
        // offsets and two scales, 4 + 5 * 4 = 24 bytes with the version, while 2 and anything
        // higher read all seven ids.
        const std::size_t words = version > 1 ? std::size(kStoredChannelOrder) : 5;
        for (std::size_t i = 0; i < words; ++i)
          l.channelIds[std::size_t(kStoredChannelOrder[i])] = std::int32_t(Atlas::Strm_Read32(b));
        return;
      }
      default: return;  // 'vers' and chunks of later versions
    }
  });
  // Ownership passes to the caller only here, after the whole body has been walked.
  return layer.release();
}

void ReadLegacyBackgroundImage(Atlas::Strm_Stream& s, VideoImage::Vid_FileLocator& file, bool* shown, bool* sync,
                               std::int16_t* mode, std::uint32_t size) {
  WalkChunks(s, size, [&](const ProjectChunk& c, Atlas::Strm_Stream& b) {
    if (c.IsForm()) {
      // The same 'file' reader as for the newer records, here filling a plain locator.
      if (c.formType == MakeFourCC("file")) ReadSequenceLocatorForm(b, c.size, file);
      return;
    }
    switch (c.id) {
      case MakeFourCC("mode"):
        // The low 16 bits are taken as a signed value, so 0x0000FFFF becomes -1.
        if (mode) *mode = std::int16_t(Atlas::Strm_Read32(b) & 0xFFFFu);
        return;
      case MakeFourCC("show"):
        // Only exactly 1 is on: a stored 2 gives false, which a test for non-zero would turn into
        // true. 'sync' follows the same rule.
        if (shown) *shown = Atlas::Strm_Read32(b) == 1;
        return;
      case MakeFourCC("sync"):
        if (sync) *sync = Atlas::Strm_Read32(b) == 1;
        return;
      default: return;
    }
  });
}
