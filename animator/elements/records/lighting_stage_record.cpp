/*
 * Places the lights of a lighting stage over a box, dome or sphere and gives each its position,
 * direction, cone angle, matrix, colour and weight. The stored placements lead:
 * LightingStageBuildLightSet draws them for a type and count, the geometry functions work from
 * them, and the image sampling averages the pixels that match each one. Colours and weights are
 * kept in the stage and sampled again when light 0 is asked for, so lights should be read in order
 * from 0. The texture for the views is loaded separately, on demand.
 */
#include "animator/elements/records/lighting_stage_record.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "animator/channels/curves/project_time.h"
#include "animator/media/vid_file_info.h"
#include "animator/media/vid_load_image.h"
#include "animator/media/vid_probe.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element.h"
#include "animator/scene/element_kind.h"
#include "base/math/matrix.h"
#include "base/math/random_points.h"
#include "base/motion_record.h"
#include "framework/draw/image_buffer.h"

namespace {

constexpr double kDegrees = 57.295780181884766;

bool UsesDisc(std::int16_t type) { return type == kStageDome || type == kStageSphere; }

// The placement's disc values d (x) and c (z) and the height e on the unit
// sphere, in floats as the stage has always rounded them.
void DiscPoint(const StageEntryLong& spot, bool lower, float& d, float& e, float& c) {
  // position[0] is the angle in radians and position[1] the radius. Angle 0 and radius 0.6 give d
  // = 0.6 and c = 0, and so a height of 0.8.
  d = float(std::cos(spot.position[0]) * spot.position[1]);
  c = float(std::sin(spot.position[0]) * spot.position[1]);
  // At the rim, rounding can push this just below zero; it then counts as height 0, where the
  // square root would give no number.
  const float h = 1.0f - d * d - c * c;
  e = h >= 0 ? std::sqrt(h) : 0.0f;
  if (lower) e = -e;
}

// Checks the index against the list that the present type uses, so a caller that passes may index
// that list directly. A type with neither list has no valid index.
bool InSet(const StageElement* s, std::int32_t i) {
  if (!s || i < 0) return false;
  if (s->mode == kStageBox) return std::size_t(i) < s->shortEntries.size();
  if (UsesDisc(s->mode)) return std::size_t(i) < s->longEntries.size();
  return false;
}

// The seed depends on type and count alone, so building the same set again starts from the same
// seed: type 2 with 10 lights gives 2 * 100003 + 10 + 1 = 200017.
std::uint32_t SeedFor(std::int16_t type, std::int32_t count) {
  return std::uint32_t(type) * 100003u + std::uint32_t(count) + 1u;
}

// Copies rectangle c of the image into a new image at the origin, or back.
std::unique_ptr<ImageBuffer> CopyOut(const ImageBuffer& image, const FWRect& c) {
  auto cropped = std::make_unique<ImageBuffer>(FWRect(0, 0, c.Width(), c.Height()));
  cropped->Allocate();
  if (!cropped->HasPixels()) return nullptr;
  for (int y = 0; y < c.Height(); ++y)
    std::copy_n(image.Row32(c.top + y) + c.left, c.Width(), cropped->Row32(y));
  return cropped;
}
void CopyBack(ImageBuffer& image, const ImageBuffer& cropped, const FWRect& c) {
  const int w = std::min(c.Width(), cropped.Width()), h = std::min(c.Height(), cropped.Height());
  for (int y = 0; y < h; ++y) std::copy_n(cropped.Row32(y), w, image.Row32(c.top + y) + c.left);
}

// Rectangle c of the image read as the stage's mapping says, as a disc.
void ConvertToDisc(ImageBuffer& image, const FWRect& c, std::int32_t mapping) {
  // Mapping 0 is masked in place. The others are converted from a copy and written back: 1 as
  // latitude and longitude, the rest as a light probe, with one flag setting 2 apart. If the copy
  // or the result cannot be made, the image stays as it was.
  if (mapping == 0) return VideoImage::Vid_MaskOutsideEllipse(image, c);
  std::unique_ptr<ImageBuffer> cropped = CopyOut(image, c);
  if (!cropped) return;
  const FWRect whole(0, 0, c.Width(), c.Height());
  std::unique_ptr<ImageBuffer> disc =
      mapping == 1 ? VideoImage::Vid_LatLongToDome(*cropped, whole, whole, nullptr)
                   : VideoImage::Vid_ProbeToDome(*cropped, whole, whole, true, mapping == 2, nullptr);
  if (disc) CopyBack(image, *disc, c);
}

}  // namespace

