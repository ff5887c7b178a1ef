#pragma once
// The range page's falloff preview (item 173): the background picture, the
// dropoff curve and the handle that sets the first dropoff parameter.
#include <memory>

#include "base/fw_rect.h"

class ImageBuffer;
struct LightElement;

// The curve area of a preview whose frame is given, and the handle's 5 x 5
// square for the first dropoff parameter t (below 1 counts as 1).
FWRect LightPreviewCurveArea(const FWRect& frame);
FWRect LightPreviewHandle(const FWRect& area, double t);
// The preview of the light for the shown second (k) and first (t) dropoff
// parameters, in an image of the frame's size; the background may be null.
std::unique_ptr<ImageBuffer> LightRenderFalloffPreview(const LightElement* light, const FWRect& frame, double k,
                                                       double t, const ImageBuffer* background);
// Hooks the preview's user control to the dialog: its drawing and the
// handle's drag.
class DFWDialogLight;
void LightDialogInstallPreview(DFWDialogLight* dialog);
void LightDialogRedrawPreview(DFWDialogLight* dialog);
