#pragma once
// The sound element's kind record (kind 8): its file, timing, markers and
// cues.  An element of the kind is made by its kind routines as this
// record, whose first part is the element.
#include <cstdint>
#include <memory>
#include <vector>

#include "animator/scene/element.h"
#include "animator/scene/sound_element_services.h"
#include "base/files/fs_locator.h"
#include "base/fw_string.h"
#include "base/service_slot.h"

struct SoundMarker {
  std::int32_t value = 0;
  double times[2] = {};
  FWStr<255> name;
};

struct SoundElement : Element {
  std::int32_t sflg = 0;
  double startTime = 0;  // 'time'
  std::int16_t volm = 0;
  std::int16_t rate = 0;
  Atlas::FS_Locator file;
  std::int16_t trak = 0;
  std::int16_t chan = 0;
  SoundMarker marker;              // undo field 22
  std::vector<SoundMarker> cues;  // undo field 23
  std::unique_ptr<TW_Sound> sound;                        // the open file; null while none is
};
