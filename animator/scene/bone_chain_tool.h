#pragma once
// The bone-chain tool: every click in a view adds an effector joint at the
// click point. The joint placed before it becomes a bone reaching from its
// own point to the new one, with the new joint as its child at the bone's
// end, so a run of clicks draws a chain of bones.
#include <array>
#include <cstdint>
#include <vector>

class TWWindowView;
struct Element;
struct FWPoint;

// String lists and items the tool reads.
constexpr std::int16_t kBoneToolNewJointItem = 10;     // 30009: the new joint, followed by "End"
constexpr std::int16_t kBoneToolPlacedJointItem = 13;  // 30009: a placed joint, followed by its count
constexpr std::int16_t kBoneToolAlertList = 25102;
constexpr std::int16_t kBoneToolAlertItem = 93;

using BonePoint = std::array<double, 3>;

// The chain being built; one for the program run.
struct BoneChainState {
  // The chain's tip, by element id (0: none), so that a tip deleted with the
  // whole scene is found missing instead of followed.
  std::int32_t lastBoneId = 0;
  std::int32_t count = 0;  // joints placed since the last reset
  BonePoint lastPoint{};   // world point of the last joint
  // The last point as it was before each joint: stepping back pops it.
  std::vector<BonePoint> pointStack;
};

const BoneChainState& BoneChain_State();
// The tip while it is still an effector in the scene, else null.
Element* BoneChain_LastBone();

// Forgets the chain: the next click starts a new one at the origin's depth.
// The tool mode changes call it.
void BoneChainReset();
// The removal of an element from the scene calls it before the element is
// freed: when the element is the tip, its parent becomes the tip again with
// a zero bone length and the previous point is restored, so the next click
// continues from there.
void BoneChainStepBack(Element* removed);

// A click of the tool in a view (null: nothing). Answers the new joint, or
// null when nothing was made; on a failure the alert is shown and the scene
// and the chain are left as they were.
Element* Element_CreateEffectorInView(TWWindowView* view, const FWPoint& click);

// The joint-chain tool takes the same clicks; the cross of the click before
// becomes a joint whose vector reaches the new cross, which hangs from it.
// Its elements are numbered from 1 in each chain.
struct JointChainState {
  std::int32_t lastJointId = 0;  // by element id, as the bone chain's tip
  std::int32_t count = 0;
  BonePoint lastClick{};
  BonePoint previousClick{};
};

const JointChainState& JointChain_State();
void JointChainReset();
// As BoneChainStepBack: the parent becomes the last joint again, with a
// zero vector, and the next click continues from the click before.
void JointChainStepBack(Element* removed);
Element* JointChainClick(TWWindowView* view, const FWPoint& click);
