/*
 * Ties textures to shared decoded images and to the texel data that engines build from them.
 * SetImage or FindSharedImage binds a texture to an image in process-wide registries; an engine
 * then takes texels from MakeTexelBlock and files its result with Register, under the variant key
 * and its engine class. Two counts run side by side: Holders keeps an image alive per texture, and
 * the data's reference count keeps engine data alive per engine and texture pair. Lookups use the
 * stored key_, so UpdateVariantKey must follow a change of the alpha scale or the filter.
 */
#include "animator/views/TriD/trid_texture.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <tuple>
#include <vector>

#include "animator/media/image_scale_copy.h"
#include "animator/views/TriD/trid_engine.h"
#include "framework/draw/image_buffer.h"

namespace Engine3D {

namespace {

// The map does not own its images: DropImage deletes them, after Unregister has taken them out.
std::map<TriD_ImageSource, TriD_SharedImage*>& BySource() {
  static std::map<TriD_ImageSource, TriD_SharedImage*> registry;
  return registry;
}

// Images with an empty locator are filed here under their own address. FindSharedImage searches
// BySource alone, so they are not shared between textures.
std::map<const ImageBuffer*, TriD_SharedImage*>& ByImage() {
  static std::map<const ImageBuffer*, TriD_SharedImage*> registry;
  return registry;
}

// How many textures hold each shared image: it lives while one does.
std::map<TriD_SharedImage*, int>& Holders() {
  static std::map<TriD_SharedImage*, int> holders;
  return holders;
}

int& SharedImages() {
  static int count = 0;
  return count;
}

// Must run while the shared image still exists, since the key to erase is read from it.
void Unregister(TriD_SharedImage* shared) {
  if (shared->bySource)
    BySource().erase(shared->source);
  else
    ByImage().erase(shared->image.get());
}

}  // namespace

std::unique_ptr<TriD_PixelBlock> TriD_PixelBlock::Make(std::int32_t kind, std::int32_t width, std::int32_t height) {
  // The product is taken in 64 bits and capped at 2^28 pixels: 16384 x 16384 just passes. At four
  // bytes a pixel, rowBytes then stays within 32 bits too.
  if (width < 1 || height < 1 || std::int64_t(width) * height > (std::int64_t(1) << 28)) return nullptr;
  auto block = std::make_unique<TriD_PixelBlock>();
  block->kind = kind, block->width = width, block->height = height;
  block->rowBytes = width * (kind == 2 ? 3 : 4);
  // Room for 32-bit pixels whatever the kind: kind 2 is packed afterwards.
  block->pixels.reset(new (std::nothrow) std::uint8_t[std::size_t(width) * 4 * std::size_t(height)]);
  if (!block->pixels) return nullptr;
  return block;
}

void ConvertChannels(TriD_PixelBlock& block, TriD_TexelFilter* filter) {
  const std::size_t n = std::size_t(block.width) * std::size_t(block.height);
  std::uint8_t* p = block.pixels.get();
  if (block.kind == 2) {
    // Packs red, green, blue in place: the write never passes the read.
    for (std::size_t i = 0; i < n; ++i) {
      // The whole pixel is read before its three bytes are written: pixel 1 is read from bytes 4
      // to 7 and written to 3 to 5. The filter is not run for this kind.
      std::uint32_t word;
      std::memcpy(&word, p + i * 4, 4);
      p[i * 3] = std::uint8_t(word >> 16), p[i * 3 + 1] = std::uint8_t(word >> 8), p[i * 3 + 2] = std::uint8_t(word);
    }
    return;
  }
  for (std::size_t i = 0; i < n; ++i, p += 4) {
    std::uint32_t word;
    std::memcpy(&word, p, 4);
    const std::uint8_t a = std::uint8_t(word >> 24), r = std::uint8_t(word >> 16), g = std::uint8_t(word >> 8),
                       b = std::uint8_t(word);
    // The word 0xFF102030 becomes bytes 10 20 30 FF for kind 0 and FF 10 20 30 for kind 1.
    const std::uint8_t bytes[4] = {block.kind == 0 ? r : a, block.kind == 0 ? g : r, block.kind == 0 ? b : g,
                                   block.kind == 0 ? a : b};
    std::memcpy(p, bytes, 4);
    if (filter) {
      std::memcpy(&word, p, 4);
      word = filter->Filter(block.kind, word);
      std::memcpy(p, &word, 4);
    }
  }
}

std::unique_ptr<TriD_PixelBlock> MakeImageRecordBlock(const TriD_ImageRecord& record, std::int32_t kind,
                                                      std::int32_t width, std::int32_t height, bool flip) {
  const ImageBuffer* image = record.image;
  if (!image || !image->HasPixels() || image->GetDepth() != 32) return nullptr;
  auto block = TriD_PixelBlock::Make(kind, width, height);
  if (!block) return nullptr;
  // A matte of another depth or without pixels is ignored, and the image keeps its own alpha.
  const ImageBuffer* matte = record.matte && record.matte->HasPixels() && record.matte->GetDepth() == 8 ? record.matte
                                                                                                       : nullptr;
  // Block pixels beyond the image's edge are not written below, so they stay zero.
  std::memset(block->pixels.get(), 0, std::size_t(width) * 4 * std::size_t(height));
  const int rows = std::min(height, image->Height()), columns = std::min(width, image->Width());
  for (int y = 0; y < rows; ++y) {
    // Flipping counts from the block's height, not the image's: a 2-row image in a 4-row block
    // fills rows 3 and 2.
    std::uint32_t* out = reinterpret_cast<std::uint32_t*>(block->pixels.get()) +
                         std::size_t(flip ? height - 1 - y : y) * std::size_t(width);
    const std::uint32_t* in = image->Row32(y);
    for (int x = 0; x < columns; ++x) {
      std::uint32_t pixel = in[x];
      if (matte && y < matte->Height() && x < matte->Width())
        pixel = (pixel & 0x00FFFFFFu) | std::uint32_t(matte->Row(y)[x]) << 24;
      out[x] = pixel;
    }
  }
  if (kind != 2) ConvertChannels(*block, nullptr);
  return block;
}

// Both 100 and -100 give 64; 0 and 1 give 1. Doubling in 64 bits lets the loop pass the largest
// 32-bit number without overflow.
std::int32_t LargestPowerOfTwo(std::int32_t n) {
  const std::int64_t limit = n < 0 ? -std::int64_t(n) : n;
  std::int64_t value = 1;
  for (std::int64_t v = 2; v <= limit; v *= 2) value = v;
  return std::int32_t(value);
}

// Two sources that differ only in `value` count as the same image, and GetImageSource then reports
// the value of the one registered first.
bool TriD_ImageSource::operator<(const TriD_ImageSource& o) const {
  if (locator.ComponentsLess(o.locator)) return true;
  if (o.locator.ComponentsLess(locator)) return false;
  return std::tie(frame, rect.left, rect.top, rect.right, rect.bottom) <
         std::tie(o.frame, o.rect.left, o.rect.top, o.rect.right, o.rect.bottom);
}

bool TriD_VariantKey::operator<(const TriD_VariantKey& o) const {
  if (alphaScale != o.alphaScale) return alphaScale < o.alphaScale;
  return std::lexicographical_compare(settings.begin(), settings.end(), o.settings.begin(), o.settings.end(),
                                      [](const TriD_FilterSetting& a, const TriD_FilterSetting& b) {
                                        return std::tie(a.key, a.value) < std::tie(b.key, b.value);
                                      });
}

bool TriD_VariantKey::operator==(const TriD_VariantKey& o) const {
  return alphaScale == o.alphaScale && settings == o.settings;
}

TriD_SharedImage::~TriD_SharedImage() = default;

TriD_Texture::~TriD_Texture() {
  DropImage();
}

int TriD_Texture::SharedImageCount() { return SharedImages(); }

void TriD_Texture::SetTexelFilter(std::unique_ptr<TriD_TexelFilter> filter) { filter_ = std::move(filter); }

// Without a filter the settings list is empty, which differs from the key of a filter that reports
// a setting.
TriD_VariantKey TriD_Texture::ComputeKey() const {
  TriD_VariantKey key;
  key.alphaScale = alphaScale;
  if (filter_) key.settings = filter_->GetSettings();
  return key;
}

// The texture must hold no image on entry: an earlier holder count would never be given back.
void TriD_Texture::Adopt(TriD_SharedImage* shared) {
  shared_ = shared;
  ++Holders()[shared];
  key_ = ComputeKey();
}

// Dropping comes first, so if this texture was the last holder of the same source, that image is
// gone and the new one is needed. When another texture still holds the source, the image passed in
// is discarded on return.
void TriD_Texture::SetImage(const TriD_ImageSource& source, std::unique_ptr<ImageBuffer> image) {
  DropImage();
  if (!source.locator.IsEmpty() && FindSharedImage(source)) return;
  if (!image) return;
  auto* shared = new TriD_SharedImage;
  ++SharedImages();
  shared->source = source;
  shared->image = std::move(image);
  shared->bySource = !source.locator.IsEmpty();
  if (shared->bySource)
    BySource()[source] = shared;
  else
    ByImage()[shared->image.get()] = shared;
  Adopt(shared);
}

bool TriD_Texture::FindSharedImage(const TriD_ImageSource& source) {
  const auto it = BySource().find(source);
  if (it == BySource().end()) return false;
  // A texture that already holds this image is left as it is, key included. Otherwise dropping the
  // old image erases a different map entry at most, so `it` stays valid.
  if (shared_ != it->second) {
    DropImage();
    Adopt(it->second);
  }
  return true;
}

// Searches by the stored key, not the current fields, so engine data stays reachable after a field
// has changed.
TriD_TextureVariant* TriD_Texture::Variant() const {
  if (!shared_) return nullptr;
  const auto it = shared_->variants.find(key_);
  return it == shared_->variants.end() ? nullptr : &it->second;
}

void TriD_Texture::DropImage() {
  if (shared_) {
    // Every engine that prepared the texture lets it go.
    std::vector<TriD_Engine*> engines;
    // The engines are gathered before any is released, because EngineGone erases from the very
    // sets and maps walked here.
    if (TriD_TextureVariant* variant = Variant())
      for (const auto& [engineClass, entry] : variant->entries)
        for (const auto& [engine, texture] : entry.users)
          if (texture == this) engines.push_back(engine);
    for (TriD_Engine* engine : engines) engine->ReleaseTexture(this);
    TriD_SharedImage* shared = shared_;
    shared_ = nullptr;
    // The last holder takes the image out of both tables, then deletes engine data still filed
    // under any variant, since the entries hold plain pointers.
    if (--Holders()[shared] <= 0) {
      Holders().erase(shared);
      Unregister(shared);
      for (auto& [key, variant] : shared->variants)
        for (auto& [engineClass, entry] : variant.entries) delete entry.data;
      delete shared;
      --SharedImages();
    }
  }
  key_ = ComputeKey();
}

// Releasing must happen under the old key_, by which EngineGone finds the entry to leave; the
// engines prepare the texture again once the new key is in place. `updating` is 1 during the
// releases alone.
bool TriD_Texture::UpdateVariantKey() {
  const TriD_VariantKey key = ComputeKey();
  if (key == key_) return false;
  std::vector<TriD_Engine*> engines;
  if (TriD_TextureVariant* variant = Variant())
    for (const auto& [engineClass, entry] : variant->entries)
      for (const auto& [engine, texture] : entry.users)
        if (texture == this) engines.push_back(engine);
  updating = 1;
  for (TriD_Engine* engine : engines) engine->ReleaseTexture(this);
  updating = 0;
  key_ = key;
  for (TriD_Engine* engine : engines) engine->CreateTexture(this);
  return true;
}

bool TriD_Texture::GetImageSource(TriD_ImageSource& out) const {
  if (!shared_) {
    out = TriD_ImageSource();
    return false;
  }
  out = shared_->source;
  return true;
}

const ImageBuffer* TriD_Texture::GetImage() const { return shared_ ? shared_->image.get() : nullptr; }

FWRect TriD_Texture::GetImageBounds() const {
  const ImageBuffer* image = GetImage();
  return image ? image->GetRect() : FWRect();
}

// For map types 1 and 4 this is half the height of the source rectangle: 200 rows give 100.
float TriD_Texture::NegativeZMultiplier() const {
  if (shared_ && (mapType == 1 || mapType == 4)) return float(shared_->source.rect.Height()) * 0.5f;
  return 1.0f;
}

std::unique_ptr<TriD_PixelBlock> TriD_Texture::MakeTexelBlock(std::int32_t kind, std::int32_t width,
                                                              std::int32_t height, bool fullSize, bool flip) const {
  const ImageBuffer* image = GetImage();
  if (!image || !image->HasPixels() || image->GetDepth() != 32) return nullptr;
  // At full size the width and height passed in are replaced by the image's own.
  if (fullSize) width = image->Width(), height = image->Height();
  auto block = TriD_PixelBlock::Make(kind, width, height);
  if (!block) return nullptr;
  auto* out = reinterpret_cast<std::uint32_t*>(block->pixels.get());
  if (fullSize) {
    for (int y = 0; y < height; ++y)
      std::memcpy(out + std::size_t(flip ? height - 1 - y : y) * std::size_t(width), image->Row32(y),
                  std::size_t(width) * 4);
  } else if (!ImageScaleCopy(image, out, width, height, std::ptrdiff_t(width) * 4, flip)) {
    return nullptr;  // the block holds no texels
  }
  // The filter runs after resampling, so it sees the scaled texels rather than the image's
  // original pixels.
  ConvertChannels(*block, filter_.get());
  return block;
}

TriD_TextureInfo* TriD_Texture::GetTextureData(const TriD_Engine* engine) const {
  TriD_TextureVariant* variant = Variant();
  if (!variant || !engine) return nullptr;
  const auto it = variant->entries.find(engine->EngineClass());
  return it == variant->entries.end() ? nullptr : it->second.data;
}

// Ownership of `data` passes to the entry only when the engine class has none in this variant;
// otherwise the existing data is used and `data` is left alone.
bool TriD_Texture::Register(TriD_Engine* engine, TriD_TextureInfo* data) {
  if (!shared_ || !engine) return false;
  auto variantIt = shared_->variants.find(key_);
  if (variantIt == shared_->variants.end()) {
    if (!data) return false;
    variantIt = shared_->variants.emplace(key_, TriD_TextureVariant()).first;
  }
  auto& entries = variantIt->second.entries;
  auto entryIt = entries.find(engine->EngineClass());
  if (entryIt == entries.end()) {
    if (!data) return false;
    entryIt = entries.emplace(engine->EngineClass(), TriD_VariantEntry()).first;
    entryIt->second.data = data;
  }
  TriD_VariantEntry& entry = entryIt->second;
  // One count per engine and texture pair: registering the same pair twice changes nothing, while
  // two engines of one class sharing a texture bring the data to 2.
  if (entry.users.insert({engine, this}).second) {
    entry.data->CountUp();
    CountUp();
  }
  return true;
}

// Undoes one Register. It searches under key_, so the key must still be the one the engine
// registered with; a pair not found changes no count.
void TriD_Texture::EngineGone(TriD_Engine* engine) {
  if (!shared_ || !engine) return;
  const auto variantIt = shared_->variants.find(key_);
  if (variantIt == shared_->variants.end()) return;
  auto& entries = variantIt->second.entries;
  const auto entryIt = entries.find(engine->EngineClass());
  if (entryIt == entries.end()) return;
  TriD_VariantEntry& entry = entryIt->second;
  if (entry.users.erase({engine, this}) == 0) return;
  CountDown();
  // The last user deletes the data and its entry, and an emptied variant goes too, so a later
  // Register has to bring new data. The texture itself is counted down but not deleted here.
  if (entry.data->CountDown() <= 0) {
    delete entry.data;
    entries.erase(entryIt);
  }
  if (entries.empty()) shared_->variants.erase(variantIt);
}

}  // namespace Engine3D
