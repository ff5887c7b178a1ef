#include "animator/materials/maps/image_frame_count_cache.h"

#include "animator/media/vid_file_info.h"

bool ImageFrameCountCache::ProbeFile(VideoImage::Vid_FileLocator& file, std::int32_t* frames) {
  return VideoImage::Vid_GetFileInfo(file, nullptr, nullptr, nullptr, nullptr, frames, nullptr);
}

void ImageFrameCountCache::AssignFrameCount(MapRecord& map) {
  std::int32_t& total = map.sequence.words[2];
  // A count below 0 comes only from a damaged file: the image's own counts.
  if (map.frameCountOverride > 0) {
    total = map.frameCountOverride;
    return;
  }
  if (const std::int32_t known = Find(map.imageFile)) {
    total = known;
    return;
  }
  total = 0;
  if (map.imageFile.Locator().IsEmpty() || !map.imageFile.Exists()) return;
  // A fresh locator: the record's keeps the frames it found before.
  VideoImage::Vid_FileLocator file(map.imageFile.Locator(), map.imageFile.IsSequence());
  std::int32_t frames = 0;
  if (!probe_(file, &frames) || frames <= 0) return;
  Add(map.imageFile, frames);
  total = frames;
}

std::int32_t ImageFrameCountCache::Find(const VideoImage::Vid_FileLocator& file) const {
  for (const auto& [known, count] : entries_)
    if (known == file) return count;
  return 0;
}

void ImageFrameCountCache::Add(const VideoImage::Vid_FileLocator& file, std::int32_t count) {
  entries_.emplace_back(file, count);
}
