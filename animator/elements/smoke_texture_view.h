#pragma once
// The smoke's texture view: the texture offsets X, Y and scales X, Y that
// the dialog's preview pans and zooms.
struct SmokeElement;

// Scales X and Y back to 5, offsets X and Y to 0.
void SmokeTextureViewReset(SmokeElement* smoke);
// A pixel delta (dh right, dv down): offset X += dh, offset Y -= dv.
void SmokeTextureViewPanBy(SmokeElement* smoke, double dh, double dv);
// Scales times f, offsets divided by f.
void SmokeTextureViewZoomBy(SmokeElement* smoke, double f);
// Scales times f about the pixel displacement (dh, dv) from the preview's
// centre.
void SmokeTextureViewZoomAt(SmokeElement* smoke, double f, double dh, double dv);
// The zoom of a dragged box of width x height pixels in a preview of
// previewWidth x previewHeight: its larger side over the preview's along that
// side, each side at least one pixel (a click gives a small factor, not 0).
double SmokeTextureViewBoxFactor(int width, int height, int previewWidth, int previewHeight);
