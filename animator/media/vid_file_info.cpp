/*
 * Opens a file as an input, gathers its facts in a local record and copies out only those the
 * caller asked for. Results are written after all reading has succeeded, so a failure leaves the
 * caller's variables untouched.
 */
#include "animator/media/vid_file_info.h"

#include "animator/media/vid_file_locator.h"
#include "animator/media/vid_input.h"

namespace VideoImage {

namespace {

struct Info {
  FWRect bounds;
  std::int32_t depth = 0, alphaDepth = 0, frameCount = 0;
  DepthDescription description;
};

bool ReadInfo(const Atlas::FS_Locator& file, Info& info) {
  try {
    // The input lives only inside this block and is gone before anything is reported. Whatever it
    // throws becomes false.
    Vid_Input input(file);
    input.Bounds(info.bounds);
    info.depth = input.Depth();
    info.alphaDepth = input.AlphaDepth();
    info.frameCount = input.FrameCount();
    input.DescribeDepth(info.description);
    return true;
  } catch (...) {
    return false;
  }
}

bool Report(const Info& info, FWRect* bounds, FWPoint* size, std::int16_t* depth, std::int16_t* alphaDepth,
            std::int32_t* frameCount, DepthDescription* description) {
  if (bounds) *bounds = info.bounds;
  // The height goes first: a picture 640 wide and 480 high gives FWPoint(480, 640).
  if (size) *size = FWPoint(std::int16_t(info.bounds.Height()), std::int16_t(info.bounds.Width()));
  if (depth) *depth = std::int16_t(info.depth);
  if (alphaDepth) *alphaDepth = std::int16_t(info.alphaDepth);
  if (frameCount) *frameCount = info.frameCount;
  if (description) *description = info.description;
  return true;
}

}  // namespace

bool Vid_GetLocatorInfo(const Atlas::FS_Locator& file, FWRect* bounds, FWPoint* size, std::int16_t* depth,
                        std::int16_t* alphaDepth, std::int32_t* frameCount, DepthDescription* description) {
  Info info;
  return ReadInfo(file, info) && Report(info, bounds, size, depth, alphaDepth, frameCount, description);
}

bool Vid_GetFileInfo(Vid_FileLocator& source, FWRect* bounds, FWPoint* size, std::int16_t* depth,
                     std::int16_t* alphaDepth, std::int32_t* frameCount, DepthDescription* description) {
  Info info;
  try {
    // The scan has its own try block because ReadInfo catches only what happens inside itself.
    source.ScanSequence();
  } catch (...) {
    return false;
  }
  if (!ReadInfo(source.Locator(), info)) return false;
  // A sequence of 48 single-frame stills reports 48 here instead of the 1 read from the named
  // file.
  if (source.GetMode() == Vid_FileLocator::kSequence) info.frameCount = source.FrameCount();
  return Report(info, bounds, size, depth, alphaDepth, frameCount, description);
}

}  // namespace VideoImage
