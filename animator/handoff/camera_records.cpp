/*
 * Turns the scene's view and frame-wide settings into the unlabelled, strictly ordered values that
 * the renderer reads from a command stream. For a view, Compute collects the numbers of the
 * requested camera variant at the frame time and at the blur time, and WriteCameraBlock then
 * writes them in one go. The other writers read element channels directly and write as they go, so
 * the order of their calls is the layout. Some write a neutral value for a setting that is off,
 * others write nothing, which changes the length of the stream. Map lists are gathered before they
 * are written, and run from the element's last map to its first.
 */
#include "animator/handoff/camera_records.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "animator/display/drawing/display_services.h"
#include "animator/files/project_render_services.h"
#include "animator/handoff/camera_render_services.h"
#include "animator/handoff/control_fields.h"
#include "animator/handoff/frame_values.h"
#include "animator/handoff/light_render_services.h"
#include "animator/handoff/map_records.h"
#include "animator/handoff/record_pool.h"
#include "animator/handoff/render_pass.h"
#include "animator/handoff/view_frame.h"
#include "animator/materials/map_render_services.h"
#include "animator/media/image_output_spec.h"
#include "animator/plugin_host/map_record_services.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_registry.h"
#include "animator/rigging/world_element.h"
#include "base/byte_order.h"
#include "base/env_exception.h"
#include "base/files/fs_actions.h"
#include "base/fourcc.h"
#include "base/fw_string.h"
#include "base/math/matrix.h"
#include "base/string_lists.h"

