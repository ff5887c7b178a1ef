#pragma once
// What a camera-projection map asks of the cameras, which stand above the
// maps: the lens conversion, the look-at matrix and the projection locks.
// The cameras install it at start-up.
#include "base/math/matrix4.h"
#include "base/service_slot.h"

struct Element;
struct MapRecord;

class MapCameraServices {
 public:
  virtual ~MapCameraServices() = default;
  // Degrees, from a stored lens value along the measure (1 horizontal, 2
  // vertical); a null camera stands for the default one.
  virtual double LensToFieldOfView(const Element* camera, double lens, int measure) = 0;
  // From the eye toward the target with the roll in degrees.
  virtual void LookAtMatrix(const double eye[3], const double target[3], double roll, Atlas::Matrix4* out) = 0;
  // The matrix a projection lock keeps for the element and the map; false
  // when there is none.
  virtual bool ProjectionLockMatrix(const Element* element, const MapRecord& map, Atlas::Matrix4* out) = 0;
  // The camera-tracking link set holds an entry for the camera and the map.
  virtual bool CameraTracksMap(const Element* camera, const MapRecord& map) = 0;
};
using MapCameras = ServiceSlot<MapCameraServices>;
