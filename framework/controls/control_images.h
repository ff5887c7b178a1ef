#pragma once
// Pictures the controls share: the fallback picture ('argb' 17) that stands
// in for pictures the resource file lacks, and the check mark ('argb' 5008),
// both among the images the view managers share.
#include <cstdint>
#include <initializer_list>

#include "base/fourcc.h"

class DiskImage;

DiskImage* FWFallbackPicture();
DiskImage* FWCheckMarkPicture();
// Picture ids 17 and the fallback picture are one.
inline constexpr std::int32_t kFWFallbackPictureId = 17;

// A control's picture: one it acquired, or the shared fallback.  The
// fallback is looked up whenever it is asked for, never kept: the view
// managers let go of it when the last of them goes, and a control may
// outlive them.
class FWControlPicture {
 public:
  FWControlPicture() = default;
  ~FWControlPicture() { Reset(); }
  FWControlPicture(const FWControlPicture&) = delete;
  FWControlPicture& operator=(const FWControlPicture&) = delete;

  DiskImage* Get() const { return fallback_ ? FWFallbackPicture() : own_; }
  // The picture of an id tried as each kind in turn; the fallback when none
  // of them exists.
  void Acquire(std::int32_t id, std::initializer_list<Atlas::FourCC> kinds);
  void TakeFallback();
  // No picture.
  void Reset();

 private:
  DiskImage* own_ = nullptr;
  bool fallback_ = false;
};

class ImageBuffer;

// A row icon of the outline view ('argb'), acquired on first use and let go
// with its holder.
class FWRowIcon {
 public:
  FWRowIcon() = default;
  ~FWRowIcon();
  FWRowIcon(const FWRowIcon&) = delete;
  FWRowIcon& operator=(const FWRowIcon&) = delete;
  ImageBuffer* Get(std::int32_t id);

 private:
  DiskImage* image_ = nullptr;
};