namespace {

// The renderer multiplies spot cone angles (degrees) by it and takes the
// cosines of the radians that gives.
constexpr double kAngleUnit = 0.017453292519943295;  // pi / 180
constexpr double kSmallestFocal = 1e-10;
// Stands in where a background or haze colour is switched off, so that the colour's place in the
// stream is still filled.
const Atlas::ColorARGB kNoColor{255, 0, 0, 0};

CameraRenderServices& Cameras() { return CameraRender::Require("camera settings"); }
LightRenderServices& Lights() { return LightRender::Require("light settings"); }

// A negative value goes out as its two's complement bits: -1 is written as 0xFFFFFFFF.
void Word(Atlas::Strm_Stream& s, std::int32_t v) { Atlas::Strm_Write32(s, std::uint32_t(v)); }
void Float(Atlas::Strm_Stream& s, double v) { Atlas::Strm_WriteFloat(s, float(v)); }
void Double(Atlas::Strm_Stream& s, double v) { Atlas::Strm_WriteDouble(s, v); }

// Zero, negative and NaN values all fail the comparison and become 1e-10, so the block never
// carries a focal length of 0 from here. 35 stays 35; a positive value below the floor, such as
// 1e-12, also stays as it is.
double Focal(double value) { return value > 0 ? value : kSmallestFocal; }

// The numbers of one camera block before they are written. In the camera views a name ending in 1
// holds the frame-time value and its partner ending in 2 the blur-time value; m0 and m1 pair up
// the same way.
struct BlockValues {
  double lens1 = 0, film1 = 0, nearDistance = 0;
  double hScale1 = 1, vScale1 = 1, shiftX1 = 0, shiftY1 = 0;
  double lens2 = 0, film2 = 0;
  double hScale2 = 1, vScale2 = 1, shiftX2 = 0, shiftY2 = 0;
  double shutter = 0.5;
  Atlas::Matrix4 m0, m1;
  float viewFactor1 = 1, viewFactor2 = 1;
};

// Fills both halves of each pair alike. Compute calls it first, so a view's case needs to set only
// what differs from the window frame.
void FromView(const ViewFrame& view, BlockValues* v) {
  v->film1 = v->film2 = view.filmSize;
  v->hScale1 = v->hScale2 = view.horizontalScale;
  v->vScale1 = v->vScale2 = view.verticalScale;
  v->shiftX1 = v->shiftX2 = view.shiftX;
  v->shiftY1 = v->shiftY2 = view.shiftY;
  v->viewFactor1 = view.viewFactor1;
  v->viewFactor2 = view.viewFactor2;
}

// The fixed scales of shadow and projector views.
void Unscaled(BlockValues* v) {
  // Undoes what FromView set, except the film sizes: each view that calls this sets its own film
  // values.
  v->hScale1 = v->hScale2 = v->vScale1 = v->vScale2 = 1;
  v->shiftX1 = v->shiftX2 = v->shiftY1 = v->shiftY2 = 0;
  v->viewFactor1 = v->viewFactor2 = 1;
}

// The floor of 1 keeps the film value positive when both sizes are 0. Sizes of 512 and 1024 give
// 1024.
double LargerShadowSize(const Element* element, double time) {
  return std::max({ChannelDouble(element, 4010, time), ChannelDouble(element, 4020, time), 1.0});
}

// The camera's view at the frame time and at the blur time with the stereo
// eye and the lens tilt applied.
void CameraViewPair(const Element* camera, std::int32_t eye, double time, Atlas::Matrix4* m0, Atlas::Matrix4* m1) {
  CameraRenderServices& cameras = Cameras();
  // The flag picks the moment: false gives the view at the frame time, true the view at the blur
  // time.
  ElementViewMatrix(camera, false, m0);
  ElementViewMatrix(camera, true, m1);
  if ((eye == 1 || eye == 2) && cameras.CameraStereoOn(camera)) {
    double distance = 0, convergence = 0;
    cameras.CameraStereoSettings(camera, time, &distance, &convergence);
    const std::int32_t kind = cameras.CameraStereoConvergence(camera);
    // Both matrices get the same eye settings, read at the frame time, so the difference between
    // them remains the camera's own movement.
    cameras.CameraStereoEyeMatrix(eye, kind, distance, convergence, m0);
    cameras.CameraStereoEyeMatrix(eye, kind, distance, convergence, m1);
  }
  // The lens offset works on the matrix the stereo step leaves behind, so the two steps cannot be
  // swapped freely.
  if (cameras.CameraDofPassOn(camera)) {
    cameras.CameraDofLensMatrix(camera, time, m0);
    cameras.CameraDofLensMatrix(camera, time, m1);
  }
}

// Translation sits in row 3, so points are row vectors and column 1 yields the transformed y.
// Negating it in all four rows flips the whole view vertically, translation included.
void NegateY(Atlas::Matrix4* m) {
  for (auto& row : m->m) row[1] = -row[1];
}

// Works in layers that override one another: the view frame, the job's shutter, the case for the
// view, and last the mirror.
BlockValues Compute(const CameraBlockRequest& r, double time, const ViewFrame& view) {
  CameraRenderServices& cameras = Cameras();
  const Element* e = r.element;
  BlockValues v;
  FromView(view, &v);
  v.shutter = CurrentJobBlur().shutter;
  switch (r.view) {
    case CameraView::kMain:
    case CameraView::kQuarter:
    case CameraView::kTile: {
      // Cube faces need a fixed opening to meet at their edges, so the camera's own lens channel
      // is ignored here, as it is for kFace.
      if (r.view == CameraView::kQuarter) {
        v.lens1 = v.lens2 = 0.5;
      } else {
        v.lens1 = Focal(ChannelDouble(e, 2000, time));
        v.lens2 = Focal(ChannelDoubleAtBlur(e, 2000, time));
      }
      // The channel holds a shutter angle in degrees and the block a fraction of the frame: 180
      // becomes 0.5. Without its own shutter the camera keeps the job's.
      if (cameras.CameraOwnShutter(e)) v.shutter = ChannelDouble(e, 2050, time) / 360;
      double lx = 0, ly = 0;
      // The pass's offset is added to the shift the view already has; quarter and tile views do
      // not ask for it.
      if (r.view == CameraView::kMain && cameras.CameraFilmOffset(e, &lx, &ly)) {
        v.shiftX1 += lx;
        v.shiftY1 += ly;
      }
      CameraViewPair(e, r.eye, time, &v.m0, &v.m1);
      if (r.view == CameraView::kQuarter) {
        // The face is turned after stereo and lens tilt have been applied, and in both matrices,
        // so that camera movement is kept.
        cameras.CameraCubeFaceRotate(r.number, &v.m0);
        cameras.CameraCubeFaceRotate(r.number, &v.m1);
      } else if (r.view == CameraView::kTile && r.spec) {
        const ImageOutputSpec& s = *r.spec;
        cameras.TiledViewMatrix(r.number, cameras.CameraTargetDistance(e, time), &v.m0, s.objectRows, s.tiltStart,
                                  s.tiltEnd, s.objectColumns, s.panStart, s.panEnd);
        // Discards the blur-time view, so a tile carries no camera movement.
        v.m1 = v.m0;
      }
      break;
    }
    case CameraView::kFixed:
      v.lens1 = 0;
      v.film1 = r.fixedFilm;
      v.lens2 = 0.5;
      // Equal matrices mean that a window view has no camera movement to blur.
      v.m0 = v.m1 = r.fixedMatrix;
      break;
    case CameraView::kFace: {
      v.lens1 = v.lens2 = 0.5;
      // A local copy, because the request is const and the element's world position replaces the
      // centre when none is given.
      double centre[3] = {r.centre[0], r.centre[1], r.centre[2]};
      if (!r.hasCentre) {
        Atlas::Matrix4 world;
        ElementMatrix(e, 6, &world);
        for (int i = 0; i < 3; ++i) centre[i] = world.m[3][i];
      }
      cameras.CameraCubeFaceMatrix(r.number, centre, &v.m0);
      // This matrix and the stage light's are built without ElementViewMatrix, and these two get
      // the vertical flip here.
      NegateY(&v.m0);
      v.m1 = v.m0;
      break;
    }
    case CameraView::kLight:
      // The cone angle is expressed as a lens, so a light's view goes through the same block as a
      // camera's. It is sampled at the frame time only.
      v.lens1 = v.lens2 = Lights().LightConeToLens(ChannelDouble(e, 2010, time));
      v.film1 = v.film2 = LargerShadowSize(e, time);
      Unscaled(&v);
      ElementViewMatrix(e, false, &v.m0);
      v.m1 = v.m0;
      break;
    case CameraView::kStageLight: {
      v.lens1 = v.lens2 = Lights().LightConeToLens(Lights().LightingStageConeValue(e, r.number, time));
      const Element* linked = Lights().LightingStageGetLinkedLight(e, 5);
      // Shadow sizes come from the light linked to the stage, or from the stage itself when there
      // is no link.
      v.film1 = v.film2 = LargerShadowSize(linked ? linked : e, time);
      Unscaled(&v);
      // The lights' services place the stage light in the world already (its
      // own matrix, then the stage's), as the light record writes it.
      Atlas::Matrix4 placed;
      Lights().LightingStageLightMatrix(e, r.number, time, &placed);
      // The view matrix is the inverse of the placement. A placement that cannot be inverted, for
      // instance one scaled to 0, falls back to the identity.
      if (!Atlas::MatrixInvert(placed, v.m0)) Atlas::MatrixSetIdentity(v.m0);
      NegateY(&v.m0);
      v.m1 = v.m0;
      break;
    }
    case CameraView::kFixedFocal:
      v.lens1 = v.lens2 = Focal(ChannelDouble(e, 2000, time));
      v.film1 = v.film2 = cameras.ProjectorFilmValue(e, r.projector);
      Unscaled(&v);
      ElementViewMatrix(e, false, &v.m0);
      v.m1 = v.m0;
      break;
  }
  // Comes after the switch so that every view passes through it and the copies of m0 into m1 are
  // already made; each matrix is mirrored exactly once.
  if (r.mirror) {
    Atlas::Matrix4::Multiply(v.m0, *r.mirror, v.m0);
    Atlas::Matrix4::Multiply(v.m1, *r.mirror, v.m1);
  }
  return v;
}

// The frame-time view matrix as a pool entry; its offset is all the block
// carries of it (0 without a pool).
std::int32_t PoolViewMatrix(const Atlas::Matrix4& m) {
  RecordPool* pool = CurrentRecordPool();
  if (!pool) return 0;
  std::uint8_t bytes[128];
  // Row by row, big-endian on any host: entry 6 is m[1][2] and starts at byte 48. Sixteen doubles
  // fill the 128 bytes.
  for (int i = 0; i < 16; ++i) Atlas::StoreBE64(bytes + 8 * i, std::bit_cast<std::uint64_t>(m.m[i / 4][i % 4]));
  return pool->AddBytes(sizeof bytes, bytes);
}

}  // namespace

