#pragma once
// What the views, the layout window and the tools palette do to lights:
// the light entries of the pick and rectangle tables, the colour and flare
// commands, the new-light tool, lights made by name, and the link tool that
// links lights and lighting stages to a master light.
#include <cstdint>
#include <functional>
#include <vector>

#include "base/fw_rect.h"

struct DrawContext;
struct Element;
struct ViewRecord;
class FWString;
class KindPickRoutines;
class TWWindowView;

// Part code of the light under the window point, 0 for none.
std::int16_t Light_HitTestAt(ViewRecord* view, DrawContext* context, double x, double y, Element* light);
// The last light in list order under the point.  The light the camera view
// looks through takes part only as an infinite light with photons on.
std::int16_t Light_PickAt(ViewRecord* view, DrawContext* context, double x, double y, std::int32_t kind,
                          Element** outLight);
// Mode 0: position or target inside; 1: both inside; other modes: never.
// Hidden, locked, camera and ambient lights are never inside.
bool Light_InRect(ViewRecord* view, const FWRect& rect, std::int16_t mode, Element* light);
KindPickRoutines& Light_PickRoutines();

// What a colour edit came to: no picker ran (no picker, no light or no
// colour channel), the picker was cancelled, or the colour was stored.
enum class ColourEdit { kNone, kCancelled, kStored };
// The colour picker on the colour of the light that lends the light its
// colour, with undo.
ColourEdit Light_EditColor(Element* light);
// The picker on the light's own colour channel 2050, with undo: what the
// colour edits of lights and stages come to once they know the light.
ColourEdit Light_EditColourChannelOf(Element* light);
// The settings dialog of the flare the light takes; true when it was shown
// (false for a light that takes none, or without the flare editor).
bool Light_EditFlareSettings(Element* light);
// The light lends a flare plug-in to itself (its own, or its master's).
bool Light_TakesFlare(Element* light);

// The new-light tool: a light at the view point (null without a view).
Element* Light_CreateAtViewPoint(TWWindowView* view, const FWPoint& point);
// A light of the name at the origin, for other subsystems; its creation
// joins an open undo step.
Element* Light_CreateNamed(const FWString& name);
// Makes an element of the kind (by name when given) and hands it to `place`,
// which puts it into the scene; a failure frees it (Light_FinishCreation
// has taken back what it added), shows the creation alert and answers null.
// `failureItem` is the alert's item of the alert list.
Element* Light_CreateGuarded(std::int32_t kind, const FWString* name, const std::function<void(Element*)>& place,
                             std::int16_t failureItem = 27);
// Puts a made light (or lighting stage) into the scene at the point with undo and notices; a
// failure takes it back out and passes on.
void Light_FinishCreation(Element* light, const double point[3]);
// The same for any element a tool made; `lights` posts that the lights
// changed.
void Element_FinishToolCreation(Element* element, const double point[3], bool lights);

// The lights and lighting stages the link tool links (not owned).
std::vector<Element*>& LinkToolList();
void LinkTool_CollectSelection();
void LinkTool_Clear();
// Links the elements to the clicked light in one undo step; false, with
// nothing changed, when it is not a light, no listed element is still in
// the scene, or the links would make the evaluation order loop.
bool LinkTool_LinkToMaster(Element* clicked, const std::vector<Element*>& elements);
void Light_UnlinkSelection();
