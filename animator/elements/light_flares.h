#pragma once
// A light's flare plug-in: the instance the light owns, chosen from the
// flare gallery (index from 1; 0 or less means none), and the plug-in's
// channels under the light's folder 3010, all of group 10.
#include <cstdint>

#include "plugins/abi/plugin_records.h"

struct Element;
struct PlugInInstance;

HostCallbackProc GetFlareHostCallback();
// Binds an instance read from a project to the light.
void AttachFlareInstance(PlugInInstance* instance, Element* light);
// Folder 3010 holds at least one channel.
bool LightHasFlareChannels(const Element* light);
// The plug-in of a gallery entry, with its settings dialog; false when
// cancelled or failed, the light then keeping its previous flare, channels
// and flare flags.
bool SelectLightFlare(Element* light, std::int32_t galleryIndex);
// The same without a settings dialog, and nothing kept on failure.
bool CreateLightFlare(Element* light, std::int32_t galleryIndex);
// The instance of a project read again: false when it fails, the light
// then without a flare (the caller frees the instance).
bool RestoreLightFlare(Element* light);
// The settings dialog of the attached plug-in; true when its channels
// changed.
bool EditLightFlare(Element* light);
// The channels declared again when the plug-in asked for it.
void FlareRedeclareChannels(Element* light);