void WriteCameraExtension(Atlas::Strm_Stream& stream) { Word(stream, 0); }

void WriteFrameTimeBlock(Atlas::Strm_Stream& stream, std::int32_t frameNumber, double time, double duration) {
  Word(stream, frameNumber);
  Double(stream, time);
  Double(stream, duration);
}

void WriteCameraBlock(Atlas::Strm_Stream& stream, const CameraBlockRequest& request, double time,
                      const ViewFrame& view) {
  // Everything is computed before the first write, so an exception raised in Compute leaves no
  // part of the block in the stream.
  const BlockValues v = Compute(request, time, view);
  DisplayRenderServices* display = DisplayRender::Get();
  const double nearDistance = display ? display->GetViewMinimumValue() : 0;
  Double(stream, v.lens1);
  Double(stream, v.film1);
  if (request.mirror) {
    // A negative near distance announces the mirror's clip plane.
    Double(stream, -nearDistance);
    // The plane adds three doubles, 24 bytes, that a block without a mirror does not have.
    for (double c : request.mirrorPlane) Double(stream, c);
  } else {
    Double(stream, nearDistance);
  }
  for (double x : {v.hScale1, v.vScale1, v.shiftX1, v.shiftY1, kAngleUnit, v.lens2, v.film2, v.hScale2, v.vScale2,
                   v.shiftX2, v.shiftY2, v.shutter})
    Double(stream, x);
  Atlas::Strm_Write32(stream, CurrentJobBlur().motionBlurWord);
  Word(stream, PoolViewMatrix(v.m0));
  WriteMatrixPair(stream, v.m0, v.m1);
  Float(stream, v.viewFactor1);
  Float(stream, v.viewFactor2);
}

