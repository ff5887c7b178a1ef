/*
 * Lays out the front and back ends of a control file. WriteControlHeader notes where the header
 * starts, writes its words with zeros for what is not yet known, adds the extension blocks the
 * flag word announces, then fills in the first command's offset. FinishControlFile later appends
 * three sections and patches their sizes and offsets into that same header. The two share
 * gHeaderStart, so finishing must follow the header write on the same stream, with no other header
 * written in between.
 */
#include "animator/handoff/control_header.h"

#include "animator/handoff/control_words.h"
#include "animator/handoff/effect_settings_record.h"
#include "animator/handoff/file_table_builder.h"
#include "animator/handoff/handoff_job.h"
#include "animator/media/image_output_spec.h"
#include "animator/handoff/record_pool.h"
#include "animator/media/vid_compressor_qtv.h"
#include "animator/rigging/render_settings_services.h"
#include "animator/shell/render_preferences.h"
#include "base/fourcc.h"

namespace {

std::uint32_t gHeaderStart = 0;  // where the header being finished lies

constexpr std::uint32_t Mask(int bit) { return 1u << bit; }

bool EffectSettingsOn() {
  RenderSettingsServices* settings = RenderSettings::Get();
  return settings && settings->EffectSettingsEnabled();
}

// Seeks to a header word, writes the pair and comes back.
void BackFill(Atlas::Strm_Stream& stream, int word, std::uint64_t first, std::uint64_t second, const char* what) {
  // Both values are checked before the seek, so one that is out of range throws with the header
  // pair still untouched.
  const std::int32_t a = ControlWord(first, what);
  const std::int32_t b = ControlWord(second, what);
  Atlas::Strm_PositionGuard back(stream, gHeaderStart + 4 * std::uint32_t(word));
  Atlas::Strm_Write32(stream, std::uint32_t(a));
  Atlas::Strm_Write32(stream, std::uint32_t(b));
}

}  // namespace

std::uint32_t ControlHeaderFlags(const ImageOutputSpec& settings) {
  // A PNG with the effect settings and host option off ends up with bits 26, 25, 20 and 18, which
  // is 0x06140000.
  std::uint32_t flags = Mask(kFlagHostImport) | Mask(kFlagAlways25) | Mask(kFlagRecursion);
  RenderPreferenceServices* prefs = RenderPreferenceSource::Get();
  const std::uint32_t preferenceBits = prefs ? prefs->GetRenderPreferences().preferenceBits : 0;
  if (HandOffJob().renderKind == kRenderViewPreview && !(preferenceBits & 1u)) flags |= Mask(kFlagHostOption);
  switch (settings.formatCode) {
    case kOutputMovie: flags |= Mask(kFlagMovie) | Mask(kFlagCompressor); break;
    case kOutputPict: flags |= Mask(kFlagPict) | Mask(kFlagCompressor); break;
    case kOutputPng: flags |= Mask(kFlagPng); break;
    case kOutputTarga: flags |= Mask(kFlagTarga); break;
    default: break;
  }
  if (EffectSettingsOn()) flags |= Mask(kFlagEffectSettings);
  return flags;
}

void WriteControlHeader(const ImageOutputSpec& settings, Atlas::Strm_Stream& stream) {
  gHeaderStart = stream.GetPosition();
  // Taken once, so the stored flag word and the blocks written below cannot disagree.
  const std::uint32_t flags = ControlHeaderFlags(settings);
  const std::uint32_t words[14] = {kControlVersionWord, flags, 0, 0, 0, 0, 0, 0, 0, 0, 0, Atlas::MakeFourCC("TWDC"),
                                   0, 0};
  for (std::uint32_t w : words) Atlas::Strm_Write32(stream, w);
  if (flags & Mask(kFlagEffectSettings)) {
    EffectRenderBlock record;
    RenderSettings::Require("effect settings").EffectSettingsWriteRender(&record);
    WriteEFXSettingsBlock(stream, record);
  }
  if (flags & Mask(kFlagCompressor)) {
    for (std::uint32_t w : VideoImage::ControlOrderWords(SpecCompressor(settings))) Atlas::Strm_Write32(stream, w);
  }
  Atlas::Strm_Write32(stream, std::uint32_t(settings.recursionLimit));
  const std::int32_t commands = ControlWord(stream.GetPosition(), "the offset of the first command");
  // Byte 40 is word 10 of four bytes each; the guard brings the stream back to where the commands
  // begin.
  Atlas::Strm_PositionGuard back(stream, gHeaderStart + 40);
  Atlas::Strm_Write32(stream, std::uint32_t(commands));
}

void FinishControlFile(Atlas::Strm_Stream& stream) {
  const std::uint32_t tableStart = stream.GetSize();
  stream.SetPosition(tableStart);
  const std::uint32_t tableEnd = ControlFileNames().FileTableWrite(stream);
  BackFill(stream, 4, tableEnd - tableStart, tableStart, "the file-name table");
  BackFill(stream, 6, 0, tableEnd, "the end of the file-name table");

  // Without a pool the section is a bare block header, and this size goes into the header word and
  // into the block itself.
  std::uint32_t poolSize = RecordPool::kHeaderSize;
  std::uint32_t poolStart;
  if (RecordPool* pool = CurrentRecordPool()) {
    poolSize = pool->Size();
    poolStart = pool->WriteBlock(stream);
  } else {
    // Nothing was pooled: the reader still loads a block.
    poolStart = stream.GetSize();
    stream.SetPosition(poolStart);
    for (std::uint32_t w : {std::uint32_t(RecordPool::kVersion), 0u, poolSize}) Atlas::Strm_Write32(stream, w);
  }
  BackFill(stream, 8, poolSize, poolStart, "the record pool");

  stream.SetPosition(stream.GetSize());
  const std::uint32_t indexStart = FrameIndex_Write(stream);
  // The product is formed in 64 bits: 357913942 entries need 4294967304 bytes, which ControlWord
  // refuses, while 32 bits would wrap to 8.
  BackFill(stream, 12, 12 * std::uint64_t(FrameIndex_Entries().size()), indexStart, "the frame index");
}
