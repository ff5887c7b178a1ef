#pragma once
// Questions the render driver and the control-file writer ask of output
// settings, and their reset.  (The kind's file type and extension are the
// shell's: animator/shell/output_kinds.h.)
#include <cstdint>

#include "base/fw_rect.h"

struct ImageOutputSpec;

// outputFlags2 bit 2 with more than one sub-frame.
bool MultiPassBlurOn(const ImageOutputSpec& spec);
// A QuickTime VR scene movie (layout mode 1) written as a movie or PICT.
bool IsPanoLayoutMovieOrPict(const ImageOutputSpec& spec);
// outputFlags bit 4 and an enabled glow layer in the project; false for null.
bool GlowRenderOn(const ImageOutputSpec* spec);
bool MapQualityAbove3(const ImageOutputSpec& spec);
// The region of the rectangle when outputFlags bit 23 is set, else the rectangle.
void OutputRegionRect(const ImageOutputSpec& spec, const FWRect& rect, FWRect* out);
// The defaults: the main screen's size, the view factor preference, the
// second name of string list 30000 item 11 (the film values stay those of
// the record until the film formats come).
void ResetImageOutputSpec(ImageOutputSpec* spec);
