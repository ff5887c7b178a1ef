#pragma once
// The options of a motion export, one dialog per written format.  Frames
// are shown with the project's frame number offset; each answers true on OK
// with the settings updated and leaves them alone otherwise.
#include <cstdint>

struct MotionExportSettings;

// The dialog of the settings' format; false without a dialog for a format
// that has none.
bool AskForMotionExportOptions(MotionExportSettings& settings);
bool AskForBVAExport(MotionExportSettings& settings);
bool AskForBVHExport(MotionExportSettings& settings);
bool AskForTWAExport(MotionExportSettings& settings);
bool AskForMayaExport(MotionExportSettings& settings);

inline constexpr std::int32_t kBVAExportLayout = 601, kBVHExportLayout = 602, kTWAExportLayout = 603,
                              kMayaExportLayout = 604;
// Items of the BVA, BVH and TWA dialogs.
inline constexpr std::int32_t kExportChoice = 4, kExportFirst = 7, kExportLast = 8, kExportLineFeed = 12,
                              kExportDecimals = 15, kExportOwnOrder = 17, kExportOrder = 18,
                              kExportCameraRotation = 19, kExportFOVBox = 21, kExportScaleBox = 22;
// Items of the Maya ASCII dialog.
inline constexpr std::int32_t kMayaChoice = 6, kMayaFirst = 10, kMayaLast = 11, kMayaStart = 12,
                              kMayaLineFeed = 14, kMayaDecimals = 16, kMayaVersion = 18, kMayaScale = 20;
inline constexpr std::int32_t kMaxExportDecimals = 16;
