/*
 * Answers questions about output settings from their flags and fields, and rebuilds the settings
 * at their defaults. The glow question also depends on the project's layer list, so its answer can
 * change while the settings stay the same.
 */
#include "animator/handoff/output_queries.h"

#include "animator/media/image_output_spec.h"
#include "animator/handoff/temporary_names.h"
#include "animator/shell/glow_layers.h"
#include "animator/shell/render_preferences.h"
#include "framework/platform_utilities.h"

bool MultiPassBlurOn(const ImageOutputSpec& spec) {
  // A count of 1 is treated as no blur even when the flag is set.
  return (spec.outputFlags2 & (1u << 2)) && spec.blurSubFrames > 1;
}

bool IsPanoLayoutMovieOrPict(const ImageOutputSpec& spec) {
  return spec.layoutMode == 1 && (spec.formatCode == kOutputMovie || spec.formatCode == kOutputPict);
}

bool GlowRenderOn(const ImageOutputSpec* spec) {
  // The flag is tested before the list is walked. One enabled layer is enough, and an empty list
  // gives false.
  if (!spec || !(spec->outputFlags & (1u << kOutputGlow))) return false;
  for (auto* layer = GlowLayers_Head(); layer; layer = static_cast<GlowLayer*>(Atlas::ObjectNodeNext(layer)))
    if (layer->flags & kGlowLayerEnabled) return true;
  return false;
}

bool MapQualityAbove3(const ImageOutputSpec& spec) { return spec.mapQuality >= 4; }

void OutputRegionRect(const ImageOutputSpec& spec, const FWRect& rect, FWRect* out) {
  if (spec.outputFlags & (1u << kOutputRegion)) RegionToPixels(spec, rect, out);
  else *out = rect;
}

void ResetImageOutputSpec(ImageOutputSpec* spec) {
  *spec = ImageOutputSpec{};
  // The record is cleared first, so without a screen or a preference source the size or view
  // factor simply keeps its record default.
  if (const FWScreen* screen = FirstScreenWithMenuBar(FWGetMainScreen())) {
    spec->width = screen->rect.Width();
    spec->height = screen->rect.Height();
  }
  if (RenderPreferenceServices* prefs = RenderPreferenceSource::Get())
    spec->viewFactor = prefs->GetRenderPreferences().viewFactor;
  spec->secondName.SetFromStringList(kHandOffNames, kNameSecondName);
}
