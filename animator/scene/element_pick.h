#pragma once
// Which element lies under a click or inside a dragged rectangle of a view,
// which kinds the user lets be picked at all, and the start of the camera
// view's progressive redraw while elements are dragged.
#include <cstdint>

#include "animator/scene/rigging_services.h"
#include "base/fw_rect.h"

struct DrawContext;
struct Element;
struct ViewRecord;
struct ViewRedrawJob;

// Bits of the pick filter word a caller gives each pick.
constexpr uint32_t kPickCameras = 1u << 0;
constexpr uint32_t kPickLights = 1u << 1;  // and lighting stages
constexpr uint32_t kPickGroups = 1u << 2;
constexpr uint32_t kPickEffectors = 1u << 3;
constexpr uint32_t kPickSmokeAndForces = 1u << 4;
constexpr uint32_t kPickIKHandles = 1u << 5;
constexpr uint32_t kPickPathKeys = 1u << 31;

// Part codes of the pick besides the kinds' own.
constexpr int16_t kPartTranslate = 1;
constexpr int16_t kPartTranslateUnaimedLight = 2;
constexpr int16_t kPartTranslateAimed = 3;
constexpr int16_t kPartTranslateAimedV = 40;
constexpr int16_t kPartCameraTrackingPoint = 200;
constexpr int16_t kPartCameraTrackingPointAlt = 201;
constexpr int16_t kPartCameraTrackingPointHelp = 202;

// The camera view (window kind 4).
constexpr int32_t kCameraViewKind = 4;

// Answers whether something was hit, with the element and its part code.
bool Element_PickInView(ViewRecord* view, DrawContext* context, int32_t windowKind, uint32_t filter,
                        const FWPoint& point, bool extend, Element** out, int16_t* code);
bool Element_PickInViewNoCode(ViewRecord* view, DrawContext* context, int32_t windowKind, uint32_t filter,
                              const FWPoint& point, bool extend, Element** out);
// Selects (or with extend toggles) the pickable elements inside the
// rectangle; answers whether any was selected.
bool Element_SelectInRect(ViewRecord* view, DrawContext* context, int32_t windowKind, uint32_t filter,
                          const FWRect& rect, bool extend, uint32_t partMask);

// The pickable-kinds word: 0 lets every kind be picked; otherwise only the
// kinds whose bit is set (bit 0 groups, 1 cameras, 2 lights, 3 IK handles).
bool PickKinds_Allows(int32_t kind);
bool PickKinds_Test(int32_t kind);
void PickKinds_Set(int32_t kind, bool on);
void PickKinds_Reset();

// A progressive redraw of the camera view while the elements of the list are
// dragged; null when the view is not shown or the drag does not move what it
// looks through.
ViewRedrawJob* ViewRedraw_StartForDrag(const DependencyList& list);
// Whether the camera view follows a drag elsewhere: it is shown, and the drag
// moves what it looks through or the camera-view tracking preference is on.
bool CameraView_FollowsDrag(bool movesViewElement);