StageElement* LightingStage_Record(Element* element) {
  return element && Atlas::ObjectNodeKind(element) == kKindLightingStage && Element_IsFull(element)
             ? static_cast<StageElement*>(element)
             : nullptr;
}
const StageElement* LightingStage_Record(const Element* element) {
  return LightingStage_Record(const_cast<Element*>(element));
}

// Drops the old set, whichever list held it, and draws a new one. The clamped count is written
// back, so the field agrees with the number of placements asked for. A type that is neither disc
// nor box ends with both lists empty and only the count.
void LightingStageBuildLightSet(StageElement& s) {
  const std::int32_t count = std::clamp(s.lightCount, 0, kLightingStageMaxLights);
  s.lightCount = count;
  s.shortEntries.clear();
  s.longEntries.clear();
  const std::uint32_t seed = SeedFor(s.mode, count);
  if (UsesDisc(s.mode)) {
    for (const Atlas::PolarPoint& p : Atlas::RandomDiscPoints(count, 1.0, seed))
      s.longEntries.push_back(StageEntryLong{{p.angle, p.radius, double(p.upper)}});
  } else if (s.mode == kStageBox) {
    for (const Atlas::SquarePoint& p : Atlas::RandomSquarePoints(count, 1.0, seed))
      s.shortEntries.push_back(StageEntryShort{{p.x, p.z}});
  }
}

void LightingStageSetType(Element* stage, std::int16_t type) {
  StageElement* s = LightingStage_Record(stage);
  if (!s || s->mode == type) return;
  // Taken before the type changes, because the count is read from the list of the present type. A
  // box of 12 lights turned into a dome would otherwise read the empty disc list and come out with
  // 0.
  const std::int32_t count = LightingStageGetLightCount(s);
  s->mode = type;
  s->lightCount = count;
  LightingStageBuildLightSet(*s);
}

std::int16_t LightingStageGetType(const Element* stage) {
  const StageElement* s = LightingStage_Record(stage);
  return s ? s->mode : 0;
}

void LightingStageSetLightCount(Element* stage, std::int32_t count) {
  StageElement* s = LightingStage_Record(stage);
  if (!s) return;
  s->lightCount = count;
  LightingStageBuildLightSet(*s);
}

std::int32_t LightingStageGetLightCount(const Element* stage) {
  const StageElement* s = LightingStage_Record(stage);
  if (!s) return 0;
  // The placements are the count: an element record read back by undo
  // brings its entries without the count.
  if (s->mode == kStageBox) return std::int32_t(s->shortEntries.size());
  if (UsesDisc(s->mode)) return std::int32_t(s->longEntries.size());
  return s->lightCount;
}

