#include "animator/materials/maps/map_import_caches.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "animator/media/vid_file_info.h"
#include "animator/media/vid_merge_matte.h"
#include "base/files/fs_actions.h"
#include "base/files/fs_stored_path.h"
#include "base/fourcc.h"

using VideoImage::Vid_FileLocator;

std::int32_t ImageSizeWord(std::int32_t height, std::int32_t width) {
  const auto half = [](std::int32_t v) { return std::uint32_t(std::clamp(v, 0, 0xFFFF)); };
  return std::int32_t(half(height) << 16 | half(width));
}

std::int32_t SizeWordHeight(std::int32_t word) { return std::int32_t(std::uint32_t(word) >> 16); }
std::int32_t SizeWordWidth(std::int32_t word) { return std::int32_t(std::uint32_t(word) & 0xFFFFu); }

bool FindImageForLightWavePath(LightWavePathCache& cache, const void* bytes, std::size_t length,
                               const Atlas::FS_Locator& first, const Atlas::FS_Locator& second,
                               Atlas::FS_Locator* out, std::int32_t* sizeWord) {
  const auto* p = static_cast<const std::uint8_t*>(bytes);
  for (const LightWavePathEntry& entry : cache) {
    if (entry.bytes.size() != length || (length && std::memcmp(entry.bytes.data(), p, length) != 0)) continue;
    if (out) *out = entry.locator;
    if (sizeWord) *sizeWord = entry.sizeWord;
    return true;
  }
  Atlas::FS_Locator found;
  // The folders swapped look for the file name alone under the first folder
  // too: an object file's images beside it, whatever folders they came from.
  const char* path = static_cast<const char*>(bytes);
  if (!Atlas::FS_ResolveStoredPath(path, length, first, second, found) &&
      !Atlas::FS_ResolveStoredPath(path, length, second, first, found))
    return false;
  LightWavePathEntry entry;
  entry.bytes.assign(p, p + length);
  entry.locator = found;
  FWPoint size;
  if (VideoImage::Vid_GetLocatorInfo(found, nullptr, &size, nullptr, nullptr, nullptr, nullptr))
    entry.sizeWord = ImageSizeWord(size.v, size.h);
  cache.push_back(entry);
  if (out) *out = entry.locator;
  if (sizeWord) *sizeWord = entry.sizeWord;
  return true;
}

namespace {

// "<leaf without its extension>.alpha.twdi" in the folder, numbered when taken.
Atlas::FS_Locator MergeTarget(const Vid_FileLocator& image, const Atlas::FS_Locator& folder) {
  FWDynamicString leaf;
  image.Locator().GetLeaf(leaf);
  std::string name(leaf.Data(), leaf.Length());
  if (const std::size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0) name.erase(dot);
  // Room for the suffix and a number within a leaf's 255 bytes, cut before
  // a character rather than inside one.
  std::size_t keep = std::min<std::size_t>(name.size(), 200);
  if (keep < name.size())
    while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;
  name.resize(keep);
  Atlas::FS_Locator target;
  for (int n = 1;; ++n) {
    target = folder;
    target.Append((name + ".alpha" + (n > 1 ? " " + std::to_string(n) : std::string()) + ".twdi").c_str());
    // Any entry of the name is taken, a link that leads nowhere too: the
    // file is made where the name is, never where a link of it points.
    struct stat st;
    if (::lstat(target.PathString().c_str(), &st) != 0) break;
  }
  target.SetKind(Atlas::MakeFourCC("TWDI"));
  return target;
}

}  // namespace

bool MergeAlphaIntoImage(ImageMergeCache& cache, const Vid_FileLocator& image, const Vid_FileLocator& alpha,
                         const Atlas::FS_Locator& mergeFolder, Vid_FileLocator& result) {
  for (const ImageMergeEntry& entry : cache) {
    if (entry.image == image && entry.alpha == alpha) {
      result = entry.result;
      return true;
    }
  }
  const Atlas::FS_Locator target = MergeTarget(image, mergeFolder);
  // Made empty first, an existing file being an error: the name is ours
  // from here on, and only ours is removed when the merge fails.
  Atlas::FS_CreateFile(target);
  Vid_FileLocator merged(target);
  try {
    VideoImage::Vid_MergeAlphaImage(image, alpha, merged);
  } catch (...) {
    Atlas::FS_DeleteFilePAC(target);
    throw;
  }
  cache.push_back({image, alpha, merged});
  result = merged;
  return true;
}
