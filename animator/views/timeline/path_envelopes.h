#pragma once
// The path window's edit menu (553): envelope files ('AMEV', or LightWave
// envelope texts) loaded into the
// edited channel or the selected rows' channels, replacing their curves or
// pasted over the time selection, and the edited curve, or its part inside
// the time selection, saved as one.
#include <cstdint>

#include "animator/channels/fcurve_view.h"
#include "base/files/fs_locator.h"
#include "base/fourcc.h"
#include "base/fw_rect.h"

class PathChannelList;

constexpr std::uint32_t kEnvelopeFileType = Atlas::MakeFourCC("AMEV");

// The edited curve (or its time selection, from time 0) into the file, which
// a failed write leaves as it was.  False when nothing was written.
bool PathEnvelope_Save(FCurveView& view, bool selectionOnly, const Atlas::FS_Locator& file);
// The file's curve into the targets in one undo step: one selected row the
// edited channel, which must take keys, more the rows' channels.  A file
// that cannot be read whole changes nothing and opens no step.
bool PathEnvelope_Load(FCurveView& view, PathChannelList& rows, bool replace, const Atlas::FS_Locator& file);
// Menu 553 at the global point; true when a load changed the curves.
bool PathWindow_EditPopup(FCurveView& view, PathChannelList& rows, FWPoint at);
