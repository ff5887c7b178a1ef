// Drawing the lens flares: each light's flare plug-in paints into one frame
// image per kind (behind the scene, in front of it), which is kept in a
// temporary file until the frame ends; the foreground image is then added
// onto each finished band.
#include <algorithm>
#include <cstring>
#include <vector>

#include "base/byte_order.h"
#include "base/files/shared_library.h"
#include "renderer/Source/FrameUtilities.h"
#include "renderer/Source/LensFlares.h"
#include "renderer/Source/LightRec.h"
#include "renderer/Source/PluginCallbacks.h"
#include "renderer/Source/PluginConnection.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/RendererTables.h"
#include "renderer/Source/ControlJob.h"
#include "renderer/Source/UMemory.h"
#include "renderer/services/files/BufferedFile.h"
#include "renderer/services/errors/UError.h"
#include "renderer/services/files/UFile.h"
#include "renderer/services/math/ValueHelpers.h"

namespace {

// Runs flare plug-ins over one zeroed frame-size image and passes the result on through a file.
// DrawFlares walks the scene's flare lights for one kind; DrawFlare loads a light's plug-in and
// sends it INIT, SETF, GENF and FINI in that order, and WriteFlareFile then stores the image. The
// file reference stays in gRenderScene, where ApplyForegroundFlares finds it and reads back just
// the rows and columns of a band. Pixels are native 32-bit words in memory and big-endian bytes in
// the file.
constexpr ModuleTag kLensTag = Atlas::MakeFourCC("LENS");

// One light's plug-in while it runs.
struct FlareRun {
  PlugInEntryProc entry = nullptr;
  Atlas::SharedLibrary* library = nullptr;
  FlarePluginContext context;

