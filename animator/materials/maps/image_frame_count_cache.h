#pragma once
// The frame totals of the image files one control-file write meets: each
// file is probed once, however many maps show it.  The writer makes one
// cache when a job starts and drops it when the job ends, so a file changed
// between renders is counted again.
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "animator/scene/map_record.h"

class ImageFrameCountCache {
 public:
  // Asks the image engines for a file's frames; false when it cannot be read.
  using Probe = std::function<bool(VideoImage::Vid_FileLocator& file, std::int32_t* frames)>;
  static bool ProbeFile(VideoImage::Vid_FileLocator& file, std::int32_t* frames);

  explicit ImageFrameCountCache(Probe probe = ProbeFile) : probe_(std::move(probe)) {}

  // The map's own count when it has one (above 0), else its image file's; a missing
  // or unreadable file gives 0 and is not remembered.
  void AssignFrameCount(MapRecord& map);
  // The first entry's count for an equal file, 0 when there is none.
  std::int32_t Find(const VideoImage::Vid_FileLocator& file) const;
  void Add(const VideoImage::Vid_FileLocator& file, std::int32_t count);

 private:
  Probe probe_;
  std::vector<std::pair<VideoImage::Vid_FileLocator, std::int32_t>> entries_;
};
