#pragma once
// Textures handed to the display engines.  Decoded images are shared: every
// texture of one image source points to one shared image, and each engine
// class makes its own form of the texels once per image and variant (alpha
// scale and texel-filter settings), shared by all engines of that class.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <utility>

#include "animator/views/TriD/trid_math.h"
#include "animator/views/TriD/trid_port.h"
#include "base/files/fs_locator.h"
#include "base/fw_rect.h"

class ImageBuffer;

namespace Engine3D {

class TriD_Engine;

class CReferenceCount {
 public:
  virtual ~CReferenceCount() = default;
  std::int32_t GetReferenceCount() const { return references_; }
  std::int32_t CountUp() { return ++references_; }
  std::int32_t CountDown() { return --references_; }

 private:
  std::int32_t references_ = 0;
};

// Pixels converted for an engine or an image record.  Kinds: 0 bytes red,
// green, blue, alpha; 1 alpha, red, green, blue; 2 red, green, blue.
struct TriD_PixelBlock {
  std::int32_t width = 0, height = 0, kind = 0, rowBytes = 0;
  std::unique_ptr<std::uint8_t[]> pixels;

  // Null when the size cannot be had.
  static std::unique_ptr<TriD_PixelBlock> Make(std::int32_t kind, std::int32_t width, std::int32_t height);
};

// Rewrites 32-bit 0xAARRGGBB pixels in place as the kind's byte order
// (kind 2 is left alone), each then passed through the filter.
void ConvertChannels(TriD_PixelBlock& block, TriD_TexelFilter* filter);

// The pixel block of an image record: the colour image's top-left corner
// without scaling, the matte's byte as alpha; null without an image.
std::unique_ptr<TriD_PixelBlock> MakeImageRecordBlock(const TriD_ImageRecord& record, std::int32_t kind,
                                                      std::int32_t width, std::int32_t height, bool flip);

// The largest power of two not above |n|, or 1.
std::int32_t LargestPowerOfTwo(std::int32_t n);

struct TriD_ImageSource {
  Atlas::FS_Locator locator;
  std::int32_t value = 0;  // carried along, not compared
  std::int32_t frame = 0;
  FWRect rect;

  bool operator<(const TriD_ImageSource& other) const;
};

// Per-engine texture data.
class TriD_TextureInfo : public CReferenceCount {
 public:
  virtual const char* Describe() const = 0;
};

class TriD_ZTextureInfo : public TriD_TextureInfo {
 public:
  const char* Describe() const override { return "Z"; }
  std::unique_ptr<std::uint8_t[]> texels;  // bytes red, green, blue, alpha; top row first
  std::int32_t width = 0, height = 0, rowBytes = 0;
};

struct TriD_VariantKey {
  float alphaScale = -1.0f;
  TriD_FilterSettings settings;
  bool operator<(const TriD_VariantKey& other) const;
  bool operator==(const TriD_VariantKey& other) const;
};

// One engine class's data within a variant, with the engines and textures
// that use it; the data's reference count is the number of users.
struct TriD_VariantEntry {
  TriD_TextureInfo* data = nullptr;
  std::set<std::pair<TriD_Engine*, const class TriD_Texture*>> users;
};

struct TriD_TextureVariant {
  std::map<int, TriD_VariantEntry> entries;  // by engine class
};

struct TriD_SharedImage {
  TriD_ImageSource source;
  std::unique_ptr<ImageBuffer> image;
  std::map<TriD_VariantKey, TriD_TextureVariant> variants;
  bool bySource = false;
  ~TriD_SharedImage();
};

class TriD_Texture : public CReferenceCount {
 public:
  TriD_Texture() = default;
  // Drops the image, so every engine that prepared it lets it go.
  ~TriD_Texture() override;
  TriD_Texture(const TriD_Texture&) = delete;
  TriD_Texture& operator=(const TriD_Texture&) = delete;

  void SetTexelFilter(std::unique_ptr<TriD_TexelFilter> filter);
  TriD_TexelFilter* GetTexelFilter() const { return filter_.get(); }
  bool HasImage() const { return shared_ != nullptr; }
  // Shares the image already registered for the source when there is one;
  // otherwise takes the decoded image over and registers it.
  void SetImage(const TriD_ImageSource& source, std::unique_ptr<ImageBuffer> image);
  bool FindSharedImage(const TriD_ImageSource& source);
  void DropImage();
  // After a change of the alpha scale or the filter: moves the texture to
  // its new variant, engines preparing it again; false when unchanged.
  bool UpdateVariantKey();
  bool GetImageSource(TriD_ImageSource& out) const;
  const ImageBuffer* GetImage() const;
  FWRect GetImageBounds() const;
  float NegativeZMultiplier() const;
  // Kind as TriD_PixelBlock; resampled to width x height unless at full size.
  std::unique_ptr<TriD_PixelBlock> MakeTexelBlock(std::int32_t kind, std::int32_t width, std::int32_t height,
                                                  bool fullSize, bool flip) const;
  // The data of the engine's class in the texture's variant, or null.
  TriD_TextureInfo* GetTextureData(const TriD_Engine* engine) const;
  // Adds the engine as a user of the data of its class (made from `data`
  // when there is none yet); false when neither exists.
  bool Register(TriD_Engine* engine, TriD_TextureInfo* data);
  // The engine no longer uses the texture.
  void EngineGone(TriD_Engine* engine);
  const TriD_VariantKey& GetVariantKey() const { return key_; }
  // The number of shared images alive (for the one-decode guarantee).
  static int SharedImageCount();

  std::int32_t coordinateGeneration = 0;  // 1 sphere map
  std::int32_t combineMode = 1;           // 1 decal, 2 decal with shading, 3 replace
  std::int32_t blendAmount = 0;
  std::int32_t mapType = 0;
  std::int32_t negativeZMode = 0;
  float alphaScale = 1.0f;
  std::int32_t wrapT = 2, wrapS = 2;  // 0 clamp to border, 1 to edge, 2 repeat, 3 mirrored
  std::uint8_t smoothScaling = 1;
  std::uint8_t updating = 0;

 private:
  TriD_VariantKey ComputeKey() const;
  TriD_TextureVariant* Variant() const;
  void Adopt(TriD_SharedImage* shared);

  TriD_SharedImage* shared_ = nullptr;
  std::unique_ptr<TriD_TexelFilter> filter_;
  TriD_VariantKey key_;
};

}  // namespace Engine3D
