#pragma once
// The image display's drawing of a map's image as a view sees it: the image
// the map projects, drawn into a picture of the view's image frame.
#include <array>
#include <cstdint>

#include "base/math/matrix4.h"
#include "base/service_slot.h"

class ImageBuffer;
struct MapBackdrop;
namespace VideoImage {
class Vid_FileLocator;
}

class ImageDisplayServices {
 public:
  virtual ~ImageDisplayServices() = default;
  // Reads frame `frame` (1-based) of the file and draws it into `target`,
  // which covers the image frame (its pixel (0, 0) the frame's top-left),
  // as a view of world-to-view matrix `view` and lens `lens` (the focal
  // length in the frame's shorter sides) sees it.  `placement` is the
  // image's centre and its two half-axes (towards its right and top edges)
  // in the world; null for an image projected from the view itself, which
  // fills the frame.  Pixels the image does not cover are left.  False when
  // the file cannot be read or the image shows as no area.
  virtual bool DisplayDrawImage(ImageBuffer& target, VideoImage::Vid_FileLocator& file, std::int32_t frame,
                                const Atlas::Matrix4& view, double lens,
                                const std::array<double, 9>* placement) = 0;
  // Reads frame `frame` (1-based) of a map's file and fills `target`, the
  // view's image frame, with the map traced through its projection
  // (ViewImageMapDraw over `background`, 0x..RRGGBB).  False, `target`
  // untouched, when the file cannot be read or the map draws no backdrop.
  virtual bool DisplayDrawMapBackdrop(ImageBuffer& /*target*/, VideoImage::Vid_FileLocator& /*file*/,
                                      std::int32_t /*frame*/, const MapBackdrop& /*map*/,
                                      std::uint32_t /*background*/) {
    return false;
  }
};

using ImageDisplay = ServiceSlot<ImageDisplayServices>;
