#pragma once
// The motion export: the settings' defaults and accessors, the export list,
// the writer driver, and the sampling of an element's rest offset and local
// transform that the format writers share.
#include <cstdint>
#include <vector>

#include "animator/interchange/motion_export_settings.h"

class TokenFile;
namespace Atlas {
class FS_Locator;
}

// The defaults of the format.
void MotionExportSettings_Init(MotionExportSettings& settings, std::int16_t format);
// Accessors answer these defaults for a null record.
std::int16_t MotionExportSettings_Format(const MotionExportSettings* settings);  // 0
std::int16_t MotionExportSettings_GetDecimals(const MotionExportSettings* settings);  // 2
std::int16_t MotionExportSettings_GetRotationOrder(const MotionExportSettings* settings);  // 3
std::int16_t MotionExportSettings_GetCameraRotationOrder(const MotionExportSettings* settings);  // 3
std::int16_t MotionExportSettings_GetSelectionMode(const MotionExportSettings* settings);  // 2
bool MotionExportSettings_TestOption(const MotionExportSettings* settings, std::uint32_t bit);  // false
bool MotionExportSettings_LineFeedOnly(const MotionExportSettings* settings);  // false

// True when the list has an entry: every candidate, the first selected
// one (BVH), or the first camera (Maya ASCII), by format and selection mode.
bool MotionExport_BuildList(MotionExportSettings& settings, const std::vector<Element*>* candidates);
// Writes the list to the file.  The file is replaced only by a finished
// export: a cancel or a failure leaves an existing file as it was and, but
// for a cancel, says why in an alert.  True when the writer finished.
bool MotionExport_WriteFile(MotionExportSettings& settings, const Atlas::FS_Locator& file);

// The element's offset from its parent at rest; (0, 0, 0) without a parent.
void MotionExport_JointOffset(const MotionExportSettings& settings, Element* element, double offset[3]);
// The element's current position and rotation (degrees, in the order the
// format writes for it), relative to its parent with the flag; any out may
// be null.
void MotionExport_LocalTransform(const MotionExportSettings& settings, Element* element, bool relative,
                                 double* position, double* rotation, double* scale, double* roll);
// The rotation order an element is written in.
std::int16_t MotionExport_RotationOrderFor(const MotionExportSettings& settings, Element* element);
// Each value right-aligned in 6 characters with the decimals, then a tab;
// the listing flag writes the file's (BVH) sequence.
void MotionExport_WriteRotation(TokenFile& writer, std::int16_t order, const double rotation[3], const double* roll,
                                std::int16_t decimals, bool listing);
// One value right-aligned in 6 characters with the decimals, then a tab.
void MotionExport_WriteValue(TokenFile& writer, double value, std::int16_t decimals);
void MotionExport_AnimatedGroups(Element* element, bool* position, bool* rotation, bool* scale);
// The element's name with its spaces replaced for the formats that end a
// name at a space.
void MotionExport_WrittenName(Element* element, FWString& out);
// Every element of the scene at the frame.
void MotionExport_EvaluateAt(std::int32_t frame);
// The busy cursor and the cancel key (throws User_KeyCancelX).
void MotionExport_Step();
