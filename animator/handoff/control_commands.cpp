/*
 * Appends command records to a control stream: a four-character code, then file indices from the
 * shared file-name table, then fixed words and floats. Codes and required locators are tested
 * before the first write, so a refused record leaves neither stray bytes nor an unused table
 * entry. A foreign code throws, while an empty locator only answers false, which the caller has to
 * look at. The order of the write calls is the record layout, so swapping two of them changes the
 * format.
 */
#include "animator/handoff/control_commands.h"

#include <stdexcept>

#include "animator/handoff/control_fields.h"
#include "animator/handoff/file_table_builder.h"
#include "animator/media/image_output_spec.h"
#include "animator/handoff/render_pass.h"

using namespace ControlCode;

namespace {

// Negative values keep their two's-complement bits: a reversed frame step of -1 goes out as
// 0xFFFFFFFF.
void Word(Atlas::Strm_Stream& s, std::int32_t v) { Atlas::Strm_Write32(s, std::uint32_t(v)); }

void Expect(Atlas::FourCC code, std::initializer_list<Atlas::FourCC> allowed) {
  for (Atlas::FourCC a : allowed)
    if (code == a) return;
  throw std::invalid_argument("record code " + Atlas::FourCCText(code) + " does not belong to this writer");
}

}  // namespace

bool WriteControlInit(Atlas::Strm_Stream& stream, std::int32_t firstFrame, std::int32_t imageCount,
                      std::int32_t step, double frameDuration, const Atlas::FS_Locator& tempFolder,
                      const Atlas::FS_Locator& output, std::int32_t memory) {
  if (tempFolder.IsEmpty() || output.IsEmpty()) return false;
  Atlas::WriteFourCC(stream, kInit);
  // First frame 10, five images and step 1 give the words 10, 5, 10, 5, 1.
  for (std::int32_t v : {firstFrame, imageCount, firstFrame, imageCount, step}) Word(stream, v);
  Atlas::Strm_WriteDouble(stream, frameDuration);
  WriteFileIndex(stream, tempFolder, kUsageFolder);
  WriteFileIndex(stream, output, kUsageOutput);
  Word(stream, memory);
  return true;
}

bool WriteRenderCommandHeader(Atlas::Strm_Stream& stream, Atlas::FourCC code, const RenderPass& pass,
                              std::int32_t glowSource) {
  return WriteRenderCommandHeaderSized(stream, code, pass, glowSource, PassWidth(pass), PassHeight(pass));
}

bool WriteRenderCommandHeaderSized(Atlas::Strm_Stream& stream, Atlas::FourCC code, const RenderPass& pass,
                                   std::int32_t glowSource, std::int32_t width, std::int32_t height) {
  Expect(code, {kMain, kTemp, kBTmp, kGTmp});
  const Atlas::FS_Locator& output = pass.locators[kPassOutput];
  if (output.IsEmpty()) return false;
  const ImageOutputSpec& spec = pass.spec;
  Atlas::WriteFourCC(stream, code);
  // This extra word sits before the file index, so every later field of a 'GTMP' record lies one
  // word further on than in the other three.
  if (code == kGTmp) Word(stream, glowSource);
  WriteFileIndex(stream, output, code == kMain ? kUsageOutput : kUsageTemporary);
  for (std::uint32_t w : {pass.optionWord1, pass.optionWord2, pass.optionWord3}) Atlas::Strm_Write32(stream, w);
  Word(stream, width);
  Word(stream, height);
  Atlas::Strm_WriteFloat(stream, float(spec.frameOption));
  // Both depth formats ignore the levels of the spec and write fixed pairs: 255 and 0 for
  // kOutputDepth, 255 and 128 for kOutputDepth2. Any other format writes level1 and level2
  // unchanged.
  const bool depth = spec.formatCode == kOutputDepth || spec.formatCode == kOutputDepth2;
  Word(stream, depth ? 255 : spec.level1);
  Word(stream, spec.formatCode == kOutputDepth ? 0 : spec.formatCode == kOutputDepth2 ? 128 : spec.level2);
  return true;
}