void WriteBackgroundColor(Atlas::Strm_Stream& stream, const Element* world, double time) {
  WriteColor(stream, ElementFlagTest(world, 2) ? ChannelColor(world, 2410, time) : kNoColor);
}

void WriteCameraBackground(Atlas::Strm_Stream& stream, const Element* camera, double time) {
  // The camera is tested first, so a null camera needs no camera services and gets the neutral
  // colour.
  const bool on = camera && Cameras().CameraRenderOption(camera, 0);
  WriteColor(stream, on ? ChannelColor(camera, 3070, time) : kNoColor);
}

// Has the same shape as WriteHaze, a word, a colour and four floats, so the reader takes the same
// steps either way. A change to one has to be made in both.
void WriteHazeOff(Atlas::Strm_Stream& stream) {
  Word(stream, 0);
  WriteColor(stream, kNoColor);
  for (int i = 0; i < 4; ++i) Float(stream, 0);
}

void WriteHaze(Atlas::Strm_Stream& stream, const Element* world, const Element* camera, double time) {
  if (!ElementFlagTest(world, 0)) return WriteHazeOff(stream);
  Word(stream, GetWorldRenderSettings(world).hazeMode);
  const std::int32_t source = WorldHazeColorSource(world);
  Atlas::ColorARGB color{255, 255, 255, 255};
  // Sources 1 and 2 take the world's colour and 3 the camera's background colour; any other source
  // leaves white.
  if (source == 1 || source == 2) color = ChannelColor(world, 2140, time);
  else if (source == 3) color = ChannelColor(camera, 3070, time);
  color.alpha = 255;
  WriteColor(stream, color);
  Float(stream, ChannelDouble(world, 2100, time));
  Float(stream, ChannelDouble(world, 2110, time));
  // The last two values are limited to 0 to 1: 1.4 is written as 1 and -0.2 as 0.
  Float(stream, std::clamp(ChannelDouble(world, 2120, time), 0.0, 1.0));
  Float(stream, std::clamp(ChannelDouble(world, 2130, time), 0.0, 1.0));
}

