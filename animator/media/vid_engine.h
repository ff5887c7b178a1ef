#pragma once
// The engine interfaces.  Every image or movie format is an engine bound to
// one file, which it either reads (mode 0) or writes (mode 1); a stateless
// inventory per format says which files the format reads and creates its
// engines.
//
// Pixels cross these interfaces as 32-bit words 0xAARRGGBB (bytes B, G, R, A
// in memory) or as four floats alpha, red, green, blue, an 8-bit value v
// becoming v * (1/255).  Background colours are given in memory order: blue,
// green, red, alpha.  Frame numbers are 1-based.  Rows are addressed by a
// pointer and a row step in bytes.
#include <cstddef>
#include <cstdint>

#include "base/files/fs_locator.h"
#include "base/fw_rect.h"
#include "base/fw_string.h"

namespace VideoImage {

class Vid_Cache;
class Vid_Compressor;

enum Vid_EngineMode : std::int32_t { kVid_Read = 0, kVid_Write = 1 };

// Bits per pixel as texts: the whole pixel, its colour and its alpha part.
struct DepthDescription {
  FWStr<255> total;
  FWStr<255> colour;
  FWStr<255> alpha;
};

class Vid_Engine {
 public:
  Vid_Engine() = default;
  Vid_Engine(const Vid_Engine&) = delete;
  Vid_Engine& operator=(const Vid_Engine&) = delete;
  // Releases the file; a writing movie engine finishes its movie here.
  virtual ~Vid_Engine() = default;

  // Queries; those that only make sense for reading answer 0 while writing.
  virtual float FrameTime() const = 0;
  virtual std::int32_t Depth() const = 0;
  virtual std::int32_t AlphaDepth() const = 0;
  virtual std::int32_t FrameCount() const = 0;
  // The image rectangle: top and left 0, bottom the height, right the width.
  virtual void Bounds(FWRect& out) const = 0;
  // Depth, colour bits (Depth - AlphaDepth) and AlphaDepth as decimal texts.
  virtual void DescribeDepth(DepthDescription& out) const;
  // True when the pixels are high dynamic range, read as floats.
  virtual bool IsDynamic() const = 0;
  virtual std::uint32_t FileTypeCode() const = 0;
  virtual std::int32_t FormatVersion() const = 0;
  virtual void FormatDescription(FWString& out) const = 0;
  virtual void SetBackgroundColor(const float bgra[4]) = 0;
  virtual void SetBackgroundColor(const std::uint8_t bgra[4]) = 0;
  virtual void GetBackgroundColor(float bgra[4]) const = 0;
  virtual void GetBackgroundColor(std::uint8_t bgra[4]) const = 0;

  // Reading: Open makes frame n current and records how many pixels of each
  // row the caller reads; the row reads go on from the first row and never
  // read past the last one.
  virtual void Open(std::int32_t frame, std::int32_t width) = 0;
  virtual void ReadRowsFloat(float* rows, std::int32_t count, std::ptrdiff_t rowStep) = 0;
  virtual void ReadRows(std::uint32_t* rows, std::int32_t count, std::ptrdiff_t rowStep) = 0;
  virtual void Close() = 0;

  // Writing.  A palette is cut to 256 entries: four floats, one word, or four
  // bytes per entry.
  virtual void SetPalette(std::int32_t count, const float* colours) = 0;
  virtual void SetPalette(std::int32_t count, const std::uint32_t* colours) = 0;
  virtual void SetPalette(std::int32_t count, const std::uint8_t* colours) = 0;
  virtual void BeginWrite(std::int32_t width, std::int32_t height, std::int32_t depth, float frameTime) = 0;
  virtual void WriteRows(const std::uint32_t* rows, std::int32_t count, std::ptrdiff_t rowStep) = 0;
  // A still format finishes its file here, a movie format adds the frame.
  virtual void EndWrite() = 0;

  // A module-wide option flag of the format; most formats have none.
  virtual void EnableOption() = 0;
  virtual void DisableOption() = 0;

  // Whether a reader may swap this engine for an image-cache engine.
  virtual bool IsValid() const { return true; }
  // Frame n decoded into an image cache: into `reuse` when it is one of this
  // format's caches (null when it is not), else into a new cache the caller
  // owns.  Null when the frame cannot be read.  The base decodes 32-bit
  // pixels into a Vid_CacheImage.  Raises Vid_ParsingX for an image size the
  // program refuses, before any pixel memory is made.
  virtual Vid_Cache* CacheImage(Vid_Cache* reuse, std::int32_t frame);
  // The cache a cache engine serves from; null for format engines.
  virtual Vid_Cache* GetCache() const { return nullptr; }
};

// One per format, owned by the registry.
class Vid_Engine_Inventory {
 public:
  virtual ~Vid_Engine_Inventory() = default;
  virtual std::uint32_t EngineCode() const = 0;
  // The format's compression settings (one for the program's life), or null.
  virtual Vid_Compressor* Compressor() = 0;
  virtual bool AcceptsFileType(std::uint32_t fileType) const = 0;
  // Looks at the file's content; false for unreadable or foreign files.
  virtual bool ProbeFile(const Atlas::FS_Locator& file) = 0;
  // The engine on the file in mode 0 (opened, header read) or 1 (created).
  virtual Vid_Engine* CreateEngine(const Atlas::FS_Locator& file, std::int32_t mode) = 0;
};

}  // namespace VideoImage