double LightingStageGetStageRadius(const Element* stage) {
  const StageElement* s = LightingStage_Record(stage);
  return s ? s->stag : 0;
}
void LightingStageSetStageRadius(Element* stage, double radius) {
  if (StageElement* s = LightingStage_Record(stage)) s->stag = radius;
}
double LightingStageGetDomeRadius(const Element* stage) {
  const StageElement* s = LightingStage_Record(stage);
  return s ? s->dome : 0;
}
void LightingStageSetDomeRadius(Element* stage, double radius) {
  if (StageElement* s = LightingStage_Record(stage)) s->dome = radius;
}
void LightingStageGetBoxSize(const Element* stage, double out[3]) {
  const StageElement* s = LightingStage_Record(stage);
  for (int k = 0; k < 3; ++k) out[k] = s ? s->boxx[k] : 0;
}
void LightingStageSetBoxSize(Element* stage, const double size[3]) {
  if (StageElement* s = LightingStage_Record(stage)) std::copy_n(size, 3, s->boxx);
}
std::int16_t LightingStageGetLightMode(const Element* stage) {
  const StageElement* s = LightingStage_Record(stage);
  return s ? s->lmde : 1;
}
void LightingStageSetLightMode(Element* stage, std::int16_t mode) {
  if (StageElement* s = LightingStage_Record(stage)) s->lmde = mode;
}
std::int16_t LightingStageGetModeWord(const Element* stage) {
  const StageElement* s = LightingStage_Record(stage);
  return s ? s->modeWord : 1;
}
void LightingStageSetModeWord(Element* stage, std::int16_t word) {
  if (StageElement* s = LightingStage_Record(stage)) s->modeWord = word;
}

bool LightingStageHasMaster(const Element* stage) {
  const StageElement* s = LightingStage_Record(stage);
  return s && s->masterLight;
}
void LightingStageSetMaster(Element* stage, Element* light) {
  if (StageElement* s = LightingStage_Record(stage)) s->masterLight = light;
}
namespace {
// Gives the address of the field, so that the getter and the setter below share one choice between
// stage and light.
Element** MasterField(Element* element) {
  if (StageElement* s = LightingStage_Record(element)) return &s->masterLight;
  if (LightElement* l = Light_Record(element)) return &l->masterLight;
  return nullptr;
}
}  // namespace

Element* LightOrStageGetMaster(const Element* element) {
  Element** field = MasterField(const_cast<Element*>(element));
  return field ? *field : nullptr;
}
void LightOrStageSetMaster(Element* element, Element* master) {
  Element** field = MasterField(element);
  if (!field) return;
  *field = master;
  if (master || Atlas::ObjectNodeFindAttachment(element, kAttachLightOrMaterial))
    Atlas::ObjectNodeSetAttachment(element, master, kAttachLightOrMaterial);
}
// The range test comes before the shift, since shifting a 32-bit word by a negative amount or by
// 32 and more is undefined.
bool LightingStageIsLinked(const Element* stage, std::int32_t group) {
  const StageElement* s = LightingStage_Record(stage);
  return s && group >= 0 && group < 32 && (s->linkMask >> group & 1u);
}
void LightingStageSetLinked(Element* stage, std::int32_t group, bool on) {
  StageElement* s = LightingStage_Record(stage);
  if (!s || group < 0 || group >= 32) return;
  s->linkMask = on ? s->linkMask | 1u << group : s->linkMask & ~(1u << group);
}
Element* LightingStageGetLinkedLight(const Element* stage, std::int32_t group) {
  const StageElement* s = LightingStage_Record(stage);
  return s && s->masterLight && LightingStageIsLinked(stage, group) ? s->masterLight : nullptr;
}

bool LightingStageHasImage(const Element* stage) {
  const StageElement* s = LightingStage_Record(stage);
  return s && s->mapp.on && !s->mapp.image.Locator().IsEmpty();
}

void LightingStageSpotPosition(const Element* stage, std::int32_t i, double out[3]) {
  const StageElement* s = LightingStage_Record(stage);
  out[0] = out[1] = out[2] = 0;
  if (!s) return;
  // A stage asked for an index outside its set still answers the point straight above the centre,
  // at the box height or dome radius.
  out[1] = s->mode == kStageBox ? s->boxx[1] : s->dome;
  if (!InSet(s, i)) return;
  if (s->mode == kStageBox) {
    const StageEntryShort& p = s->shortEntries[std::size_t(i)];
    // The placement scales the width and depth while the height is the box's own: size 4, 3, 2
    // with placement 0.5, -0.25 gives (2, 3, -0.5).
    out[0] = float(s->boxx[0] * p.direction[0]);
    out[1] = float(s->boxx[1]);
    out[2] = float(p.direction[1] * s->boxx[2]);
    return;
  }
  float d, e, c;
  // Only a sphere has a lower half; on a dome the third value is ignored and the light stays
  // above.
  DiscPoint(s->longEntries[std::size_t(i)], s->mode == kStageSphere && s->longEntries[std::size_t(i)].position[2] == 0,
            d, e, c);
  out[0] = d * s->dome;
  out[1] = e * s->dome;
  out[2] = c * s->dome;
}

