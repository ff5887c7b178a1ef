// Flattening, the host preview and the host's compression of a frame.
#include "renderer/Source/OutputServices.h"

#include <cstring>

#include "base/fourcc.h"
#include "renderer/Source/ControlJob.h"
#include "renderer/Source/OutputStage.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/StatusReport.h"
#include "renderer/process/QuickTimeHost.h"
#include "renderer/services/errors/UError.h"
#include "renderer/services/files/UFile.h"
#include "renderer/services/math/ValueHelpers.h"
#include "renderer/Source/UMemory.h"

std::uint32_t StripAlpha(unsigned char* row, std::uint32_t colour, std::int32_t count) {
  unsigned char back[4];
  std::memcpy(back, &colour, 4);
  std::uint32_t lastIn = 0, lastOut = 0;
  bool cached = false;
  for (std::int32_t j = 0; j < count; ++j) {
    unsigned char* p = row + 4 * j;
    const std::int32_t a = p[0];
    if (a == 255) continue;
    if (a == 0) {
      std::memcpy(p, &colour, 4);
      continue;
    }
    std::uint32_t word;
    std::memcpy(&word, p, 4);
    if (!cached || word != lastIn) {
      lastIn = word;
      p[0] = 255;
      for (int k = 1; k < 4; ++k) p[k] = static_cast<unsigned char>((p[k] * a + back[k] * (256 - a)) >> 8);
      std::memcpy(&lastOut, p, 4);
      cached = true;
    } else {
      std::memcpy(p, &lastOut, 4);
    }
  }
  return lastIn;
}

void WriteThumbnail(unsigned char* const* rows, const LRect* band) { SendPreviewRows(rows, band->top, band->bottom); }

void HostCompress(UFFileRec* image, UFFileRec* movie) {
  // The progress record the host fills: three words this side does not
  // read, then the flag the host sets once it has shown a status.
  QTExchangeRecord progress{{std::uint64_t(100) << 32, 1}};
  QTCompressorSettings settings;
  std::memcpy(settings.value, gJob.header.compressor, sizeof settings.value);
  if (movie) {
    QTImagesToMovie(&settings, image, movie, nullptr, &progress);
  } else {
    QTAskCompression(&settings, image, nullptr, &progress);
  }
  const bool shown = (progress.value[1] >> 32) != 0;
  if (shown && !UEAborted()) StatusComplete();
}

void CompressFrame(UFFileRec* image, UFFileRec* movie) {
  const FrameOptions& o = gRenderScene.options;
  if (o.quickTimeMovie) {
    HostCompress(image, movie);
    // Until the host has added it, the image is the frame's only copy.
    if (!UEAborted()) UFDelete(image);
  } else if (o.pictOutput) {
    HostCompress(image, nullptr);
  }
}

void* MovieAllocPerm(std::uint64_t size) { return AllocateMemoryBlock(size); }

void* MovieAllocTemp(std::uint64_t size) { return MovieAllocPerm(size); }
