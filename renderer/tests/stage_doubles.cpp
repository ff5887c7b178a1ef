// Doubles of render stages built later, for the map loading tests: the
// readers of other picture formats (a small raw test format behind each format's name) and the
// environment-map conversion entry.
#include "stage_doubles.h"

#include <cstring>
#include <string>

#include "base/byte_order.h"
#include "renderer/Source/BitDepth.h"
#include "renderer/Source/EffectsStage.h"
#include "renderer/Source/HDRI/EnvironmentMaps.h"
#include "renderer/Source/HDRI/HDRImport.h"
#include "renderer/Util_Libs/UFile.h"

StageDoubleCounts gStageDoubles;

namespace {


// The raw test picture: "TIMG", width, height, depth code, then rows of
// pixels exactly as the reader delivers them.
struct TestImage {
  std::uint32_t width = 0, height = 0, depth = 0;
  std::string pixels;
};

bool HasExtension(UFFileRec* file, const char* ext) {
  std::string path = UFGetFilePath(file);
  for (char& c : path) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return path.size() > std::strlen(ext) && path.compare(path.size() - std::strlen(ext), std::string::npos, ext) == 0;
}

bool Load(UFFileRec* file, const char* ext, TestImage* image) {
  if (!HasExtension(file, ext)) return false;
  const std::string path = UFGetFilePath(file);
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  std::string bytes;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) bytes.append(buffer, n);
  std::fclose(f);
  if (bytes.size() < 16 || bytes.compare(0, 4, "TIMG") != 0) return false;
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
  image->width = Atlas::LoadBE32(b + 4);
  image->height = Atlas::LoadBE32(b + 8);
  image->depth = Atlas::LoadBE32(b + 12);
  image->pixels = bytes.substr(16);
  return true;
}

void Deliver(const TestImage& image, std::uint32_t bytesPerPixel, void* pixels, std::int64_t rowBytes) {
  for (std::uint32_t y = 0; y < image.height; ++y)
    std::memcpy(static_cast<unsigned char*>(pixels) + y * rowBytes, image.pixels.data() + y * image.width * bytesPerPixel,
                image.width * bytesPerPixel);
}

void SetRect(LRect* r, const TestImage& image) {
  SetLRect(r, 0, 0, static_cast<std::int32_t>(image.width), static_cast<std::int32_t>(image.height));
}

}  // namespace

bool ImportHDRInfo(UFFileRec* file, HDRImageInfo* info, LRect* bounds, std::int32_t* depth) {
  TestImage image;
  if (!Load(file, ".hdr", &image)) return false;
  SetRect(bounds, image);
  info->bounds = *bounds;
  *depth = 34;
  return true;
}

bool ImportHDRFrame(UFFileRec* file, HDRImageInfo* info) {
  TestImage image;
  if (!Load(file, ".hdr", &image)) return false;
  Deliver(image, 4, info->pixels, image.width * 4);
  return true;
}

bool ConvertMap(TextureMapRec* map, bool convert) {
  ++gStageDoubles.convertCalls;
  if (!convert) return true;
  bool ok = true;
  if (map->projection == kProjectionAngular) {
    ++gStageDoubles.conversions;
    ok = ConvertAngular(&map->buffer);
  } else if (map->projection == kProjectionVerticalCross) {
    ++gStageDoubles.conversions;
    ok = ConvertVCross(&map->buffer);
  }
  return ok;
}