void LightingStageSpotDirection(const Element* stage, std::int32_t i, double out[3]) {
  const StageElement* s = LightingStage_Record(stage);
  out[0] = 0, out[1] = -1, out[2] = 0;
  if (!InSet(s, i)) return;
  if (s->mode == kStageBox) {
    double p[3];
    LightingStageSpotPosition(stage, i, p);
    const double squared = p[0] * p[0] + p[1] * p[1] + p[2] * p[2];
    const double length = squared > 0 ? std::sqrt(squared) : 0;
    for (int k = 0; k < 3; ++k) out[k] = -p[k] * length;
    return;
  }
  float d, e, c;
  const StageEntryLong& spot = s->longEntries[std::size_t(i)];
  DiscPoint(spot, s->mode == kStageSphere && spot.position[2] == 0, d, e, c);
  // For a placement within the disc the point lies on the unit sphere, so its negation is already
  // a unit vector towards the centre, whatever the dome radius.
  out[0] = -d, out[1] = -e, out[2] = -c;
}

// The full opening angle, 2 * atan(stage radius / distance), with which a light spans the stage
// radius at the centre. Radius 5 at distance 5 gives 90 degrees. A stage radius that is zero,
// negative or not a number gives 2 degrees, as does a distance of zero.
double LightingStageSpotConeAngle(const Element* stage, std::int32_t i) {
  const StageElement* s = LightingStage_Record(stage);
  if (!s || !(s->stag > 0)) return 2.0;
  if (UsesDisc(s->mode)) return s->dome > 0 ? 2 * std::atan(s->stag / s->dome) * kDegrees : 2.0;
  if (s->mode == kStageBox) {
    double p[3];
    LightingStageSpotPosition(stage, i, p);
    const double squared = p[0] * p[0] + p[1] * p[1] + p[2] * p[2];
    return squared > 0 ? 2 * std::atan(s->stag / std::sqrt(squared)) * kDegrees : 2.0;
  }
  return 2.0;
}

// On entry the matrix is the one the stage's points go through; on return it has been replaced by
// the light's own. Each light therefore needs a fresh copy of the stage matrix.
void LightingStageSpotMatrix(const Element* stage, std::int32_t i, Atlas::Matrix4& matrix) {
  double p[3], d[3];
  LightingStageSpotPosition(stage, i, p);
  LightingStageSpotDirection(stage, i, d);
  Atlas::TransformPointInPlace(p[0], p[1], p[2], matrix);
  Atlas::Matrix4 normal;
  // The direction takes the normal matrix, not the matrix used for the point. If none can be made,
  // the direction is used untransformed.
  if (Atlas::MatrixNormalMatrix(matrix, normal)) {
    // Copies, because the loop overwrites d while its later rounds still need all three old
    // components.
    const double x = d[0], y = d[1], z = d[2];
    for (int k = 0; k < 3; ++k) d[k] = x * normal.m[0][k] + y * normal.m[1][k] + z * normal.m[2][k];
  }
  Atlas::Matrix4 aimed;
  Atlas::MatrixAlignZ(aimed, d[0], d[1], d[2]);
  aimed.m[3][0] = p[0], aimed.m[3][1] = p[1], aimed.m[3][2] = p[2];
  matrix = aimed;
}

// Clearing textureLoaded makes LightingStagePrepareTexture load again at its next call; the
// texture object itself stays until then.
void LightingStageForgetSamples(Element* stage) {
  if (StageElement* s = LightingStage_Record(stage)) {
    s->lightColours.clear();
    s->lightWeights.clear();
    s->textureLoaded = 0;
  }
}

