#pragma once
// Materials, maps and rotoscope layers on the program clipboard: the byte
// images of material_files.h under their data kinds.
#include <cstdint>

#include "animator/files/material_files.h"
#include "base/fourcc.h"

inline constexpr Atlas::FourCC kMaterialClipType = Atlas::MakeFourCC("TWMA");
inline constexpr Atlas::FourCC kMapsClipType = Atlas::MakeFourCC("TWMP");
inline constexpr Atlas::FourCC kRotoscopeClipType = Atlas::MakeFourCC("TWRS");

// False, the clipboard unchanged, when the image could not be built;
// `mapsLeftOut` counts maps of a role that stores no record.
bool MaterialCopyToClipboard(const MaterialRecord& record, Channel* channels, Atlas::ObjectNode* maps,
                             std::int32_t* mapsLeftOut = nullptr);
bool MapsCopyToClipboard(Atlas::ObjectNode* maps, Channel* channels, std::int32_t* mapsLeftOut = nullptr);
// kFailed also when the clipboard holds no data of the kind.  With
// kSurfaceOnly the caller keeps its own maps.
MaterialReadResult MaterialPasteFromClipboard(MaterialRecord& record, Channel** channels, Atlas::ObjectNode** maps,
                                              const MaterialMapImageResolver& resolve = {});
MaterialReadResult MapsPasteFromClipboard(Atlas::ObjectNode** maps, Channel** channels,
                                          const MaterialMapImageResolver& resolve = {});
bool RotoPasteFromClipboard(RotoscopeLayer** layers, Channel** channels);
