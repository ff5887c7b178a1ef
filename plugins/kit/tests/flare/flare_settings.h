#pragma once
// What a host tells the test flare plug-in through the instance data of its
// calls: the disc it paints and the answers it gives.  Without these
// settings (no data, or another first word) it answers 0 and paints its
// whole area with the record's maximum.
#include <cstdint>

#include "base/fourcc.h"

inline constexpr std::uint32_t kFlareTestMagic = Atlas::MakeFourCC("DISC");

struct FlareTestSettings {
  std::uint32_t magic = kFlareTestMagic;
  std::uint32_t colour = 0;        // 0xAARRGGBB, painted into every pixel of the disc
  std::int32_t radius = 0;         // pixels, about the point 'SETF' projects the light to
  std::int32_t initAnswer = 0;
  std::int32_t setupAnswer = 0;
  std::int32_t generateAnswer = 0;
  std::int32_t finishAnswer = 0;
  std::int32_t keptBytes = 0;      // asked for with 'MMAL' in 'GENF' and never given back
  std::int32_t channels = 0;       // REAL channels "Brightness", "Brightness 2" ... declared in 'ICHN'
  std::int32_t interfaceAnswer = 0;  // of 'INTF' (4: the user cancelled)
  std::int32_t reloadChannels = 0;   // non-zero: 'INTF' asks the host to declare the channels again ('RCHN')
  std::int32_t updateAnswer = 0;     // of 'UCHN'
};

// An instance without these settings (one the host has just made) takes
// `channels`, `interfaceAnswer`, `reloadChannels` and `updateAnswer` from
// the variable FLARE_TEST_FRESH, "channels interface reload update" as
// integers (those left out are 0).
inline constexpr const char* kFlareTestFreshVariable = "FLARE_TEST_FRESH";
