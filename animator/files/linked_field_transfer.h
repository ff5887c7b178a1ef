#pragma once
// Fields that name things of the scene: an image file's locator with its
// sequence flag, and a link to an element or plug-in instance.  Built on the
// base-type fields of field_transfer.h, with the same modes.
#include <cstdint>

#include "animator/files/fields/field_transfer.h"

namespace Atlas {
struct ObjectNode;
}
namespace VideoImage {
class Vid_FileLocator;
}

// The locator and a sequence flag; read, an empty locator leaves no source.
void TransferImageLocator(Atlas::Strm_Stream& s, VideoImage::Vid_FileLocator* field, int mode);
// A scene element or plug-in instance as its kind and 1-based position (in
// the global element list; kind 9 in the list of live plug-in instances),
// then a companion value.  A position read back names whatever stands there
// then; skipping clears the pointer.
void TransferElementLink(Atlas::Strm_Stream& s, Atlas::ObjectNode** object, std::int32_t* companion, int mode);
