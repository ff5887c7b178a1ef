// The camera record of a frame: its values, the projection constants the
// facet stages use and the camera matrices.
#include <cmath>

#include "base/fourcc.h"
#include "renderer/Source/ControlJob.h"
#include "renderer/Source/FrameRecords.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/services/errors/UError.h"
#include "renderer/services/fact_records/FactRecords.h"
#include "renderer/services/files/BufferedFile.h"

namespace {

// Reads the camera record from the control file into gRenderScene.camera, then derives the near
// limits, the shifted oblique plane and two projections, the main one and the blur one. The reads
// must keep the order of the record, since nothing in it is looked up by position. The light
// reader uses the matrices, the spot-angle factor and the near distance set here, so the camera
// has to be read before the lights.
constexpr ModuleTag kControlTag = Atlas::MakeFourCC("CTRL");

// The reported value of a failed check: the double rounded half away from
// zero, held in the 32-bit range.
std::int32_t ReportedValue(double v) {
  // The negated comparison also catches NaN, which is reported as INT32_MIN; std::lround has no
  // defined result for NaN or for values past its range.
  if (!(v > -2147483648.0)) return INT32_MIN;
  if (!(v < 2147483647.0)) return INT32_MAX;
  return static_cast<std::int32_t>(std::lround(v));
}

// True after reporting 'CTRL' code when the condition holds.
bool Refuse(bool condition, std::int32_t code, double value) {
  if (condition) UEInternalError(kControlTag, code, ReportedValue(value), gControlFile);
  return condition;
}

// Both aspects must be nonzero, since both end up as divisors; ReadCamera checks them before the
// call. With a subsample count of 4, distance 2, scale 100 and aspects 2 and 3, S goes 400, 800,
// 1600, so focal is 1600 and aspect 1.5.
void Derive(CameraProjection& p, double distance, double scale, double aspectX, double aspectY, double offsetX,
            double offsetY) {
  const double U = gRenderScene.SubsampleCount;
  p.offsetX = offsetX * U;
  p.offsetY = offsetY * U;
  double S = scale * U;
  double aspect = aspectY;
  if (aspectX != 1) {
    aspect = aspectY / aspectX;
    S *= aspectX;
  }
  p.offsetOn = aspect != 1 || p.offsetX != 0 || p.offsetY != 0;
  p.perspective = distance > 0;
  if (p.perspective) S *= distance;
  p.focal = S;
  p.inverseFocal = 1 / S;
  p.aspect = aspect;
  p.inverseAspect = 1 / aspect;
  p.farScale = p.perspective ? 1e100 / S : 1 / S;
  p.farScaleAspect = p.farScale * p.inverseAspect;
}

}  // namespace

std::int32_t CameraFrameNumber() { return gRenderScene.camera.frameNumber; }

void ReadCamera() {
  if (UEAborted()) return;
  UFFileRec* f = gControlFile;
  CameraRec& c = gRenderScene.camera;
  CameraRecordValues& r = c.record;
  SkipControlBytes(ReadLong(f));
  c.frameNumber = ReadLong(f);
  c.time = ReadDouble(f);
  c.duration = ReadDouble(f);
  r.projectionDistance = ReadDouble(f);
  r.screenScale = ReadDouble(f);
  double hither = ReadDouble(f);
  // The sign is a switch: -0.5 means a distance of 0.5 with an oblique plane, whose values follow
  // at once and are read only then.
  c.obliqueOn = hither < 0;
  if (c.obliqueOn) {
    hither = -hither;
    for (double& v : r.clipPlane) v = ReadDouble(f);
  }
  r.aspectX = ReadDouble(f);
  r.aspectY = ReadDouble(f);
  r.offsetX = ReadDouble(f);
  r.offsetY = ReadDouble(f);
  c.spotAngleFactor = ReadDouble(f);
  r.secondDistance = ReadDouble(f);
  r.secondScale = ReadDouble(f);
  r.secondAspectX = ReadDouble(f);
  r.secondAspectY = ReadDouble(f);
  r.secondOffsetX = ReadDouble(f);
  r.secondOffsetY = ReadDouble(f);
  c.shutterFraction = ReadDouble(f);
  c.motionBlurWord = ReadLong(f);
  // The hand-off stores the frame-time matrix once more in the frame-data
  // block and writes its offset; the matrices themselves follow here.
  const std::uint32_t matrixOffset = ReadUnsignedLong(f);
  if (UEAborted()) return;
  if (matrixOffset >= gJob.header.frameDataLength) {
    UEInternalError(kControlTag, 1, static_cast<std::int32_t>(matrixOffset), f);
    return;
  }
  ReadMatrix4(f, &c.viewMatrix);
  ReadMatrix4(f, &c.blurViewMatrix);
  c.inputGamma = ReadReal(f);
  c.outputGamma = ReadReal(f);
  if (UEAborted()) return;
  // A matrix that cannot be inverted leaves the identity as its inverse, and the frame goes on.
  if (!InvertMatrix4(&c.inverseViewMatrix, &c.viewMatrix)) c.inverseViewMatrix = kIdentityMatrix4;
  if (!(c.inputGamma > 0)) c.inputGamma = 1;
  if (!(c.outputGamma > 0)) c.outputGamma = 1;

  // A zero would be a divisor in inverseNear below.
  if (hither == 0) hither = 0.1;
  if (c.obliqueOn) {
    // The plane is moved a little towards the kept side.
    const double margin = static_cast<double>(5e-6f) * hither;
    c.obliqueA = r.clipPlane[0];
    c.obliqueB = r.clipPlane[1];
    c.obliqueSide = r.clipPlane[2] < 0;
    // Both cases bring the value nearer to zero: with hither 1, -2 becomes -1.999995 and 2 becomes
    // 1.999995.
    c.obliqueC = c.obliqueSide ? r.clipPlane[2] + margin : r.clipPlane[2] - margin;
  }
  const bool perspective = r.projectionDistance > 0;
  // Without perspective the near limit is put so far back that it cuts off nothing in practice.
  c.nearDistance = perspective ? hither : -1e99;
  c.inverseNear = perspective ? -1 / hither : -1e99;

  // The chain stops at the first failed check, so a bad record reports one code and leaves both
  // projections underived.
  if (Refuse(r.projectionDistance < 0, 31, r.projectionDistance) || Refuse(r.screenScale < 0, 32, r.screenScale) ||
      Refuse(r.aspectX == 0, 33, r.aspectX) || Refuse(r.aspectY == 0, 34, r.aspectY))
    return;
  Derive(c.projection, r.projectionDistance, r.screenScale, r.aspectX, r.aspectY, r.offsetX, r.offsetY);
  c.inverseFocalAspect = c.projection.inverseFocal * c.projection.inverseAspect;
  if (Refuse(r.secondDistance < 0, 35, r.secondDistance) || Refuse(r.secondScale < 0, 36, r.secondScale) ||
      Refuse(r.secondAspectX == 0, 37, r.secondAspectX) || Refuse(r.secondAspectY == 0, 38, r.secondAspectY))
    return;
  Derive(c.blur, r.secondDistance, r.secondScale, r.secondAspectX, r.secondAspectY, r.secondOffsetX,
         r.secondOffsetY);
}
