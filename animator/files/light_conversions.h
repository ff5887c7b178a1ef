#pragma once
// Bringing a light read from an older project up to date, after its FORM
// is read: the steps run in one fixed order (LightConvertAfterRead).
#include <cstdint>
#include <memory>
#include <vector>

#include "animator/files/legacy_folder_list.h"

struct ImageOptions;
struct LightElement;

// What reading a light FORM keeps for the conversions.
struct LightReadLeftovers {
  LightReadLeftovers();
  ~LightReadLeftovers();
  std::int16_t version = 0;
  double ssgl = 100, ssfg = 100;             // 'ssgl', 'ssfg'
  std::unique_ptr<ImageOptions> mapp;        // an older light's projected image
  std::vector<LegacyChannelFolder> folders;  // 'fllt'
};

// 1 the switches older files lacked; 2 no alpha on colour 4030 up to
// version 270; 3 the roll channel; 4 the folders of 'fllt'; 5 channels 2220
// and 2230 up to version 2800; 6 the projected image of channel 3090 and
// 'mapp'; 7 the transform modes; 8 the photon channels 5230, 5260, 5270
// and 5280 into the photon count 5440; 9 channel 5100 into the shadow
// sampling level.
void LightConvertAfterRead(LightElement* light, const LightReadLeftovers& read);
