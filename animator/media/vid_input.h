#pragma once
// The reader of one image or movie file.  The rest of the program reads
// images only through readers: the registry picks the engine, and every
// operation forwards to it (answering 0, false or nothing without one).
// Frame numbers are 1-based.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "animator/media/vid_engine.h"
#include "base/files/fs_locator.h"
#include "base/fw_rect.h"
#include "base/fw_string.h"

class ImageBuffer;

namespace VideoImage {

class Vid_Cache;
class Vid_FileLocator;

// A float image a caller reads high-dynamic-range pixels into: four floats
// (alpha, red, green, blue) a pixel.
class Vid_RBuffer {
 public:
  virtual ~Vid_RBuffer() = default;
  virtual std::int32_t Width() const = 0;
  virtual std::int32_t Height() const = 0;
  virtual float* Pixels() = 0;
  virtual std::ptrdiff_t RowStep() const = 0;  // bytes
};

// Turns a 32-bit pixel into one channel value.
class Vid_ChannelConverter {
 public:
  virtual ~Vid_ChannelConverter() = default;
  virtual float Convert(std::uint32_t pixel) const = 0;
};

// A one-channel float image.
class Vid_ChannelImage {
 public:
  virtual ~Vid_ChannelImage() = default;
  virtual std::int32_t Width() const = 0;
  virtual std::int32_t Height() const = 0;
  virtual float* Pixels() = 0;
  virtual std::ptrdiff_t RowStep() const = 0;  // floats
  // Without one a pixel's green byte / 255 is stored.
  virtual const Vid_ChannelConverter* Converter() const { return nullptr; }
};

class Vid_Input {
 public:
  // Raises Vid_ExceptionX when no engine reads the file, Vid_ParsingX when
  // its image size is refused, or the engine's own exception.
  explicit Vid_Input(const Atlas::FS_Locator& file);
  Vid_Input(const Vid_Input&) = delete;
  Vid_Input& operator=(const Vid_Input&) = delete;
  virtual ~Vid_Input();

  virtual float FrameTime() const;
  virtual std::int32_t Depth() const;
  virtual std::int32_t AlphaDepth() const;
  virtual std::int32_t FrameCount() const;
  virtual std::int32_t Width() const;
  virtual std::int32_t Height() const;
  virtual void Bounds(FWRect& out) const;
  virtual void DescribeDepth(DepthDescription& out) const;
  virtual bool IsDynamic() const;
  virtual std::uint32_t FileTypeCode() const;
  virtual std::int32_t FormatVersion() const;
  virtual void FormatDescription(FWString& out) const;
  virtual void GetBackgroundColor(float bgra[4]) const;
  virtual void GetBackgroundColor(std::uint8_t bgra[4]) const;

  // Whole frames into the caller's image, at the image's width and height.
  virtual void ReadFrameChannel(std::int32_t frame, Vid_ChannelImage& image);
  virtual void ReadFrameFloat(std::int32_t frame, Vid_RBuffer& buffer);
  virtual void ReadFrame(std::int32_t frame, ImageBuffer& image);

  virtual void Open(std::int32_t frame, std::int32_t width);
  virtual void ReadRowsFloat(float* rows, std::int32_t count, std::ptrdiff_t rowStep);
  virtual void ReadRows(std::uint32_t* rows, std::int32_t count, std::ptrdiff_t rowStep);
  virtual void Close();
  virtual void EnableOption();
  virtual void DisableOption();
  virtual bool IsValid() const;
  virtual Vid_Cache* CacheImage(Vid_Cache* reuse, std::int32_t frame);
  virtual Vid_Cache* GetCache() const;
  // Switches to a shared image cache of frame n for the user id: the engine
  // becomes a cache engine.  False, with the engine kept, when no cache can
  // be had.
  virtual bool UseCache(Vid_FileLocator& source, std::int32_t frame, std::uint32_t userId, bool matchNumber,
                        bool matchLocator);

  Vid_Engine* Engine() const { return engine_.get(); }

 protected:
  // For readers that pick engines of their own.
  Vid_Input() = default;
  // The engine of an opened file, its size checked.
  static std::unique_ptr<Vid_Engine> CheckedEngine(std::unique_ptr<Vid_Engine> engine);
  // Whole frames through an engine: Open, the rows, Close.
  static void ReadChannel(Vid_Engine& engine, std::int32_t frame, Vid_ChannelImage& image);
  static void ReadFloat(Vid_Engine& engine, std::int32_t frame, Vid_RBuffer& buffer);
  static void ReadImage(Vid_Engine& engine, std::int32_t frame, ImageBuffer& image);

 private:
  std::unique_ptr<Vid_Engine> engine_;
};

}  // namespace VideoImage
