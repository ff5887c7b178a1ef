#pragma once
// The lighting stage's light set and what each generated light is: where it
// stands and points, the cone that covers the stage, and the colour and
// share of the intensity it takes from the stage's image.  The render
// hand-off writes one renderer light per generated light from these; the
// project files keep the placements.  Every function takes any element and
// answers the neutral value for one that is not a stage.
#include <array>
#include <cstdint>

#include "animator/elements/records/element_kind_records.h"

class ImageBuffer;
namespace VideoImage {
class Vid_FileLocator;
}
namespace Atlas {
struct Matrix4;
}

enum LightingStageType : std::int16_t { kStageDome = 1, kStageBox = 2, kStageSphere = 3 };
// A stage holds at most this many lights.
constexpr std::int32_t kLightingStageMaxLights = 1000;

StageElement* LightingStage_Record(Element* element);
const StageElement* LightingStage_Record(const Element* element);

// Type and count: each change builds the light set anew.  The set comes from
// a seed fixed by the type and the count, so one type and count always give
// the same lights (a project opened again renders as it was saved).  Counts
// are kept within 0 to kLightingStageMaxLights.
void LightingStageSetType(Element* stage, std::int16_t type);
std::int16_t LightingStageGetType(const Element* stage);
void LightingStageSetLightCount(Element* stage, std::int32_t count);
std::int32_t LightingStageGetLightCount(const Element* stage);
// Builds the placements of the stage's type and count.
void LightingStageBuildLightSet(StageElement& stage);

double LightingStageGetStageRadius(const Element* stage);
void LightingStageSetStageRadius(Element* stage, double radius);
double LightingStageGetDomeRadius(const Element* stage);
void LightingStageSetDomeRadius(Element* stage, double radius);
// x the half width, y the light height, z the half depth.
void LightingStageGetBoxSize(const Element* stage, double out[3]);
void LightingStageSetBoxSize(Element* stage, const double size[3]);
// 1 radial lights, 2 infinite lights (1 for a non-stage).
std::int16_t LightingStageGetLightMode(const Element* stage);
void LightingStageSetLightMode(Element* stage, std::int16_t mode);
std::int16_t LightingStageGetModeWord(const Element* stage);
void LightingStageSetModeWord(Element* stage, std::int16_t word);

// The master light and the attribute groups taken from it (bit n of the
// link mask: group n).
bool LightingStageHasMaster(const Element* stage);
void LightingStageSetMaster(Element* stage, Element* light);
Element* LightingStageGetLinkedLight(const Element* stage, std::int32_t group);
// The master of a light or a stage (null for other kinds); setting it keeps
// the key-3 attachment, which orders the master first, beside the field.
Element* LightOrStageGetMaster(const Element* element);
void LightOrStageSetMaster(Element* element, Element* master);
bool LightingStageIsLinked(const Element* stage, std::int32_t group);
void LightingStageSetLinked(Element* stage, std::int32_t group, bool on);

// The image's switch is on and it names a file.
bool LightingStageHasImage(const Element* stage);

// Light i (0 to count - 1) in the stage's own coordinates: its position, its
// aim (towards the centre) and the full cone angle, in degrees, that just
// covers the stage.  Outside the set the top point, straight down and 2.
void LightingStageSpotPosition(const Element* stage, std::int32_t i, double out[3]);
void LightingStageSpotDirection(const Element* stage, std::int32_t i, double out[3]);
double LightingStageSpotConeAngle(const Element* stage, std::int32_t i);
// Light i's world matrix: in, the stage's world matrix; out, the light's
// (its z axis along the aim, at its position).
void LightingStageSpotMatrix(const Element* stage, std::int32_t i, Atlas::Matrix4& matrix);
// Light i's colour (A R G B) and share: black and 0 without lights; white
// and 1 / count without an image; else sampled from the image (afresh for
// light 0, so a frame's first light brings the others up to date).
std::array<std::uint8_t, 4> LightingStageSpotColour(Element* stage, std::int32_t i);
float LightingStageSpotWeight(Element* stage, std::int32_t i);

// The 1-based image frame the 1-based scene frame shows, by the image's
// timing.
std::int32_t LightingStageImageFrame(const StageElement& stage, std::int32_t sceneFrame);
// Sizes the sample tables to the count (white, shares unset) when they are
// missing or of another size; with `resample` reads the image frame of the
// current scene frame and samples it.  An image that cannot be read leaves the colours white.
void LightingStageSampleColours(Element* stage, bool resample);
// The sampling itself over the image's pixels, at the origin: `second` is
// the image read again (the lower hemisphere of a sphere in mapping 4).
void LightingStageSampleBuffers(StageElement& stage, ImageBuffer& first, ImageBuffer& second);
// Takes the image file: its switch on, the crop held inside the file's
// bounds (the whole image when empty or outside), the image rectangle from
// the bounds, the timing over all its frames; the samples are taken again when next
// asked.  A file that cannot be read leaves the rectangles as they were.
void LightingStageLoadImage(Element* stage, const VideoImage::Vid_FileLocator& file);
// Frees the sample tables and marks the texture stale; the next request
// samples again, the next frame loads the texture again.
void LightingStageForgetSamples(Element* stage);
// The size the texture of the crop is loaded at: its longer side at most
// 1024 pixels, each side at least 2.
FWPoint LightingStageTextureSize(const FWRect& crop);
// Frees the samples and the texture's image, then loads the crop of the
// image's first frame at that size into the texture, turned into a disc
// by the mapping for domes and spheres.  Nothing is kept when the image
// cannot be read; no failure passes on.
void LightingStageReloadTexture(Element* stage);
// The texture the views draw the stage with, loaded first when stale; null
// without an image, or when it could not be read.
Engine3D::TriD_Texture* LightingStagePrepareTexture(Element* stage);