// Scales the longer side down to 1024, leaves smaller crops alone and keeps each side at 2 pixels
// or more: 4096 by 1024 becomes 1024 by 256, and 3000 by 1 becomes 1024 by 2.
FWPoint LightingStageTextureSize(const FWRect& crop) {
  constexpr double kLongest = 1024;
  double w = crop.Width(), h = crop.Height();
  const double longer = std::max(w, h);
  if (longer > kLongest) {
    w = w * kLongest / longer;
    h = h * kLongest / longer;
  }
  FWPoint size;
  size.Set(std::max(2, int(std::lround(w))), std::max(2, int(std::lround(h))));
  return size;
}

void LightingStageReloadTexture(Element* stage) {
  StageElement* s = LightingStage_Record(stage);
  if (!s) return;
  s->lightColours.clear();
  s->lightWeights.clear();
  if (s->texture) s->texture->DropImage();
  // Set before the attempt and left set when it fails, so an unreadable file is not tried again at
  // each LightingStagePrepareTexture. LightingStageForgetSamples opens the way for another
  // attempt.
  s->textureLoaded = 1;
  try {
    if (LightingStageHasImage(s)) {
      // The crop held inside the image, as the sampling takes it.
      FWRect bounds;
      if (VideoImage::Vid_GetLocatorInfo(s->mapp.image.Locator(), &bounds, nullptr, nullptr, nullptr, nullptr,
                                         nullptr)) {
        bounds.Offset(-bounds.left, -bounds.top);
        FWRect crop;
        if (s->mapp.rects[1].Intersect(bounds, &crop)) {
          const FWPoint size = LightingStageTextureSize(crop);
          const FWRect fit(0, 0, size.h, size.v);
          std::unique_ptr<ImageBuffer> image;
          if (VideoImage::Vid_LoadImageBuffer(s->mapp.image.Locator(), 1, crop, &fit, image) && image) {
            // A box keeps the image as it is, and so does mapping 4, which only the sampling
            // splits into two discs.
            if ((s->mode == kStageDome || s->mode == kStageSphere) && s->dmap >= 0 && s->dmap <= 3)
              ConvertToDisc(*image, FWRect(0, 0, image->Width(), image->Height()), s->dmap);
            if (!s->texture) s->texture = std::make_unique<Engine3D::TriD_Texture>();
            Engine3D::TriD_ImageSource source;
            source.locator = s->mapp.image.Locator();
            source.rect = crop;
            source.frame = s->dmap;  // the same file mapped otherwise is another image
            s->texture->SetImage(source, std::move(image));
            s->texture->mapType = 1;
            s->texture->coordinateGeneration = 1;
            Element_PostChange(1, nullptr, 0x7FFFFF00u);
          }
        }
      }
    }
  } catch (...) {
    // The views go on without the image.
    if (s->texture) s->texture->DropImage();
  }
  Element_PostChange(1, nullptr, 0x7FFFFF00u);
}

Engine3D::TriD_Texture* LightingStagePrepareTexture(Element* stage) {
  StageElement* s = LightingStage_Record(stage);
  if (!s || !LightingStageHasImage(s)) return nullptr;
  if (!s->textureLoaded) LightingStageReloadTexture(s);
  return s->texture && s->texture->HasImage() ? s->texture.get() : nullptr;
}

