#pragma once
// Making a model plug-in group: a new group with an instance of a model
// plug-in of the gallery, its channels declared under folder 3010, its
// settings asked for, and its geometry due.
#include <cstdint>

#include "animator/groups/model_plugin_channels.h"

struct Element;
struct PlugInInstance;
class PlugInGallery;

// A new group (not yet in the scene) with an instance of gallery item n of
// the program's model gallery, or of the gallery given; null when no
// instance could be made or the plug-in refused, with nothing left behind.
Element* CreateModelPlugInGroup(std::int32_t galleryIndex);
Element* CreateModelPlugInGroupFrom(PlugInGallery& gallery, std::int32_t galleryIndex);
// The steps after the instance exists: 'INIT', 'ICHN' into folder 3010,
// 'INTF', 'UCHN'; on success the instance is the group's, its 'SETM' due
// and the group named after the plug-in's file.  On failure the group is
// deleted and the instance unlinked and freed, with 'FINI' exactly once
// when 'INIT' had succeeded; false.
bool StartModelPlugInGroup(Element* group, PlugInInstance* instance);