void WriteAmbient(Atlas::Strm_Stream& stream, const Element* world, const Element* camera, double time) {
  Float(stream, AtLeast(ChannelDouble(world, 2500, time), 1));
  // With option 1 off nothing takes the place of the camera's float and two colours, so the stream
  // is shorter.
  if (!camera || !Cameras().CameraRenderOption(camera, 1)) return;
  Float(stream, ChannelDouble(camera, 4000, time));
  WriteColor(stream, ChannelColor(camera, 3080, time));
  WriteColor(stream, ChannelColor(camera, 3090, time));
}

void WriteSecondAmbient(Atlas::Strm_Stream& stream, const Element* camera, double time) {
  if (!camera || !Cameras().CameraRenderOption(camera, 2)) return;
  Float(stream, ChannelDouble(camera, 4030, time));
  WriteColor(stream, ChannelColor(camera, 4010, time));
  WriteColor(stream, ChannelColor(camera, 4020, time));
}

void WriteCameraImageLists(Atlas::Strm_Stream& stream, const Element* camera, std::int32_t frame, double time,
                           const RenderPass& pass) {
  CameraRenderServices& cameras = Cameras();
  if (!cameras.CameraRenderBackgroundMaps(camera) || cameras.CameraCountBackgroundMaps(camera) == 0) return;
  MapRenderServices& maps = MapRender::Require("map records");
  MapRecordServices& records = MapRecords::Require("map record queries");
  // Written as a single set bit: option 3 gives 8. The clamp keeps the shift valid, so -1 gives 1
  // and 9 gives 64.
  Word(stream, 1 << std::clamp(cameras.CameraRenderOptionNumber(camera), 0, 6));
  bool firstOfType21 = true;
  for (std::int32_t type : {21, 22}) {
    // Collected first because the count precedes the records. A type without usable maps still
    // writes a count of 0.
    std::vector<const Atlas::ObjectNode*> list;
    for (auto* map = Element_GetTextureMaps(camera); map; map = Atlas::ObjectNodeNext(map))
      if (maps.MapRecordType(map) == type && records.MapRecordEnabled(map) && records.MapRecordStartedAt(map, frame))
        list.push_back(map);
    Word(stream, std::int32_t(list.size()));
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
      const Atlas::ObjectNode* map = *it;
      if (type == 21 && firstOfType21) {
        // Only the first type 21 map written, the last such map in the camera's list, has its
        // image file tested.
        firstOfType21 = false;
        // A missing image stops the job unless the map's blend needs none;
        // the check has told the user why.
        Atlas::FS_Locator file;
        const bool named = records.MapRecordImageFile(map, MapImageFrame(map, frame, time), &file);
        if (named && !Atlas::FS_FileExists(file) && !maps.MapRecordCheckCameraImage(map)) throw User_KeyCancelX();
      }
      WriteListMap(stream, map, frame, time, &pass);
    }
  }
}

