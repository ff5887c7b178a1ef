#pragma once
// A renderer test with the buffer cache running: the page file record in the
// home folder, the pool started, jobs begun and ended as the command loop
// does; and small builders of map images.
#include <cstdint>
#include <string>
#include <vector>

#include "own_image_bytes.h"
#include "renderer/Source/TextureMap.h"
#include "renderer_fixture.h"

class CacheTest : public RendererTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Starts a job with the cache key: the page file opened, the pool sized.
  void StartJob(std::int32_t key = 0, std::int32_t threads = 4);
  // Ends it: textures it did not use purged, pages written, directory written.
  void EndJob();
  std::string PageFilePath() const { return Home() + "CachePageFile"; }

  // A map of the image file (and alpha file), as the map set-up leaves it.
  // The description's rectangle is the image's: width x height from (0, 0).
  TextureMapRec* NewMap(const std::string& path, const std::string& alphaPath = "", std::uint32_t projection = 0,
                        std::uint32_t faces = 1, std::uint32_t frameIndex = 0, std::int32_t width = 0,
                        std::int32_t height = 0);
  // AddCacheTexture and AllocateMap for the map, as a frame does; whether it was read now.
  bool LoadMap(TextureMapRec* map);
  // The frame written as `name` in the home folder and loaded as a map that
  // does not repeat, with a 5 x 5 sampling grid.
  TextureMapRec* GridMap(const std::string& name, const OwnFrame& frame, std::uint32_t projection = 0);

  // The four (or one, or n) bytes of pixel (x, y) of a face, read through the
  // reading protocol.
  static std::vector<std::uint8_t> PixelAt(const MapBuffer& buffer, std::int32_t face, std::int32_t x, std::int32_t y);

 private:
  std::vector<TextureMapRec*> maps_;
  bool jobRunning_ = false;
};
