/*
 * Maps a pressed key's part code to a drag code by element kind. The held keys are first repacked
 * into the table's modifier code; then the manipulation state is tried, and the modifiers count
 * only where the state decides nothing.
 */
#include "animator/views/motion_path_pick.h"

#include "animator/scene/element_kind.h"

namespace {

constexpr std::int16_t kPositionKey = 3;
constexpr std::int16_t kAimKey = 4;

// Cameras and lights keep the path: one code for each path.
std::int16_t AimedCode(std::int16_t code, std::int16_t position, std::int16_t aim) {
  return code == kPositionKey ? position : aim;
}

// State 14 turns code 3 into 18, which is no longer a path code, so the modifiers are skipped. In
// a state without a case, Alt with F1 (modifier code 3) turns code 4 into 20; adding Shift (11)
// gives the same.
std::int16_t CameraOrLight(std::int16_t code, std::int32_t state, std::uint32_t m) {
  switch (state) {
    case 13: code = AimedCode(code, 17, 20); break;
    case 14: code = AimedCode(code, 18, 21); break;
    case 15: code = AimedCode(code, 19, 22); break;
    default: break;
  }
  if (code != kPositionKey && code != kAimKey) return code;
  switch (m) {
    case 1: return AimedCode(code, 40, 41);
    case 3: case 11: return AimedCode(code, 17, 20);
    case 5: case 13: return AimedCode(code, 18, 21);
    case 7: case 15: return AimedCode(code, 19, 22);
    default: return code;
  }
}

// Unlike cameras and lights, both paths give the same drag here: state 13 yields 24 for code 3 and
// for code 4.
std::int16_t ElementDrag(std::int16_t code, std::int32_t state, std::uint32_t m) {
  switch (state) {
    case 1: return 27;
    case 2: return 32;
    case 13: return 24;
    case 14: return 25;
    case 15: return 26;
    case 16: return 33;
    case 17: return 34;
    case 18: return 35;
    default: break;
  }
  switch (m) {
    case 2: return 27;
    case 3: return 24;
    case 6: return 25;
    case 7: return 26;
    default: return code;
  }
}

}  // namespace

// Shift alone, held value 2, becomes 8; F1 alone, held value 8, becomes 2.
std::uint32_t MotionPathPick_ModifierCode(std::uint32_t held) {
  return (held & 1u) | ((held >> 3) & 1u) << 1 | ((held >> 2) & 1u) << 2 | ((held >> 1) & 1u) << 3;
}

std::int16_t MotionPathPick_PartCode(std::int32_t kind, bool boneEffector, std::int16_t code, std::int32_t state,
                                     std::uint32_t heldKeys) {
  if (code != kPositionKey && code != kAimKey) return code;
  const std::uint32_t m = MotionPathPick_ModifierCode(heldKeys);
  switch (kind) {
    case kKindCamera: case kKindLight:
      return CameraOrLight(code, state, m);
    case kKindGroup: case kKindSmoke: case kKindForce:
      return ElementDrag(code, state, m);
    case kKindEffector: case kKindIKHandle: case kKindLightingStage: {
      const std::int16_t mapped = ElementDrag(code, state, m);
      // 32 comes only from state 2, so 50 needs that state, Control alone and a bone effector.
      return mapped == 32 && m == 4 && kind == kKindEffector && boneEffector ? 50 : mapped;
    }
    default:
      return code;
  }
}
