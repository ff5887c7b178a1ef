#pragma once
// The element the camera window looks through, and the functions that apply
// one operation to every 3-D view window.
#include <cstdint>

#include "framework/draw/fw_color.h"

struct Element;
class TWWindowView;

Element* GetViewElement();
// An element that cannot be looked through gives way to the first camera
// (null without one); a change posts the camera window's notices.
void SetViewElement(Element* element);
// A camera, an infinite or spot light, or a radial light with a shadow map.
bool IsUsableViewElement(const Element* element);
// False only for a light that is the view element.
bool IsNotViewElement(std::int32_t kind, const Element* element);
// Forgets the view element without notices (a scene torn down).
void ViewElement_Reset();

// The world's background colour (channel 2410 at time 0) when its
// background switch is on, else opaque black; no channel is 0.
FWColor GetWorldBackgroundColor();

bool AnyViewShowsRulers();
void SetRulersInAllViews(bool on);
void SetShadingModeInAllViews(std::int32_t mode);
void SetEngineKindInAllViews(std::int32_t kind);
void SetViewOptionInAllViews(int bit, bool on);
void ResetAllViewsFromPreferences();
void InvalidateAllViews();
void InvalidateAllViewsB();
void UpdateRulersInAllViews();
// The front window when it is a view window, else the first one, else null.
TWWindowView* FindAnyTWWindowView();
