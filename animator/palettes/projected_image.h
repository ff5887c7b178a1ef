#pragma once
// The image display's drawing of a projected image (the product side of
// ImageDisplayServices): the image's corners mapped into the frame through
// the view's perspective, the frame filled by sampling back along each
// pixel's ray.
#include <array>
#include <cstdint>

#include "base/fw_rect.h"
#include "base/math/matrix4.h"

class ImageBuffer;

// Draws `source` (32 bits) into `target` (32 bits) as DisplayDrawImage
// does, nearest pixel; false, `target` untouched, when either has no
// pixels, a value is no number, the lens is not positive, the axes are zero
// or parallel, a corner of the image is not in front of the view, or the
// image shows as no area.
bool DrawProjectedImage(ImageBuffer& target, const ImageBuffer& source, const Atlas::Matrix4& view, double lens,
                        const std::array<double, 9>* placement);

void ImageDisplay_Install();

// --- A map's image as a view's backdrop: the wrap modes and the cube-cross
// faces of the map projections.

// 0 none (outside the image nothing is drawn), 1 clamp, 2 repeat, 3 mirror.
struct MapWrap {
  std::int32_t horizontal = 0, vertical = 0;
};
MapWrap MapWrapModes(std::uint32_t flags);
// Column c of an image w wide whose first column is `left`; false when the
// mode draws nothing there.
bool MapWrapColumn(std::int32_t left, std::int32_t w, std::int32_t mode, std::int32_t c, std::int32_t& out);
// Row r counted upward from the image's bottom edge `bottom`, h high.
bool MapWrapRow(std::int32_t bottom, std::int32_t h, std::int32_t mode, std::int32_t r, std::int32_t& out);
// The cube face a direction looks at (0 +z, 1 -z, 2 -x, 3 +x, 4 -y, 5 +y);
// the vector is divided by its dominant component.  Ties go to x, then y.
std::int32_t CubeFaceOfDirection(double& x, double& y, double& z);
// A camera's zoom as the eye distance factor: 0 or less counts as 0.00001.
double CameraFocalFactor(double zoom, double width, double height);
// A light's projection angle (degrees) as the eye distance; 0 counts as
// 0.00001 degrees.
double LightFocalDistance(double angleDegrees, double width, double height);

// A map's projection as the backdrop fill sees it: the map's axes (a, b,
// c; b the height axis) as rows in view space, the image scales and
// offsets, the hemisphere cut of codes 7, 8 and 9, the wrap modes and the
// eye's distance from the image plane in pixels.  Columns and rows count
// within `area`, the part of the image the map uses (empty: all of it).
struct MapBackdrop {
  std::int16_t code = 0;  // 1 planar, 2 cylindrical, 3 spherical, 7 upper hemisphere, 8 light probe, 9 cube cross
  double axes[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  double scaleH = 1, scaleV = 1, offsetH = 0, offsetV = 0, cut = -2;
  MapWrap wrap;
  double eye = 1;
  FWRect area;
};

// Whether a map of the projection code is drawn as a backdrop.
bool MapBackdropCode(std::int16_t code);

// Traces each target pixel (from the view's centre, rows upward) back into
// the map's image and writes the sample; pixels the map leaves out keep
// their colour.  False for codes it does not draw and empty images.
bool MapBackdropFill(ImageBuffer& target, const ImageBuffer& image, const MapBackdrop& map);

// Fills a view's backdrop from a map's image: codes 1, 2, 3, 7, 8 and 9
// only; false, `target` untouched, for other codes, a missing or empty
// image, or a planar fit whose scale is 1e10 or more.  The target is first
// cleared to `background` (0x..RRGGBB); then alpha mode 1 shows the
// result's alpha as grey, 2 puts it over black, others leave it.
bool ViewImageMapDraw(ImageBuffer& target, const ImageBuffer* image, const MapBackdrop& map, std::int32_t alphaMode,
                      std::uint32_t background);
