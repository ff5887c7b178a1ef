#pragma once
// The IK handle element (kind 21): its record operations, channels and
// channel table, binding to a chain, the attach and follow rules, and the
// solve that builds an IK chain from the scene, runs the handle's solver
// and writes the solved rotations back into the chain's channels.
#include <cstdint>
#include <functional>
#include <span>

#include "animator/rigging/ik_handle_record.h"
#include "animator/scene/element_kind_routines.h"
#include "animator/scene/kind_channel_tables.h"

class FWString;
struct IKChain;
struct IKJoint;

// The program-wide IK settings, reset at start-up.
struct IKSettings {
  double positionWeight = 1.0;
  std::uint32_t optionWord = 1u << 2;
  double stiffnessWeight = 0.1;
  double orientationWeight = 1.0;
  double dampingWeight = 0.1;
  std::int32_t defaultSolverKind = 0;
};
IKSettings& IKHandleSettings();
void IKHandleSettingsInit();
// Seconds each solve may take.
double& IKSolveTimeLimit();
// The clock solver deadlines are set on (FWTickCount unless a test gives
// another); null restores it.
void IKHandleSetTickSource(std::function<std::uint32_t()> source);

IKHandleElement* IKHandle_Record(Element* element);

Element* IKHandleElementNew(const FWString* name);
void IKHandleElementCopy(const Element* source, Element* destination);
void IKHandleElementFree(Element* handle);
void IKHandleDeclareChannels(Element* handle);
ElementKindRoutines& IKHandle_KindRoutines();

std::int32_t IKHandleChannelNameId(std::int32_t id);
std::int32_t IKHandleChannelNameIdB(std::int32_t id);
std::int32_t IKHandleChannelAt(std::int32_t row);
std::int32_t IKHandleChannelCountEnabled(std::span<const std::uint8_t> mask);
std::int32_t IKHandleChannelFirstEnabled(std::span<const std::uint8_t> mask);
bool IKHandleChannelIsEnabled(std::span<const std::uint8_t> mask, std::int32_t id);
void IKHandleChannelSetEnabled(std::span<std::uint8_t> mask, std::int32_t id, bool on);
const KindChannelTable& IKHandle_ChannelTable();

Element* IKHandleGetChainRoot(Element* handle);
Element* IKHandleGetEndEffector(Element* handle);
// Bind an end: the old end loses the handle's attachment, the new one gets
// it (1 on the chain root, 2 on the end effector); the chain is dropped.
void IKHandleSetEndEffector(Element* handle, Element* element);
void IKHandleSetChainRoot(Element* handle, Element* element);
void IKHandleSetEndEffectorById(Element* handle, std::int32_t id, Element* element);
void IKHandleSetChainRootById(Element* handle, std::int32_t id, Element* element);
void IKHandleSetSolver(Element* handle, std::int32_t kind);
std::int32_t IKHandleGetSolverKind(Element* handle);
bool IKHandleGetOptionA(Element* handle);
void IKHandleSetOptionA(Element* handle, bool on);
bool IKHandleGetOptionB(Element* handle);
void IKHandleSetOptionB(Element* handle, bool on);
std::uint8_t IKHandleFollowOption(Element* handle);
void IKHandleSetFollowOption(Element* handle, std::uint8_t on);
void IKHandleClearSolvedFlag(Element* handle);
std::int32_t IKHandleChainLength(Element* handle);
Element* IKHandleChainJointAt(Element* handle, std::int32_t i);

bool IKHandleIsActive(Element* handle);
bool IKHandleToggleFollow(Element* handle);
void IKHandleGoalPosition(Element* handle, double position[3], double rotation[3], double scale[3]);
int IKHandleSnapToTarget(Element* handle, const double position[3], const double rotation[3], const double* scale);
void IKHandleUpdate(Element* handle);
void IKHandleFollowTarget(Element* handle);
void IKHandleReleaseTarget(Element* handle);
void IKHandleWriteTargetPosition(Element* handle);
void IKHandleKeyTargetPosition(Element* handle);

bool IKHandleSolve(Element* handle);
void IKHandleBuildChain(Element* handle);
void IKHandleSetupGoal(Element* handle);
void IKHandleRunSolver(Element* handle);
void IKHandleWritePose(Element* handle);
void IKHandleDropChain(Element* handle);
// Drops the solved chain of every handle that holds the element as a joint.
void IKHandleDropChainsWith(const Element* element);
// An element being freed: a handle it ends names no end there from now on,
// and the chains through it go.
void IKHandlesElementDeleted(const Element* element);
void IKHandleCapturePose(Element* handle);
void IKHandleSizeSavedPose(Element* handle);
Element* IKHandleFindForElement(Element* element);

// Pole vectors between the chain's base frame and the world, in place;
// only while pole-relative is set and the handle has a chain.
void IKHandlePoleToWorld(Element* handle, double v[3]);
void IKHandlePoleToChain(Element* handle, double v[3]);

// Building a chain from the scene.
IKChain* IKChainBuildFromHandle(Element* handle);
void IKChainSetBase(IKChain& chain, Element* root);
void IKJointFromElement(IKJoint& joint, Element* element);
void IKJointRefresh(IKJoint& joint);

// The views' primitive each new handle gets, made by the layer that draws
// (null: handles get none and are neither drawn nor picked).
class ElementPrimitive;
using IKHandlePrimitiveMaker = ElementPrimitive* (*)(Element* handle);
void IKHandleSetPrimitiveMaker(IKHandlePrimitiveMaker maker);

// Puts the kind into the scene's tables.
void IKHandles_Install();
void IKHandles_Uninstall();
