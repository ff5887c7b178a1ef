#pragma once
// The rules the render dialog applies to what the user types or picks,
// apart from the dialog itself: a typed width or height kept to the film
// format's aspect and the panorama's multiples, the frame count of a time
// span, the output-format popup's entries and the farm job name's filter.
#include <cstdint>
#include <string>

struct ImageOutputSpec;

constexpr std::int32_t kRenderLargestSide = 32766;

struct RenderFrameSize {
  std::int32_t width = 0;
  std::int32_t height = 0;
};

// Height over width of the output's film format: format 0 its own film sizes,
// format 1 exactly 0.75, any other the 'Cine' resource's.
double RenderFilmAspect(const ImageOutputSpec& spec);
// A typed width.  A panorama (layout mode 1) keeps the height and takes a
// multiple of 96; otherwise the height follows the aspect, and a height
// past the largest side brings the width down with it.
RenderFrameSize RenderWidthEntered(const ImageOutputSpec& spec, std::int32_t width);
// A typed height: 1 to the largest side, a multiple of 4 for a panorama.
std::int32_t RenderHeightEntered(const ImageOutputSpec& spec, std::int32_t height);

// What a resolution preset makes of the output: `base` is the preset's
// size, or for the screen's preset (8) the screen's width with a height by
// the film format (the screen's height for format 1).  A panorama movie
// (layout mode 1, format 2 or 3) takes four times the width in a multiple of
// 96 and a height by the film format in a multiple of 4, pixel aspect 1 and
// its film format; otherwise the screen's preset takes the base size with
// pixel aspect 1 and any other preset its size, its aspect and film format 1.
void RenderApplyPreset(ImageOutputSpec& spec, std::int32_t preset, RenderFrameSize base, double presetAspect);

// round((end - start) x frames per second + 1), kept in 1..2147483647.
std::int32_t RenderFrameCount(double start, double end, double framesPerSecond);

// The output format of the popup's entry, and the entry of a format.
std::int16_t RenderFormatOfEntry(std::int32_t entry);
std::int32_t RenderEntryOfFormat(std::int16_t format);

// Empty, or a valid file name: 1 to 255 bytes, not "aux", "con" or "prn",
// and none of \ / : * ? " < > |.
bool JobNameTextFilter(const std::string& text);
