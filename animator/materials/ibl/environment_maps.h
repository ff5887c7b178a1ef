#pragma once
// What the environment dialog lists: the camera whose background and
// foreground maps it shows, and the environment maps of that camera and the
// world sorted into the six image kinds.
#include <array>
#include <vector>

#include "animator/materials/ibl/ibl_file.h"

struct Element;
struct MapRecord;

// One list of maps per image kind, each in its owner's map-list order.
using EnvironmentCategories = std::array<std::vector<MapRecord*>, kIBLImageKindCount>;

// Appends each map of the element's texture-map list that is of an image
// kind to that kind's list; null adds nothing.
void CollectEnvironmentMaps(const Element* element, EnvironmentCategories& categories);
// Empties the lists, then collects the world's maps and the camera's.
void RecollectEnvironmentMaps(const Element* world, const Element* camera, EnvironmentCategories& categories);

// The two switches of a map row: on (bit 0 of `options` clear) and linked
// (bit 15 of `mapFlags`, the rotation shared by the environment maps).
enum class EnvironmentSwitch { kOn, kLinked };
bool EnvironmentSwitchState(const MapRecord& map, EnvironmentSwitch which);
// A context click on a row's switch turns every listed map whose switch is
// in the clicked map's state: those maps, in category order.
std::vector<MapRecord*> EnvironmentMapsLike(const EnvironmentCategories& categories, const MapRecord& clicked,
                                           EnvironmentSwitch which);

// The camera the dialog shows. Without a world: none, and no cameras.
// Otherwise `cameras` becomes every camera of the scene in scene order and
// the answer is the wanted camera when it is one of them, else the view
// element when it is a camera, else the first camera (null when none).
Element* PickEnvironmentCamera(const Element* world, Element* wanted, Element* viewElement,
                               std::vector<Element*>& cameras);