  void Report(std::int32_t code, std::int32_t answer) const {
    unsigned char text[256];
    DescribePluginResult(answer, context.header, entry, text);
    UEPluginError(kLensTag, code, answer, text, context.file);
  }
  // Every record starts with the header the callbacks keep up to date.
  template <class R>
  std::int32_t Send(std::uint32_t selector, R& record) {
    // The header is copied in at each call because the callbacks work on the context's copy; a
    // record reused from an earlier call, as `plain` is for FINI, would otherwise carry old
    // pointers.
    record.header = context.header;
    // Only the low 16 bits of the answer count, sign-extended: 0x0000FFFF comes out as -1.
    return static_cast<std::int16_t>(entry(selector, sizeof record, &record));
  }
};

// 'SETF'; true unless the job is aborted.  Unsupported answers are no failure.
bool SendFlareSetup(FlareRun& run, const LightRec* light) {
  PlugInSetFlareRecord record{};
  FillFlareSetup(light, &record);
  const std::int32_t answer = run.Send(kPlugIn_SETF, record);
  // A reported answer does not stop the flare by itself; GENF is held back only if the abort flag
  // is set afterwards.
  if (answer != 0 && answer != 2 && answer != 8) run.Report(4, answer);
  return !UEAborted();
}

void Generate(FlareRun& run, std::uint32_t* image) {
  const RenderScene& s = gRenderScene;
  PlugInGenerateFlareRecord record{};
  record.pixels = image;
  record.rowBytes = 4 * s.options.width;
  // The area is in the order top, left, bottom, right, while `size` is width first: a 640 by 480
  // frame gives {0, 0, 480, 640} and {640, 480}.
  const std::int32_t area[4] = {0, 0, s.options.height, s.options.width};
  std::copy(area, area + 4, record.area);
  record.size[0] = s.options.width;
  record.size[1] = s.options.height;
  record.depth = 32;
  const std::int32_t answer = run.Send(kPlugIn_GENF, record);
  if (answer != 0) run.Report(7, answer);
}

// Lets one light's plug-in paint into the shared image, on top of what earlier lights left there.
// The light must have a flareRecord, which DrawFlares checks before the call.
void DrawFlare(LightRec* light, std::uint32_t* image) {
  LightFlareRec& flare = *light->flareRecord;
  UFFileRec* file = nullptr;
  if (!UFGetReference(gControlFile, flare.fileIndex, &file) || !file) {
    if (!UEAborted()) UEInternalError(kLensTag, 6, flare.fileIndex, gControlFile);
    UFReleaseFile(file);
    return;
  }
  if (!UFValidate(file)) {
    UEInternalError(kLensTag, 10, flare.fileIndex, file);
    UFReleaseFile(file);
    return;
  }
  FlareRun run;
  run.context.file = file;
  PlugInCallHeader& h = run.context.header;
  // The plug-in works on the light's own control block, not on a copy, so pointer and size have to
  // be stored back at the end.
  h.data = flare.control.block;
  h.dataSize = flare.control.size;
  h.callback = FlareHost;
  h.refcon = &run.context;
  std::int32_t result = 0;
  // A failed open still falls through to the clean-up below, which therefore tests `run.library`
  // before closing it.
  OpenPluginFileConnection(UFResolvedPath(file).c_str(), &run.entry, &run.library, &result);
  if (result != 0) {
    UESystemError(kLensTag, 1, result, file);
  } else {
    PlugInPlainRecord plain{};
    const std::int32_t init = run.Send(kPlugIn_INIT, plain);
    if (init != 0) {
      run.Report(3, init);
    } else {
      // Once INIT has succeeded FINI is sent on every path, even after an abort or a refused
      // setup; a failed INIT gets no FINI.
      if (!UEAborted() && SendFlareSetup(run, light)) Generate(run, image);
      const std::int32_t finish = run.Send(kPlugIn_FINI, plain);
      if (finish != 0 && !UEAborted()) run.Report(5, finish);
    }
  }
  std::int32_t closed = 0;
  // The library is closed only after FINI, since `run.entry` points into its code.
  if (run.library && !ClosePluginLibrary(&run.library, &closed) && !UEAborted()) UESystemError(kLensTag, 2, closed, file);
  delete run.library;
  ReleasePluginTempBlocks();
  // 'ALOC' may have moved the control block; the frame releases it.
  flare.control.block = h.data;
  flare.control.size = h.dataSize;
  // The second block is not kept in the light's record, so it ends with this run.
  ReleaseMemoryBlock(h.secondData);
  UFReleaseFile(file);
}

// The image's rows into the frame's flare file, each pixel big-endian.
UFFileRec* WriteFlareFile(const std::uint32_t* image, const char* name) {
  // The caller owns the returned file reference; null means that nothing usable was written.
  const RenderScene& s = gRenderScene;
  const std::int32_t W = s.options.width, H = s.options.height;
  UFFileRec* file = nullptr;
  UFGetPathFile(name, &file);
  if (!file) {
    if (!UEAborted()) UEInternalError(kLensTag, 6, 0, nullptr);
    return nullptr;
  }
  if (!CreateOutFile(file, Atlas::MakeFourCC("TWAR"), Atlas::MakeFourCC("TWDT"))) {
    UFReleaseFile(file);
    return nullptr;
  }
  std::vector<unsigned char> row(4 * static_cast<std::size_t>(W));
  for (std::int32_t y = 0; y < H && !UEAborted(); ++y) {
    // Storing by byte order makes the file the same on any host: the word 0x00FF8040 becomes the
    // bytes 00 FF 80 40, which the reader can index one by one.
    for (std::int32_t x = 0; x < W; ++x) Atlas::StoreBE32(&row[4 * std::size_t(x)], image[std::size_t(y) * W + x]);
    WriteBlock(file, row.data(), row.size());
  }
  // An abort may have cut the rows short, so the partial file is deleted and not just released.
  if (UEAborted()) {
    DeleteOutFile(file);
    UFReleaseFile(file);
    return nullptr;
  }
  CloseOutFile(file);
  if (UEAborted()) {
    UFReleaseFile(file);
    return nullptr;
  }
  return file;
}

}  // namespace