void LightingStageSampleBuffers(StageElement& s, ImageBuffer& first, ImageBuffer& second) {
  const std::int32_t n = LightingStageGetLightCount(&s);
  // Filled first, so that the early return leaves white lights with equal shares and both arrays
  // as long as the light count.
  s.lightColours.assign(std::size_t(n), {255, 255, 255, 255});
  s.lightWeights.assign(std::size_t(n), n > 0 ? 1.0f / float(n) : 0.0f);
  if (n == 0 || !first.HasPixels() || first.GetDepth() != 32) return;
  // The crop, kept inside the image.
  const FWRect bounds(0, 0, first.Width(), first.Height());
  FWRect c = s.mapp.rects[1];
  c.left = std::clamp<std::int32_t>(c.left, 0, bounds.right);
  c.right = std::clamp<std::int32_t>(c.right, 0, bounds.right);
  c.top = std::clamp<std::int32_t>(c.top, 0, bounds.bottom);
  c.bottom = std::clamp<std::int32_t>(c.bottom, 0, bounds.bottom);
  if (c.IsEmpty()) c = bounds;
  const std::int32_t left = c.left, top = c.top, right = c.right, bottom = c.bottom;
  const std::int32_t W = c.Width(), H = c.Height();
  // The size of the area averaged for one light, shrinking as the lights grow in number: 100
  // pixels give 6 for 20 lights and 1 for 200.
  const std::int32_t wx = std::int32_t(float(W) / float(n) + 1), wy = std::int32_t(float(H) / float(n) + 1);
  const std::int32_t halfW = (W - 1) / 2, halfH = (H - 1) / 2;
  const bool disc = UsesDisc(s.mode);
  if (disc) {
    // Mapping 4 takes both halves from one picture: the first buffer is converted as mapping 2,
    // the second as 3. Both are changed in place, which is why they must be separate copies.
    ConvertToDisc(first, c, s.dmap == 4 ? 2 : s.dmap);
    if (s.dmap == 4 && second.HasPixels() && second.GetDepth() == 32) ConvertToDisc(second, c, 3);
  }
  // The crop was fitted to the first buffer, so a second one of another size cannot be indexed
  // with it; the lower lights then read the first.
  const bool secondUsable = second.HasPixels() && second.GetDepth() == 32 && second.Width() == first.Width() &&
                            second.Height() == first.Height();
  std::vector<std::int32_t> greys(std::size_t(n), 0);
  for (std::int32_t i = 0; i < n; ++i) {
    float u = 0, v = 0;
    bool lower = false;
    if (disc) {
      // The light count of a disc type is the size of this list, so the index stays within it; the
      // same holds for the box list below.
      const StageEntryLong& spot = s.longEntries[std::size_t(i)];
      u = float(std::cos(spot.position[0]) * spot.position[1]);
      v = float(std::sin(spot.position[0]) * spot.position[1]);
      if (s.mode == kStageSphere) u = -u, lower = spot.position[2] == 0;
    } else if (s.mode == kStageBox) {
      u = float(s.shortEntries[std::size_t(i)].direction[0]);
      v = float(s.shortEntries[std::size_t(i)].direction[1]);
    }
    // Placements from a damaged file may lie off the disc or be no number:
    // held to it before the pixel arithmetic, NaN at the centre.
    auto unit = [](float t) { return t == t ? std::clamp(t, -1.0f, 1.0f) : 0.0f; };
    u = unit(u), v = unit(v);
    // Maps -1 to 1 onto the crop: a width of 100 gives halfW = 49, so u = -1, 0 and 1 fall on
    // columns 0, 49 and 98 from its left edge. Rows count downwards, hence v is subtracted in the
    // next step.
    const std::int32_t px = std::int32_t(float(halfW) + float(halfW) * u) + left;
    const std::int32_t py = std::int32_t(float(halfH) - float(halfH) * v) + top;
    const ImageBuffer& image = lower && secondUsable ? second : first;
    std::uint32_t sum[3] = {0, 0, 0}, count = 0;
    auto add = [&](std::int32_t x, std::int32_t y) {
      const std::uint32_t p = image.Row32(y)[x];
      // Pixels with a zero top byte are left out of the sum and the count alike, so they do not
      // darken the average.
      if (!(p >> 24)) return;
      sum[0] += p >> 16 & 0xFF, sum[1] += p >> 8 & 0xFF, sum[2] += p & 0xFF;
      ++count;
    };
    std::array<std::uint8_t, 4>& colour = s.lightColours[std::size_t(i)];
    if (wx <= 1 && wy <= 1) {
      // One pixel, kept inside the crop.
      const std::uint32_t p = image.Row32(std::clamp(py, top, bottom - 1))[std::clamp(px, left, right - 1)];
      colour = {255, std::uint8_t(p >> 16), std::uint8_t(p >> 8), std::uint8_t(p)};
    } else {
      const std::int32_t xStart = std::max(px - wx / 2, left), xEnd = std::min(px + wx / 2, right);
      const std::int32_t yStart = std::max(py - wy / 2, top), yEnd = std::min(py + wy / 2, bottom);
      for (std::int32_t y = yStart; y < yEnd; ++y)
        for (std::int32_t x = xStart; x < xEnd; ++x) add(x, y);
      colour = {255, 0, 0, 0};
      if (count)
        colour = {255, std::uint8_t(sum[0] / count), std::uint8_t(sum[1] / count), std::uint8_t(sum[2] / count)};
    }
    // Brightness in whole numbers: the factors add up to 256, so white gives exactly 255.
    greys[std::size_t(i)] = (77 * colour[1] + 150 * colour[2] + 29 * colour[3]) >> 8;
  }
  if (s.weightByBrightness) {
    // The shares add up to 1: greys 51 and 204 count as 0.2 and 0.8, total 1, and become the
    // weights 0.2 and 0.8.
    double total = 0;
    for (std::int32_t g : greys) total += g / 255.0;
    // All black: every light takes an equal share.
    for (std::int32_t i = 0; i < n; ++i)
      s.lightWeights[std::size_t(i)] = total > 0 ? float(greys[std::size_t(i)] / 255.0 / total) : 1.0f / float(n);
  }
  Element_PostChange(1, &s, 0x7FFFFF00u);
}

