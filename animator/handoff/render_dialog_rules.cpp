/*
 * Works out output sizes, frame counts, popup entries and job name checks as functions that keep
 * no state between calls. The width, height and preset rules share Side for the limits, and the
 * width and preset rules take height over width from RenderFilmAspect. RenderApplyPreset writes
 * its result into the given spec; the other functions return theirs and leave their input alone.
 */
#include "animator/handoff/render_dialog_rules.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "animator/handoff/film_formats.h"
#include "animator/media/image_output_spec.h"
#include "animator/shell/presets/resolution_presets.h"
#include "base/math/scalar.h"

namespace {

// The clamp works on doubles, so a huge value is cut to 32766 before the conversion, which could
// not represent it; a fraction is dropped.
std::int32_t Side(double v) { return std::int32_t(std::clamp(v, 1.0, double(kRenderLargestSide))); }

bool Panorama(const ImageOutputSpec& spec) { return spec.layoutMode == 1; }

// Entries 0 to 9 of the popup; later entries stand for the format one below.
constexpr std::int16_t kFormatOfEntry[] = {kOutputImage,  kOutputMovie,  kOutputPict,     kOutputEffect1,
                                           kOutputEffect2, kOutputDepth, kOutputDepth2, kOutputSixViews,
                                           kOutputPng,     kOutputTarga};
constexpr std::int32_t kListedEntries = std::int32_t(std::size(kFormatOfEntry));

}  // namespace

double RenderFilmAspect(const ImageOutputSpec& spec) {
  if (spec.filmFormat == 0) return spec.filmWidth > 0 ? spec.filmHeight / spec.filmWidth : 1.0;
  if (spec.filmFormat == 1) return 0.75;
  return GetCineAspect(spec.filmFormat);
}

RenderFrameSize RenderWidthEntered(const ImageOutputSpec& spec, std::int32_t w) {
  if (Panorama(spec)) return {Atlas::RoundToMultiple(Side(w), 96), spec.height};
  const double a = RenderFilmAspect(spec);
  if (a > 1) {
    // Here the height reaches the limit first. With aspect 2 and width 20000, the height 40000 is
    // cut to 32766 and the width becomes 16383.
    const double h = std::floor(a * w);
    const std::int32_t kept = Side(h);
    if (kept != h) w = std::max(1, std::int32_t(std::floor(kept / a)));
  } else {
    w = Side(w);
  }
  return {w, std::max<std::int32_t>(1, Side(std::floor(a * w)))};
}

std::int32_t RenderHeightEntered(const ImageOutputSpec& spec, std::int32_t h) {
  h = Side(h);
  if (!Panorama(spec)) return h;
  const std::int32_t rounded = Atlas::RoundToMultiple(h, 4);
  // 32766 is no multiple of 4: rounded up it gives 32768, past the limit, and is taken back to
  // 32764.
  return rounded > kRenderLargestSide ? rounded - 4 : rounded;
}

std::int32_t RenderFrameCount(double start, double end, double framesPerSecond) {
  const double n = std::floor((end - start) * framesPerSecond + 1 + 0.5);
  // Written as a negated test so that a NaN count gives 1 too.
  if (!(n >= 1)) return 1;
  return n >= 2147483647.0 ? 2147483647 : std::int32_t(n);
}

std::int16_t RenderFormatOfEntry(std::int32_t entry) {
  if (entry < 0) return kOutputImage;
  if (entry < kListedEntries) return kFormatOfEntry[entry];
  return std::int16_t(std::min(entry - 1, 32767));
}

std::int32_t RenderEntryOfFormat(std::int16_t format) {
  for (std::int32_t i = 0; i < kListedEntries; ++i)
    if (kFormatOfEntry[i] == format) return i;
  return format > kOutputTarga ? format + 1 : 0;
}

bool JobNameTextFilter(const std::string& text) {
  if (text.empty()) return true;
  if (text.size() > 255 || text == "aux" || text == "con" || text == "prn") return false;
  return text.find_first_of("\\/:*?\"<>|") == std::string::npos;
}

void RenderApplyPreset(ImageOutputSpec& spec, std::int32_t preset, RenderFrameSize base, double presetAspect) {
  const bool screen = preset == kScreenPreset;
  const double byFilm = spec.filmFormat == 1 ? double(base.height) : RenderFilmAspect(spec) * base.width;
  if (spec.layoutMode == 1 && (spec.formatCode == kOutputMovie || spec.formatCode == kOutputPict)) {
    // The division drops the remainder, giving 341 x 96 = 32736, the largest multiple within the
    // limit. A base width of 1024 gives 4096 / 96, rounded to 43, so 4128.
    const std::int32_t largest96 = kRenderLargestSide / 96 * 96;
    spec.width = std::clamp(std::int32_t(std::lround(4.0 * base.width / 96)) * 96, 96, largest96);
    spec.height = std::clamp(std::int32_t(std::lround(byFilm / 4)) * 4, 4, kRenderLargestSide / 4 * 4);
    spec.pixelAspect = 1;
  } else if (screen) {
    spec.width = Side(base.width);
    spec.height = Side(std::round(byFilm));
    spec.pixelAspect = 1;
  } else {
    spec.width = Side(base.width);
    spec.height = Side(base.height);
    spec.pixelAspect = float(presetAspect);
    SetFilmFormat(&spec, 1, spec.filmFormatValue);
  }
  spec.resolutionPreset = std::int16_t(preset);
}