void DrawFlares(bool background) {
  RenderScene& s = gRenderScene;
  // Negative sizes are raised to 0 before the conversion to unsigned, where they would turn into
  // huge counts. A 1920 by 1080 frame takes 8294400 bytes.
  const std::uint64_t bytes = 4 * std::uint64_t(std::max(0, s.options.width)) * std::uint64_t(std::max(0, s.options.height));
  auto* image = static_cast<std::uint32_t*>(AllocateMemoryBlock(bytes));
  if (!image) {
    UEMemoryError(kLensTag, 8, static_cast<std::int64_t>(bytes), nullptr);
    return;
  }
  std::memset(image, 0, bytes);
  for (LightRec* l = s.flareLights; l && !UEAborted(); l = l->flareNext) {
    // Hidden for the frame, or behind the geometry.
    if (!l->flareRecord || !l->flare || (l->internalFlags & kLightFlareHidden) || (l->state & kLightOccluded)) continue;
    // Each light belongs to exactly one of the two kinds, so calling once with true and once with
    // false covers both without painting a flare twice.
    if (((l->flags & kLightFlareBehind) != 0) != background) continue;
    DrawFlare(l, image);
  }
  // The image is written even if no light painted into it; its zero pixels are skipped when it is
  // applied.
  if (!UEAborted()) {
    UFFileRec*& kept = background ? s.backgroundFlareFile : s.foregroundFlareFile;
    UFFileRec* file = WriteFlareFile(image, background ? "BackgroundFlare.temp" : "ForegroundFlare.temp");
    if (file) {
      // The earlier file is let go only when its replacement exists, so a failed write leaves the
      // old reference in place.
      if (kept) UFReleaseFile(kept);
      kept = file;
      if (background) {
        s.backgroundFlareWidth = s.options.width;
        s.backgroundFlareFirstRow = 0;
      }
    }
  }
  ReleaseMemoryBlock(image);
}

void ApplyForegroundFlares(unsigned char** rows, const LRect* band) {
  const RenderScene& s = gRenderScene;
  UFFileRec* file = s.foregroundFlareFile;
  if (!file || !rows || !OpenInFile(file)) return;
  const std::int64_t W = s.options.width;
  // Columns are clipped to the frame, and rows are tested one by one in the loop. If no column is
  // left, `line` is empty and the loop does not start.
  const std::int32_t left = std::max(0, band->left), right = std::min<std::int32_t>(band->right, s.options.width);
  const std::int32_t* gamma = s.gamma.remapOn ? s.gamma.outputReduction : nullptr;
  // The dither sequence restarts from the frame seed at each call, so a band's noise does not
  // depend on the bands done before it.
  std::uint32_t state = gFrameSeed;
  std::vector<unsigned char> line(4 * static_cast<std::size_t>(std::max(0, right - left)));
  for (std::int32_t y = band->top; y < band->bottom && !UEAborted() && !line.empty(); ++y) {
    if (y < 0 || y >= s.options.height) continue;
    // The position is set for each row because the file holds full frame rows, of which only the
    // columns from `left` to `right` are read.
    SetInFilePos(file, (std::int64_t(y) * W + left) * 4);
    ReadBlock(file, line.data(), line.size());
    if (UEAborted()) break;
    // Rows are counted from the band's top, but columns from the frame's left edge, hence `row + 4
    // * x` below.
    unsigned char* row = rows[y - band->top];
    for (std::int32_t x = left; x < right; ++x) {
      unsigned char* flare = &line[4 * std::size_t(x - left)];
      // Empty pixels are skipped before a random number is drawn, so they do not advance the
      // dither.
      if (Atlas::LoadBE32(flare) == 0) continue;
      if (gamma) {
        std::int32_t l = 8;
        if (s.randomDither) {
          state = NextJobRandom(state);
          l = static_cast<std::int32_t>(state >> 28);
        }
        // The table has 16 entries per byte value and its results are in sixteenths. Adding 8
        // rounds to nearest, so 2040 gives 2048 >> 4 = 128; with dither the 0 to 15 added makes it
        // 127 or 128. Byte 0 is left as it is.
        for (int k = 1; k < 4; ++k) flare[k] = static_cast<unsigned char>(std::min((l + gamma[flare[k] * 16]) >> 4, 255));
      }
      AddGlowPixel(row + 4 * x, flare);
    }
  }
  CloseInFile(file);
}