std::int32_t LightingStageImageFrame(const StageElement& s, std::int32_t sceneFrame) {
  // The timing comes from the file: held to the image's frames before the
  // lookup, whose arithmetic takes them as sound.
  const MovieSequence& q = s.mapp.sequence;
  const std::int32_t total = std::max(q.words[2], 1);
  const std::int32_t start = std::clamp(q.words[0], 1, total);
  const Atlas::MotionRecord timing{start, q.words[1], total, q.rate, std::int16_t(q.last)};
  // Scene frames count from 1 and the step from 0, hence the minus one before and the plus one
  // after. The sum is made in 64 bits, so it cannot overflow ahead of the clamp.
  const std::int64_t frame = std::int64_t(Atlas::SequenceStep(&timing, std::max(sceneFrame, 1) - 1)) + 1;
  return std::int32_t(std::clamp<std::int64_t>(frame, 1, total));
}

// Without resample this only fits the arrays to the light count, going back to white and equal
// shares when their size was different. With it the image is read from its file again; if that
// fails, the earlier values remain.
void LightingStageSampleColours(Element* stage, bool resample) {
  StageElement* s = LightingStage_Record(stage);
  if (!s || !LightingStageHasImage(s)) return;
  const std::size_t n = std::size_t(LightingStageGetLightCount(s));
  if (s->lightColours.size() != n || s->lightWeights.size() != n) {
    s->lightColours.assign(n, {255, 255, 255, 255});
    s->lightWeights.assign(n, n ? 1.0f / float(n) : 0.0f);
  }
  if (!resample) return;
  std::unique_ptr<ImageBuffer> first, second;
  FWRect bounds;
  if (!VideoImage::Vid_GetLocatorInfo(s->mapp.image.Locator(), &bounds, nullptr, nullptr, nullptr, nullptr, nullptr))
    return;
  bounds.Offset(-bounds.left, -bounds.top);
  // A numbered sequence keeps each frame in a file of its own; a movie holds
  // them all.
  const std::int32_t frame = LightingStageImageFrame(*s, gProjectTime.currentFrame);
  Atlas::FS_Locator file = s->mapp.image.Locator();
  std::int32_t frameInFile = frame;
  if (s->mapp.image.GetMode() == VideoImage::Vid_FileLocator::kSequence) {
    // The frame number is passed counted from 0, and the single picture in the file found is then
    // frame 1.
    s->mapp.image.FrameLocator(frame - 1, file);
    frameInFile = 1;
  }
  // Loaded whole and without a fit rectangle, because the crop is applied later, in the image's
  // own pixels.
  if (bounds.IsEmpty() || !VideoImage::Vid_LoadImageBuffer(file, frameInFile, bounds, nullptr, first) || !first)
    return;
  // Only a sphere's lower lights read the second copy.
  if (s->mode == kStageSphere) VideoImage::Vid_LoadImageBuffer(file, frameInFile, bounds, nullptr, second);
  ImageBuffer none;
  LightingStageSampleBuffers(*s, *first, second ? *second : none);
}

