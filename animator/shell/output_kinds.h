#pragma once
// The file type and extension of a render's output kind (the output
// settings' format code: 1, 4, 5, 6 and 1000 the suite's own image format,
// 2 a movie, 3 PICT, 9 PNG, 10 Targa).
#include <cstdint>

#include "base/fw_string.h"

// 'TWDI', 'MooV', 'PICT', 'PNGf' or 'TPIC'; 0 for any other code.
std::uint32_t FileTypeForFormat(std::int32_t formatCode);
// "twz" for the depth kinds 4 and 5, else the extension registered for the
// kind's file type; true when the extension is not empty.
bool OutputExtension(std::int32_t formatCode, FWString& extension);
// Drops a three-letter extension (a point fourth from the end), then appends
// the extension registered for the type, when there is one.
void ReplaceExtension(FWString& name, std::uint32_t fileType);
