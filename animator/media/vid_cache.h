#pragma once
// Image caches: a frame decoded once into memory and shared by every user
// that asks for the same frame of the same unchanged file (the registry is
// in vid_cache_registry.h).  Users are 32-bit ids; a cache lives while an id
// holds it, and while a reader's cache engine still reads it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "animator/media/vid_file_stamp.h"
#include "base/files/fs_locator.h"
#include "base/fw_rect.h"

class ImageBuffer;

namespace VideoImage {

// What a cache holds: a frame of a file in one version.
struct Vid_CacheKey {
  Atlas::FS_Locator locator;  // the frame's file, with its kind word
  std::int32_t frame = 0;
  Vid_FileStamp stamp;
};

class Vid_Cache : public std::enable_shared_from_this<Vid_Cache> {
 public:
  enum RangeState : std::int32_t { kNoRange = 0, kWidening = 1, kFixed = 2 };

  Vid_Cache() = default;
  Vid_Cache(const Vid_Cache&) = delete;
  Vid_Cache& operator=(const Vid_Cache&) = delete;
  virtual ~Vid_Cache() = default;

  // The row reads start again at the first row.
  virtual void Rewind() { row_ = 0; }
  virtual void ReadRowsFloat(float* rows, std::int32_t count, std::ptrdiff_t rowStep) = 0;
  virtual void ReadRows(std::uint32_t* rows, std::int32_t count, std::ptrdiff_t rowStep) = 0;
  virtual void FixRange() { rangeState_ = kFixed; }
  // count pixels of row y from column x: four floats or one word each.
  virtual void ReadPixelsFloat(float* out, std::int32_t x, std::int32_t y, std::int32_t count) = 0;
  virtual void ReadPixels(std::uint32_t* out, std::int32_t x, std::int32_t y, std::int32_t count) = 0;
  virtual ImageBuffer* GetImage() const { return nullptr; }

  // The value range of a high-dynamic-range image, widened while its rows
  // are first read and fixed when the reader closes.
  void WidenRange(float r, float g, float b);
  // True, with the range, once it is fixed.
  bool GetRange(float& minimum, float& maximum) const;
  // Pixels darker than the low threshold or brighter than the high one show
  // in a marker colour (alpha, red, green, blue); a threshold <= 0 is off.
  void SetMarkers(float low, float high, const std::uint8_t lowMarker[4], const std::uint8_t highMarker[4]);
  // Values clamped to 0..1, times 255, truncated.
  static std::uint32_t PlainWord(float a, float r, float g, float b);
  // The marker colour itself when opaque, else blended over the pixel.
  static std::uint32_t MarkerWord(const std::uint8_t marker[4], float r, float g, float b);
  // The pixel, or a marker colour when it passes a threshold.
  void ToWord(std::uint32_t& out, float r, float g, float b, float a) const;

  const Vid_CacheKey& Key() const { return key_; }
  void SetKey(const Vid_CacheKey& key) { key_ = key; }
  const FWRect& Bounds() const { return bounds_; }
  const std::vector<std::uint32_t>& Users() const { return users_; }
  bool HasUser(std::uint32_t id) const;
  void AddUser(std::uint32_t id);
  // True when the id was held.
  bool RemoveUser(std::uint32_t id);
  std::int32_t RangeStateNow() const { return rangeState_; }

 protected:
  Vid_CacheKey key_;
  FWRect bounds_;
  std::vector<std::uint32_t> users_;
  std::int32_t rangeState_ = kNoRange;
  std::int32_t row_ = -1;  // no row reads before a Rewind
  float rangeMin_ = 0.0f;
  float rangeMax_ = 0.0f;
  float lowThreshold_ = -1.0f;
  float highThreshold_ = -1.0f;
  std::uint8_t lowMarker_[4] = {255, 255, 255, 255};
  std::uint8_t highMarker_[4] = {255, 255, 255, 255};
};

// A frame of 32-bit pixels.
class Vid_CacheImage : public Vid_Cache {
 public:
  Vid_CacheImage();
  ~Vid_CacheImage() override;

  // Takes the image (null allowed), freeing the one held before.
  void SetImage(std::unique_ptr<ImageBuffer> image);
  ImageBuffer* GetImage() const override { return image_.get(); }

  void ReadRows(std::uint32_t* rows, std::int32_t count, std::ptrdiff_t rowStep) override;
  // As the engines give floats: alpha, red, green, blue, each byte / 255.
  void ReadRowsFloat(float* rows, std::int32_t count, std::ptrdiff_t rowStep) override;
  void ReadPixels(std::uint32_t* out, std::int32_t x, std::int32_t y, std::int32_t count) override;
  // Four floats alpha, red, green, blue holding the byte values 0..255.
  void ReadPixelsFloat(float* out, std::int32_t x, std::int32_t y, std::int32_t count) override;

 private:
  // The part of row y from column x that lies in the image: its first pixel
  // and how many of count pixels can be read; null when none.
  const std::uint32_t* PixelsAt(std::int32_t x, std::int32_t y, std::int32_t& count) const;

  std::unique_ptr<ImageBuffer> image_;
};

}  // namespace VideoImage