std::array<std::uint8_t, 4> LightingStageSpotColour(Element* stage, std::int32_t i) {
  StageElement* s = LightingStage_Record(stage);
  const std::int32_t n = LightingStageGetLightCount(stage);
  if (!s || n <= 0 || i < 0 || i >= n) return {255, 0, 0, 0};
  if (!LightingStageHasImage(s)) return {255, 255, 255, 255};
  // Light 0 starts a new pass and reads the image for the whole set; the others take the stored
  // colours. Asking for a later light first gives what the last pass left, or white if there was
  // none of that size.
  LightingStageSampleColours(s, i == 0);
  return std::size_t(i) < s->lightColours.size() ? s->lightColours[std::size_t(i)]
                                                 : std::array<std::uint8_t, 4>{255, 255, 255, 255};
}

// Follows LightingStageSpotColour, including the new sampling at light 0, so read the weights in
// the same order.
float LightingStageSpotWeight(Element* stage, std::int32_t i) {
  StageElement* s = LightingStage_Record(stage);
  const std::int32_t n = LightingStageGetLightCount(stage);
  if (!s || n <= 0 || i < 0 || i >= n) return 0;
  if (!LightingStageHasImage(s)) return 1.0f / float(n);
  LightingStageSampleColours(s, i == 0);
  return std::size_t(i) < s->lightWeights.size() ? s->lightWeights[std::size_t(i)] : 1.0f / float(n);
}

void LightingStageLoadImage(Element* stage, const VideoImage::Vid_FileLocator& file) {
  StageElement* s = LightingStage_Record(stage);
  if (!s) return;
  // Changes are gathered in a copy and stored in one step at the end. If the file's information
  // cannot be read, the new image is still stored, with the crop and timing it found.
  ImageOptions options = s->mapp;
  options.image = file;
  options.on = 1;
  FWRect bounds;
  std::int32_t frames = 0;
  if (VideoImage::Vid_GetFileInfo(options.image, &bounds, nullptr, nullptr, nullptr, &frames, nullptr)) {
    bounds.Offset(-bounds.left, -bounds.top);
    // A crop kept from another image is held inside this one; one that
    // misses it would leave no pixel to sample and takes the whole image.
    FWRect& crop = options.rects[1];
    // On an image 640 wide, a crop from 0 to 800 is cut to end at 640; one from 700 to 800 ends up
    // with its left edge beyond its right and is replaced by the whole image.
    crop = FWRect(std::max(crop.left, bounds.left), std::max(crop.top, bounds.top), std::min(crop.right, bounds.right),
                  std::min(crop.bottom, bounds.bottom));
    if (crop.left >= crop.right || crop.top >= crop.bottom) crop = bounds;
    options.rects[0] = bounds;
    // The whole sequence, from its first frame.
    options.sequence.words[0] = 1;
    options.sequence.words[1] = frames;
    options.sequence.words[2] = frames;
    // Written as a negated test so that a rate which is not a number is replaced too, along with
    // zero and negative ones.
    if (!(options.sequence.rate > 0)) options.sequence.rate = 1.0;
  }
  s->mapp = options;
  LightingStageForgetSamples(s);
}