bool WriteControlBlur(Atlas::Strm_Stream& stream, Atlas::FourCC code, const Atlas::FS_Locator& source,
                      const Atlas::FS_Locator& destination, std::int32_t subFrames) {
  Expect(code, {kBlur, kBlut});
  if (source.IsEmpty() || destination.IsEmpty()) return false;
  Atlas::WriteFourCC(stream, code);
  WriteFileIndex(stream, source, kUsageTemporary);
  // The code alone decides how the destination is registered, so it must match the file passed in:
  // a 'BLUT' naming the job output would enter it as a temporary.
  WriteFileIndex(stream, destination, code == kBlur ? kUsageOutput : kUsageTemporary);
  // The renderer reads this word as the frame count of the blur image.
  Word(stream, subFrames);
  return true;
}

bool WriteControlGlow(Atlas::Strm_Stream& stream, Atlas::FourCC code, const Atlas::FS_Locator& accumulated,
                      const Atlas::FS_Locator& glowImage, const Atlas::FS_Locator& destination, float radius,
                      float intensity) {
  Expect(code, {kGlow, kGlot});
  // The destination is left out of this test because an empty one is valid here and means glowing
  // in place.
  if (accumulated.IsEmpty() || glowImage.IsEmpty()) return false;
  Atlas::WriteFourCC(stream, code);
  // In the order the renderer reads them: the image being glowed first.
  WriteFileIndex(stream, accumulated, kUsageTemporary);
  WriteFileIndex(stream, glowImage, kUsageTemporary);
  // In place, the accumulated image is named as both source and destination, and keeps the
  // temporary usage even under 'GLOW'.
  if (destination.IsEmpty()) WriteFileIndex(stream, accumulated, kUsageTemporary);
  else WriteFileIndex(stream, destination, code == kGlow ? kUsageOutput : kUsageTemporary);
  Atlas::Strm_WriteFloat(stream, radius);
  Atlas::Strm_WriteFloat(stream, intensity);
  return true;
}

bool WriteControlQTVR(Atlas::Strm_Stream& stream, const Atlas::FS_Locator& source,
                      const Atlas::FS_Locator& destination) {
  if (source.IsEmpty()) return false;
  Atlas::WriteFourCC(stream, kQtvr);
  WriteFileIndex(stream, source, kUsageTemporary);
  // The fallback keeps the record at two file indices, so its length is the same with or without a
  // destination.
  WriteFileIndex(stream, destination.IsEmpty() ? source : destination, kUsageInput);
  return true;
}

bool WriteControlQTOB(Atlas::Strm_Stream& stream, const Atlas::FS_Locator& movie, const ImageOutputSpec& spec) {
  if (movie.IsEmpty()) return false;
  Atlas::WriteFourCC(stream, kQtob);
  WriteFileIndex(stream, movie, kUsageInput);
  // Only the second and third words vary: 4 columns and 3 rows give 1, 4, 3, 1, 0.
  for (std::int32_t v : {1, spec.objectColumns, spec.objectRows, 1, 0}) Word(stream, v);
  // The pan limits precede the tilt limits, and the closing 180 is constant, not taken from the
  // spec.
  for (double v : {spec.panStart, spec.panEnd, spec.tiltStart, spec.tiltEnd, 180.0})
    Atlas::Strm_WriteFloat(stream, float(v));
  return true;
}

bool WriteControlDelete(Atlas::Strm_Stream& stream, const Atlas::FS_Locator& file) {
  if (file.IsEmpty()) return false;
  Atlas::WriteFourCC(stream, kDelt);
  // Nothing is deleted at this point; the file is merely registered and named in the record.
  WriteFileIndex(stream, file, kUsageTemporary);
  return true;
}

void WriteControlQuit(Atlas::Strm_Stream& stream) { Atlas::WriteFourCC(stream, kQuit); }
