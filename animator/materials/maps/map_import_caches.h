#pragma once
// What one completion run of imported maps has already found: the files
// that stored image paths resolved to, with their sizes, and the images
// already merged with a separate alpha image.  Both live for one import.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "animator/media/vid_file_locator.h"
#include "base/files/fs_locator.h"

struct LightWavePathEntry {
  std::vector<std::uint8_t> bytes;  // the path exactly as stored
  Atlas::FS_Locator locator;
  std::int32_t sizeWord = 0;  // height in the high half, width in the low; 0 unreadable
};
using LightWavePathCache = std::vector<LightWavePathEntry>;

struct ImageMergeEntry {
  VideoImage::Vid_FileLocator image;
  VideoImage::Vid_FileLocator alpha;
  VideoImage::Vid_FileLocator result;
};
using ImageMergeCache = std::vector<ImageMergeEntry>;

std::int32_t ImageSizeWord(std::int32_t height, std::int32_t width);
std::int32_t SizeWordHeight(std::int32_t word);
std::int32_t SizeWordWidth(std::int32_t word);

// The file stored path bytes name (components apart by byte 31), looked for
// under the first folder, then the second, then by its file name alone under
// the second and then the first; known paths are not looked for again.  False, nothing cached and the outputs untouched, when not found.
bool FindImageForLightWavePath(LightWavePathCache& cache, const void* bytes, std::size_t length,
                               const Atlas::FS_Locator& first, const Atlas::FS_Locator& second,
                               Atlas::FS_Locator* out, std::int32_t* sizeWord);

// The image with its alpha taken from the grey of the alpha image, written
// once per pair and run into the merge folder as "<name>.alpha.twdi" (a
// numbered name when that is taken): no file this run did not make is ever
// replaced, so a merge folder that holds the images themselves loses
// nothing.  True with the result set; image-engine and file-system
// failures are thrown, with the partial result removed and nothing cached.
bool MergeAlphaIntoImage(ImageMergeCache& cache, const VideoImage::Vid_FileLocator& image,
                         const VideoImage::Vid_FileLocator& alpha, const Atlas::FS_Locator& mergeFolder,
                         VideoImage::Vid_FileLocator& result);
