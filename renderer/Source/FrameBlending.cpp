// Frame blending: the 'BLUR' and 'BLUT' commands.
#include "renderer/Source/FrameBlending.h"

#include <algorithm>

#include "renderer/Source/EffectsStage.h"
#include "renderer/Source/FramesFile.h"
#include "renderer/Source/OutputStage.h"
#include "renderer/Source/StatusReport.h"
#include "renderer/services/files/BufferedFile.h"
#include "renderer/services/math/ValueHelpers.h"
#include "renderer/services/text/PString.h"

// Merges a frames file into one image, holding a single set of rows however many frames there are.
// MotionBlurFrames opens the source and reads its header, BlurFrames adds the frames to the rows
// in file order, and the result is written after the source is closed. Eight frames with ramp 3
// get the weights 1, 2, 3, 4, 4, 3, 2, 1.
std::int32_t BlendWeight(std::int32_t i, std::int32_t count, std::int32_t ramp) {
  const std::int32_t m = std::min(count >> 1, std::max(ramp, 0));
  if (i < m) return i + 1;
  if (m + i < count) return m + 1;
  return count - i;
}

void BlurFrames(UFFileRec* stream, unsigned char** rows, FramesLayout* layout, std::int32_t count,
                std::int32_t ramp) {
  StatusSetup(PS("Blurring Frames"), PS("Frame"), 0, count - 1, 0, 256, 0);
  const std::int32_t height = layout->height;
  std::int32_t c = 0;
  for (std::int32_t i = 0; i < count && !UEAborted(); ++i) {
    const std::int32_t d = BlendWeight(i, count, ramp);
    // Frame 0's header was read by the caller. If a later one cannot be read, the rows keep the
    // blend so far.
    if (i > 0 && !ReadNextFrameHeader(stream, layout)) break;
    for (std::int32_t j = 0; j < height && !UEAborted(); ++j) {
      const std::int64_t done = (std::int64_t(i) * 256 + std::int64_t(j) * 256 / height) / count;
      StatusCheckpoint(static_cast<std::uint32_t>(done), count - 1);
      if (UEAborted()) break;
      if (i == 0)
        ReadFastScan(stream, *layout, rows[j]);
      else
        ReadBlurScan(stream, *layout, rows[j], d, c);
    }
    // `c` is the sum of the weights already in the rows: for weights 1, 2, 2, 1 the later frames
    // see 1, 3 and 5.
    c += d;
  }
}

void MotionBlurFrames(UFFileRec* source, UFFileRec* destination, std::int32_t ramp) {
  if (UEAborted() || !source || !OpenInFile(source)) return;
  FramesLayout layout;
  std::int32_t count = 0;
  unsigned char** rows = nullptr;
  // If the header or the allocation fails, `rows` stays null and only the clean-up runs.
  if (ReadHeader(source, &count, &layout)) rows = AllocateEffectImage(layout.width, layout.height, 26);
  if (rows) BlurFrames(source, rows, &layout, count, ramp);
  CloseInFile(source);
  if (rows && !UEAborted()) {
    EffectOutput output(destination, layout.width, layout.height, "BlurQT.temp");
    LRect whole;
    SetLRect(&whole, 0, 0, layout.width, layout.height);
    if (!UEAborted() && output.file()) WriteImage(output.file(), rows, &whole, true, true);
    output.End();
  }
  ReleaseEffectImage(rows);
}
