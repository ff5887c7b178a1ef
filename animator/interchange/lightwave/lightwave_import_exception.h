#pragma once
// A LightWave scene that cannot be read: the section's message and the line.
#include <cstdint>

#include "base/fw_string.h"

// Messages of string list 25124, by the part of the file being read.
enum LightWaveMessage : std::int32_t {
  kLWNotAScene = 1,
  kLWJointLimits = 2,
  kLWOldBehaviors = 3,
  kLWMotionKeys = 4,
  kLWMotionChannels = 5,
  kLWEnvelope = 6,
  kLWBone = 7,
  kLWObjectSection = 9,
  kLWLightSection = 10,
  kLWCameraSection = 11,
  kLWEffectsSection = 12,
  kLWOutputSection = 13,
  kLWViewSection = 14,
  kLWFrameSection = 15,
  kLWFilesMissing = 16,
  kLWReportTitle = 17,
  kLWReportObjects = 18,
  kLWReportImages = 19,
  kLWReportProjectionImages = 20,
  kLWReportHierarchy = 21,
  kLWReportNotWritten = 22,
};
constexpr std::int16_t kLightWaveMessageList = 25124;

class LightWaveImportException {
 public:
  LightWaveImportException(std::int32_t code, std::int32_t line) : code(code), line(line) {}
  virtual ~LightWaveImportException() = default;
  // Entry <code> of the list with "^0" replaced by the line number, or by
  // nothing when there is none.
  void GetMessage(FWString& text) const;

  std::int32_t code;
  std::int32_t line;
};
