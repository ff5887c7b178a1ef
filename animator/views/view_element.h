#pragma once
// The element the camera window looks through, and the functions that apply
// one operation to every 3-D view window.
#include <cstdint>

#include "framework/draw/fw_color.h"

struct Element;
class TWWindowView;
namespace Atlas {
struct Matrix4;
}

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
// The view element a project names (its kind and 1-based number among the
// elements of that kind), kept until RestoreViewElement takes it.
void RememberViewElement(std::int32_t kind, std::int32_t index);
// The remembered element, else the first camera; the pair is forgotten.
void RestoreViewElement();
// The window records of the project's window list: the camera window's
// carries the view element ('vwef'); a project read remembers it and
// restores it once its elements are in place.  A merge leaves the windows
// and the view element alone.
void ViewElement_RegisterProjectChunks();
// The remembered view element is restored when the read finishes.
void ViewElement_RestoreAfterRead();
// The photon light being looked through, whose icon the camera window still
// draws: kind 4, the view element, an infinite light with photons on.
bool IsViewElementPhotonLight(std::int32_t kind, const Element* element);
// Camera channels 2060 and 2070 of the view element at time 0; 0 when it
// is not a camera or lacks the channel.
// The view matrix of the view element when it can be looked through, else
// of the first camera; the identity without either.
void GetViewElementMatrix(Atlas::Matrix4* out);
double GetViewElementChannel2060();
double GetViewElementChannel2070();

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
