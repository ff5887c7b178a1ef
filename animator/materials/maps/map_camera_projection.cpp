/*
 * Builds a camera map's two matrices from one view matrix. That view is the inverse of the owner's
 * world matrix, or a look-at from the map's own parameters when there is no owner. Both branches
 * flip y and yield a scale and an aspect; the shared tail then applies `extra`, takes the texture
 * matrix and scales what is left into the placement.
 */
#include "animator/materials/maps/map_camera_projection.h"

#include <cmath>

#include "animator/materials/maps/map_camera_services.h"
#include "animator/media/image_output_spec.h"
#include "animator/scene/camera_light_services.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "base/math/matrix.h"

namespace {

constexpr std::int32_t kLensChannel = 2000;
constexpr double kPi = 3.14159265358979323846;

double PixelAspect(const Element* camera) {
  ImageOutputSpec spec;
  CameraLightServices* cameras = CameraLights::Get();
  if (camera && cameras) cameras->CameraGetImageOutputSpec(const_cast<Element*>(camera), &spec);
  else GetDefaultImageOutputSpec(&spec);
  return spec.pixelAspect;
}

// The scale that fits the field of view across the crop's longer side.
double FieldScale(double f, double wd, double hd) {
  // Written as negated tests so that a NaN angle also ends here. At 90 degrees t is 1, so a 640 by
  // 480 crop gives 640 / (2 * 480), about 0.667.
  if (!(f < 180)) return 1e-10;
  if (!(f > 0)) return 1e10;
  const double t = std::tan(f * kPi / 360);
  return wd <= hd ? hd / (2 * wd * t) : wd / (2 * hd * t);
}

}  // namespace

void CameraProjectionMatrices(const Atlas::Matrix4*, Atlas::Matrix4* placement, Atlas::Matrix4* texture,
                              const Atlas::Matrix4* extra, const Element* owner, const MapRecord& map,
                              const MapTime& time) {
  const FWRect& crop = map.cropRect;
  const double wd = crop.right - crop.left > 0 ? crop.right - crop.left : 1;
  const double hd = crop.bottom - crop.top > 0 ? crop.bottom - crop.top : 1;
  MapCameraServices* cameras = MapCameras::Get();
  Atlas::Matrix4 m;
  double s = 1, a = 1;
  if (owner) {
    double lens = 0;
    MapChannelScalar(map, kLensChannel, time, &lens);
    Atlas::Matrix4 world;
    Element_GetWorldMatrix(owner, &world);
    if (!Atlas::MatrixInvert(world, m)) m = Atlas::Matrix4();
    Atlas::MatrixScale(m, 1, -1, 1);
    const Element* camera = Atlas::ObjectNodeKind(owner) == kKindCamera ? owner : nullptr;
    // The measure must follow the same wd <= hd test as FieldScale, or the angle would be laid
    // along the wrong side. An owner that is not a camera goes in as null.
    const double f = cameras ? cameras->LensToFieldOfView(camera, lens, wd <= hd ? 2 : 1) : 0;
    s = FieldScale(f, wd, hd);
    a = PixelAspect(camera);
  } else {
    const double* p = map.params.doubles;
    if (cameras) cameras->LookAtMatrix(p, p + 3, p[6], &m);
    Atlas::MatrixScale(m, 1, -1, 1);
    s = p[7];
    a = p[8];
  }
  if (extra) Atlas::MatrixPreMultiply(m, *extra);
  // Taken before the scale below, so the texture matrix carries neither the field scale nor the
  // aspect.
  Atlas::MatrixRotationPart(m, *texture);
  Atlas::MatrixScale(m, s, -(a * s), 1);
  *placement = m;
}