bool WriteWorldMapList(Atlas::Strm_Stream& stream, const Element* world, std::int32_t frame, double time,
                       std::int32_t type, std::int32_t sourceMode) {
  MapRenderServices& maps = MapRender::Require("map records");
  MapRecordServices& records = MapRecords::Require("map record queries");
  std::vector<const Atlas::ObjectNode*> list;
  for (auto* map = Element_GetTextureMaps(world); map; map = Atlas::ObjectNodeNext(map))
    if (maps.MapRecordType(map) == type && records.MapRecordEnabled(map)) list.push_back(map);
  if (list.empty()) return false;
  // These checks come before any write, so a SceneRecordX leaves the stream as it was.
  if (type == 18 && sourceMode == 2) {
    // One environment image, and no shader.
    FWStr<255> text;
    if (list.size() > 1) {
      GetIndStringToFWString(text, 25102, 188);
      throw SceneRecordX(std::string(text.Data(), text.Length()));
    }
    if (maps.MapRecordGetProjection(list.front()) == 1000) {
      Atlas::FS_Locator file;
      records.MapRecordImageFile(list.front(), MapImageFrame(list.front(), frame, time), &file);
      GetIndStringToFWString(text, 25102, 187);
      text.SubstituteParam(FWStr<255>(file.Leaf()), 0);
      throw SceneRecordX(std::string(text.Data(), text.Length()));
    }
  }
  Word(stream, 1);
  // Enabled maps that have not started by this frame count for the checks above, but get no
  // record.
  for (auto it = list.rbegin(); it != list.rend(); ++it)
    if (records.MapRecordStartedAt(*it, frame)) WriteListMap(stream, *it, frame, time, nullptr);
  return true;
}

void WriteGIRecord(Atlas::Strm_Stream& stream, const Element* world, std::int32_t frame, std::int32_t passKind,
                   double time) {
  const WorldRenderSettings w = GetWorldRenderSettings(world);
  // Governs the on word and the type 18 list. The settings are written even when it is false, so
  // the fixed part of the record keeps its length.
  const bool on = passKind == 0 && world && ChannelOn(world, 2510, time);
  auto integer = [&](std::int32_t id) { Word(stream, ChannelInt(world, id, time)); };
  auto truth = [&](std::int32_t id) { Word(stream, ChannelOn(world, id, time) ? 1 : 0); };
  auto real = [&](std::int32_t id) { Float(stream, ChannelDouble(world, id, time)); };
  auto color = [&](std::int32_t id) { WriteColor(stream, ChannelColor(world, id, time)); };
  Atlas::WriteFourCC(stream, Atlas::MakeFourCC("cgil"));
  Word(stream, on ? 1 : 0);
  const std::int32_t rays = ChannelInt(world, 2520, time, 0);
  Word(stream, rays);
  // Quality 0 gives no secondary rays, 1 half, 2 three quarters, both rounded up, and any other
  // value all of them. 10 rays give 0, 5, 8 or 10. The 64-bit sums keep 3 * rays from overflowing.
  std::int32_t secondary = rays;
  if (w.giQuality == 0) secondary = 0;
  else if (w.giQuality == 1) secondary = std::int32_t((std::int64_t(rays) + 1) / 2);
  else if (w.giQuality == 2) secondary = std::int32_t((3 * std::int64_t(rays) + 3) / 4);
  Word(stream, secondary);
  real(2540);
  Word(stream, w.giInterpolation);
  for (std::int32_t id : {2550, 2560, 2570}) real(id);
  truth(2580);
  color(2590);
  truth(2600);
  real(2610);
  Word(stream, w.giSourceMode);
  color(2620);
  truth(2630);
  real(2640);
  truth(2740);
  integer(2750);
  for (std::int32_t id : {2760, 2770, 2780}) real(id);
  integer(2650);
  real(2790);
  real(2660);
  real(2670);
  real(2720);
  ProjectRenderServices* project = ProjectRender::Get();
  // Without project services no effect bit is set, so the lists of types 19 and 20 are left out.
  const std::uint32_t effects = project ? project->ProjectRenderEffects() : 0;
  if (on && (w.giSourceMode == 0 || w.giSourceMode == 2)) WriteWorldMapList(stream, world, frame, time, 18, w.giSourceMode);
  // Closes the type 18 list, and is written even when there was none. The two lists below end the
  // same way, so the reader always finds three terminators.
  Word(stream, 0);
  if (passKind == 0 && (effects & (1u << 11))) WriteWorldMapList(stream, world, frame, time, 19, w.giSourceMode);
  Word(stream, 0);
  if (passKind == 0 && (effects & (1u << 10))) WriteWorldMapList(stream, world, frame, time, 20, w.giSourceMode);
  Word(stream, 0);
}
