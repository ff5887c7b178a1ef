#pragma once
// Swatches: named lists of colours, and the two block files that hold them.
// A swatch file ('SWCH') holds one swatch and is what the user saves and
// loads; the collection file ('SWCC') holds every swatch the picker knows.
// Both are IFF block files, big-endian, version 0x010000C1.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/files/fw_stream.h"
#include "base/files/iff_dispatcher.h"
#include "base/fw_string.h"

struct SwatchRGB {
  std::uint8_t red = 0, green = 0, blue = 0;
  bool operator==(const SwatchRGB&) const = default;
};

inline constexpr std::int32_t kMaxSwatchColors = 32767;
inline constexpr std::uint32_t kSwatchFileVersion = 0x010000C1;

class CSwatch {
 public:
  CSwatch() = default;
  // Count colours, all black, and the name when given.
  CSwatch(std::int32_t count, const FWString* name);
  void SetCount(std::uint16_t count);
  void SetName(const FWString& name) { name_ = name; }
  const FWStr<31>& Name() const { return name_; }
  std::vector<SwatchRGB>& Colors() { return colors_; }
  const std::vector<SwatchRGB>& Colors() const { return colors_; }

 private:
  FWStr<31> name_;
  std::vector<SwatchRGB> colors_;
};

class CSwatchList {
 public:
  virtual ~CSwatchList() = default;
  std::int32_t Count() const { return std::int32_t(swatches_.size()); }
  // Null when the index lies outside the list.
  CSwatch* GetAt(std::int32_t index) const;
  std::int32_t IndexOf(const CSwatch* swatch) const;
  CSwatch* FindByName(const FWString& name) const;
  // The list owns the swatch from then on.
  void Append(CSwatch* swatch);
  void RemoveAt(std::int32_t index);
  void Clear() { swatches_.clear(); }

 private:
  std::vector<std::unique_ptr<CSwatch>> swatches_;
};

void WriteSwatchBlock(FWStream& stream, IFFDispatcher& dispatcher, const CSwatch& swatch);
void ReadSwatchBlock(FWStream& stream, IFFDispatcher& dispatcher, CSwatch& swatch);
void WriteSwatchListBlock(FWStream& stream, IFFDispatcher& dispatcher, const CSwatchList& list);
// Appends the swatches once the whole block has read: a damaged block
// leaves the list as it was.
void ReadSwatchListBlock(FWStream& stream, IFFDispatcher& dispatcher, CSwatchList& list);

// Saves go through the safe save: a failed one leaves the old file as it was.
void SaveSwatchFile(const std::string& path, const CSwatch& swatch);
void LoadSwatchFile(const std::string& path, CSwatch& swatch);
void SaveSwatchCollection(const std::string& path, const CSwatchList& list);
void LoadSwatchCollection(const std::string& path, CSwatchList& list);
