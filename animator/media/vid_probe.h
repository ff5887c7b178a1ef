#pragma once
// Light-probe conversions: a mirror-ball or angular probe image resampled
// into a latitude-longitude map, the six faces of a cube or a dome (a disc
// showing one hemisphere of directions), a latitude-longitude map into a
// dome, and masking an image to its inscribed ellipse.  Images are 32-bit;
// every pixel taken from a source gets alpha 255, and a direction without a
// pixel gives opaque black.
#include <cstdint>
#include <memory>

#include "base/fw_rect.h"

class ImageBuffer;

namespace VideoImage {

struct Vid_Remapper {
  // Progress of a conversion; the conversion deletes it when it ends.
  class Feedback {
   public:
    virtual ~Feedback() = default;
    virtual void Start(std::int32_t phases, std::int32_t rowsPerPhase) = 0;
    virtual void Progress(std::int32_t phase, std::int32_t row) = 0;
  };
};

struct Vid_CubeFaces {
  std::unique_ptr<ImageBuffer> face0, face1, face2, face3, face4, face5;
  ~Vid_CubeFaces();
};

// The pixel (u, v) of a W x H source for a unit direction; false when the
// direction has none.  Mirror-ball and angular pixels are clamped into the
// image; a latitude-longitude column left of the image wraps around it.
bool Vid_MirrorBallCoords(float x, float y, float z, std::int32_t width, std::int32_t height, std::int32_t& u,
                          std::int32_t& v);
bool Vid_AngularMapCoords(float x, float y, float z, std::int32_t width, std::int32_t height, std::int32_t& u,
                          std::int32_t& v);
// Only directions with y >= 0 have a pixel.
bool Vid_LatLongCoords(float x, float y, float z, std::int32_t width, std::int32_t height, std::int32_t& u,
                       std::int32_t& v);

// Rotations in place, angles in degrees: about x by a, then about y by b;
// and about x by b, then about z by a.
void Vid_RotateXY(float& x, float& y, float& z, float a, float b);
void Vid_RotateXZ(float& x, float& y, float& z, float a, float b);

// The conversions read the probe through its rectangle's size and raise
// Vid_ParsingX for a probe or a result whose size the program refuses, and
// std::bad_alloc when memory runs out.  n >= 1 supersamples each output
// pixel with (2n + 1)^2 directions.
std::unique_ptr<ImageBuffer> Vid_ProbeToLatLong(const ImageBuffer& probe, const FWRect& probeRect, std::int32_t size,
                                                std::int32_t samples, bool angular,
                                                std::unique_ptr<Vid_Remapper::Feedback> feedback);
std::unique_ptr<Vid_CubeFaces> Vid_ProbeToCubeFaces(const ImageBuffer& probe, const FWRect& probeRect,
                                                    std::int32_t size, bool angular,
                                                    std::unique_ptr<Vid_Remapper::Feedback> feedback);
// With flip the probe is read upside down.
std::unique_ptr<ImageBuffer> Vid_ProbeToDome(const ImageBuffer& probe, const FWRect& probeRect, const FWRect& domeRect,
                                             bool angular, bool flip,
                                             std::unique_ptr<Vid_Remapper::Feedback> feedback);
std::unique_ptr<ImageBuffer> Vid_LatLongToDome(const ImageBuffer& latLong, const FWRect& latLongRect,
                                               const FWRect& domeRect,
                                               std::unique_ptr<Vid_Remapper::Feedback> feedback);
// Clears the alpha of the pixels outside the ellipse inscribed in the
// rectangle (in the image's own coordinates); their colour stays.
void Vid_MaskOutsideEllipse(ImageBuffer& image, const FWRect& rect);

}  // namespace VideoImage
