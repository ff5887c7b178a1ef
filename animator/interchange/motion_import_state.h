#pragma once
// What a motion import knows about its file: the format, the frames, the
// options the user chose, the conversion expressions, and the file's
// objects and channels as the format readers list them.
#include <cstdint>
#include <utility>
#include <vector>

#include "base/files/fs_locator.h"
#include "base/fw_string.h"

struct Channel;
struct CurveBlock;
struct Element;

// Format kinds.  Detection never reports 4; 1000 is accepted by the passes
// and read by no reader.
inline constexpr std::int16_t kMotionBVA = 1, kMotionBVH = 2, kMotionTWA = 3, kMotionDisabled = 4,
                              kMotionCameraTrack = 5, kMotionBoujou = 6, kMotionUnread = 1000;

// Option word bits.
inline constexpr std::uint32_t kMotionApplyOrders = 1u << 0, kMotionConvertRotations = 1u << 1,
                               kMotionTakeFileOrders = 1u << 2, kMotionMirrorRoot = 1u << 3,
                               kMotionOrdersDiffer = 1u << 16, kMotionRotationToAim = 1u << 17,
                               kMotionHasZoom = 1u << 18;

// Object flag bits.
inline constexpr std::uint32_t kMotionObjectPosition = 1u << 0, kMotionObjectRotation = 1u << 1,
                               kMotionObjectZoom = 1u << 2, kMotionObjectOrderDiffers = 1u << 16,
                               kMotionObjectAim = 1u << 17, kMotionObjectMatched = 1u << 30,
                               kMotionObjectSkipped = 1u << 31;

struct MotionImportObject {
  FWStr<255> name;
  std::int32_t kind = 0;  // 0 effector, 1 camera
  std::int32_t parent = 0;  // 1-based object index, 0 none
  std::int32_t childCount = 0;
  std::uint32_t flags = 0;
  double jointOffset[3] = {0, 0, 0};
  double position[3] = {0, 0, 0};
  std::int16_t rotationOrder = 0;  // 1 to 12, 0 none
  Element* element = nullptr;  // matched or created
};

struct MotionImportChannel {
  std::int32_t channelId = 0;
  std::int32_t component = 0;  // 0, or 2, 3, 4 for X, Y, Z of a vector channel
  std::int32_t object = 0;  // 1-based object index
  Channel* targetChannel = nullptr;
  CurveBlock* targetCurve = nullptr;
  // (frame, value) samples read and not yet in the curve: stored together
  // when the keys' marks are cleared.
  std::vector<std::pair<std::int32_t, double>> pending;
};

// The nine conversion expressions, in this order.
enum MotionExpression : int {
  kExprPositionX, kExprPositionY, kExprPositionZ,
  kExprRotation1, kExprRotation2, kExprRotation3,
  kExprScaleX, kExprScaleY, kExprScaleZ,
  kMotionExpressionCount
};

// Members hold the reset values.
struct MotionImportState {
  Atlas::FS_Locator file;
  std::int16_t kind = 0;
  std::int32_t frameCount = 0;
  std::int32_t firstFrame = 1;
  std::int32_t frameStep = 1;  // a reader may repeat each key over this many frames
  std::int32_t keyTimeBase = 0;
  double frameTime = 0;  // the file's time per frame
  std::uint32_t options = 0;
  FWStr<255> expressions[kMotionExpressionCount];
  std::int32_t boneMode = 0;  // single-child joints: 0 subtype 3, 1 subtype 4
  std::vector<MotionImportObject> objects;  // addressed from 1
  std::vector<MotionImportChannel> channels;  // addressed from 1
};
