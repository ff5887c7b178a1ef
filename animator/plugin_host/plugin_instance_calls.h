#pragma once
// The host's calls of one plug-in instance through its life: begin and end,
// identity, its channels, its settings dialog, and a model plug-in's
// transforms and geometry.  Each is the standard host call; they differ in
// what a plug-in that does not handle the selector means and in which
// answers count as good and which are reported.
#include <cstdint>

#include "base/fw_rect.h"
#include "plugins/abi/plugin_records.h"

struct Element;
struct PlugInInstance;
struct ViewRecord;
class ImageBuffer;

bool PlugInCallInit(PlugInInstance* instance);
bool PlugInCallFinish(PlugInInstance* instance);
// Fills *record (id preset to '????', the rest zero) from the plug-in; a
// plug-in that does not answer 'INFO' leaves it so and counts as good.
bool PlugInCallInfo(PlugInInstance* instance, PlugInInfoRecord* record);
// The settings dialog.  The change queue waits while it is open unless the
// plug-in's 'INFO' flags have bit 30.  Answer 4 (cancelled) is not reported
// and counts as failure.
bool PlugInCallInterface(PlugInInstance* instance);
// 'ICHN', 'LCHN', 'UCHN': answers 0, 2 and 8 count as good.
bool PlugInCallInitChannels(PlugInInstance* instance);
bool PlugInLoadChannels(PlugInInstance* instance);
bool PlugInCallUpdateChannels(PlugInInstance* instance);
// 'SETM' only when the instance's transforms are out of date (state bit 2,
// cleared before the call whatever it answers).  Four matrices (4 x 4, row
// vectors) fill the six slots; a null one is the identity.
bool PlugInCallSetModel(PlugInInstance* instance, std::int32_t frame, double time,
                        const double* const matrices[4] = nullptr);
// 'GENM' for the instance's group: the number of groups the group
// enumeration gives for it and the geometry it is to build.
bool PlugInCallGenerateModel(PlugInInstance* instance);
// 'SETF' for a light drawn in a view whose camera frame is `frame`, at a
// frame number and time.  Not sent, and false, when the light is not
// farther along the view than the view minimum or the view cannot project
// it.  A preview without light attributes sends white and fixed settings.
// A plug-in that does not answer 'SETF' or 'GENF' counts as failed; no
// answer is reported.
bool PlugInCallSetFlare(PlugInInstance* instance, Element* light, const ViewRecord& view, const FWRect& frame,
                        std::int32_t frameNumber, double time, bool withoutLightAttributes = false);
// 'GENF': the flare is painted into `area` of the lens-flare image.  False,
// sending nothing, when the image has no pixels or the area does not lie
// within it.
bool PlugInCallGenerateFlare(PlugInInstance* instance, ImageBuffer& image, const FWRect& area);
// The 'GENM' flags of a group: bit 31 its option 15, 30 its option 13, 29
// its texture-coordinate switch.
std::uint32_t PlugInGenerateFlags(const struct Element* group);
