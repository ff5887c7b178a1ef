#pragma once
// The record of an IK handle element (kind 21).
#include <cstdint>
#include <memory>

#include "animator/scene/element.h"

// An IK handle: attachment 2 of its leaf (the end effector), attachment 1
// of its root (the chain root).  The chain and solver are the rigging's,
// built on demand and owned by the handle.
constexpr std::int32_t kAttachChainRoot = 1;
constexpr std::int32_t kAttachEndEffector = 2;

struct IKChain;
class IKEngine;
struct IKHandleElement : Element {
  std::int32_t value = 0;
  Element* leaf = nullptr;
  Element* root = nullptr;
  std::int32_t leafId = 0;
  std::int32_t rootId = 0;
  IKEngine* solver = nullptr;
  std::int32_t solverKind = 0;      // 0 pseudo-inverse, 1 conjugate gradient, 2 two-bone
  std::uint8_t polePending = 1;     // the pole channels wait for the chain's shape
  std::uint8_t poleRelative = 0;    // the pole is kept in the chain's base frame
  std::uint8_t optionA = 1;         // position goal
  std::uint8_t optionB = 0;         // orientation goal
  std::uint8_t needsSolve = 1;
  IKChain* chain = nullptr;
  std::uint8_t restorePose = 0;     // the next chain build loads the saved pose
  std::int32_t savedPoseCount = 0;
  std::unique_ptr<double[][3]> savedPose;  // one entry per joint but the end effector
  std::uint8_t following = 1;
  std::uint8_t solved = 1;
  std::uint8_t scaleOption = 0;
  std::uint32_t optionWord = 0;     // bit 0 twist disc shown, bit 1 pole vector shown
  std::uint8_t solveEnabled = 1;
  // A pose written during a view drag whose deformation waits for the
  // drag's end (not kept by files or copies).
  std::uint8_t deformationHeld = 0;
};
