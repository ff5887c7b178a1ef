#pragma once
// The 'cicn' icons a dialog's rows show, acquired by id on first use and
// released together when the holder goes.
#include <cstdint>
#include <utility>
#include <vector>

class DiskImage;
class ImageBuffer;

class HeldIcons {
 public:
  HeldIcons() = default;
  HeldIcons(const HeldIcons&) = delete;
  HeldIcons& operator=(const HeldIcons&) = delete;
  ~HeldIcons();
  // Null for id 0 or below and for a missing resource.
  ImageBuffer* Get(std::int32_t id);

 private:
  std::vector<std::pair<std::int32_t, DiskImage*>> images_;
};
