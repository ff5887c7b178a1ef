#pragma once
// One constraint of one element: its engine, its targets with their weight
// channels in the element's constraint folder, the channels it drives, and
// the evaluation step the scene's solver calls.
#include <cstdint>
#include <vector>

#include "animator/rigging/constraint_engine.h"
#include "animator/scene/scene_owner_services.h"

// The constraint folder (1960) under the transform folder (1970), named by
// channel text 219.
constexpr std::int32_t kConstraintTransformFolder = 1970;
constexpr std::int16_t kConstraintFolderName = 219;
constexpr std::int16_t kConstraintChannelGroup = 99;
constexpr std::int32_t kFirstConstraintChannel = 100000;

// Codes of ConstraintNodeCheckTarget and ConstraintNodeTryTarget.
enum ConstraintTargetCode : std::int32_t {
  kTargetAccepted = 0,
  kTargetIsElement = 1,
  kTargetDuplicate = 2,
  kTargetRefused = 3,
  kTargetCycle = 4,
};

ConstraintNode* ConstraintNodeNewFromFile(ConstraintEngine* engine);
// The engine is made by the kind's inventory: null for an unknown kind.
ConstraintNode* ConstraintNodeNewOfKind(Element* element, std::int32_t typeCode, std::int32_t subCode);
ConstraintNode* ConstraintNodeNewFromRecord(ConstraintEngine* engine, const std::vector<ConstraintTarget>& targets,
                                            std::int32_t folderId);
void ConstraintNodeFree(ConstraintNode* node);
// Frees the node and every node after it; answers null.
Atlas::ObjectNode* ConstraintListFree(Atlas::ObjectNode* first);
void ConstraintNodeCopy(const ConstraintNode& source, ConstraintNode& destination, Element* element);
Atlas::ObjectNode* ConstraintListFromTargets(Atlas::ObjectNode* first, Element* element);

std::int32_t ConstraintCountOf(const ConstraintNode* node);
Element* ConstraintTargetAt(const ConstraintNode* node, std::int32_t i);
std::int32_t ConstraintTargetWeightChannel(const ConstraintNode* node, std::int32_t i);
bool ConstraintFindTarget(const ConstraintNode* node, const Element* element);
void ConstraintVectorAssign(const ConstraintNode* node, std::vector<Element*>* out);
ConstraintNode* ConstraintListFindKind(Atlas::ObjectNode* head, std::int32_t typeCode, std::int32_t subCode);

std::int32_t ConstraintNodeCheckTarget(const ConstraintNode* node, const Element* element);
// The check, then whether the scene's relations could still be ordered with
// the element as a further target.
std::int32_t ConstraintNodeTryTarget(ConstraintNode* node, Element* element);
bool ConstraintNodeAddTarget(ConstraintNode* node, Element* element);
bool ConstraintNodeRemoveTarget(ConstraintNode* node, Element* element, bool recordUndo);
void ConstraintNodeCreateFolder(ConstraintNode* node);
void ConstraintNodeBuildDrivenList(ConstraintNode* node);
std::int32_t ConstraintTargetsResolve(ConstraintNode* node);
void ConstraintCollectTargets(ConstraintNode* node);

// The commands' road for a first target of a kind the element lacks, or a
// further target of the kind it has: the node made and merged, its folder,
// the target and its weight channel, the driven list and the locks, one
// undo step.  Answers a ConstraintTargetCode; nothing changes unless 0.
std::int32_t ConstraintAddTargetOfKind(Element* element, std::int32_t kindIndex, Element* target);
// Removes the target; the node goes with its last target, its channels and,
// when no constraint is left, the constraint folder; the driven channels get
// their earlier locks back.  False when the node lacks the target.
bool ConstraintRemoveTarget(Element* element, ConstraintNode* node, Element* target);

// What the scene's removal of an element asks of the constraints naming it
// as a target (its SceneOwnerServices part): the node's channels go and its
// driven channels get their earlier locks back; the caller unlinks the node.
void ConstraintNodeDeleteChannels(ConstraintNode* node, bool recordUndo);
// An element being freed: every constraint of the scene naming it as a
// target keeps the target in its place as no element (evaluation passes it
// over, the files write it as none).
void ConstraintsElementDeleted(const Element* element);
// The constraint entries of the scene's owner services; the program's
// owners derive from it.
class ConstraintSceneOwners : public SceneOwnerServices {
 public:
  bool Constraint_HasTarget(Atlas::ObjectNode* node, Element* target) override;
  void Constraint_RemoveTarget(Atlas::ObjectNode* node, Element* owner, Element* target, bool recordUndo) override;
  int32_t Constraint_TargetCount(Atlas::ObjectNode* node) override;
  void ConstraintNode_DeleteChannels(Atlas::ObjectNode* node, Element* owner, bool recordUndo) override;
  void ConstraintNode_Free(Atlas::ObjectNode* node) override;
  // A removed element leaves the IK handles that have it as chain root or
  // end effector (the handle drops its chain and the attachment).
  void IKHandle_SetChainEnd(Element* handle, Element* element) override;
  void IKHandle_SetTarget(Element* handle, Element* element) override;
  // A drag lets the handles it moves go of their end effectors for the
  // drag, and has them follow again after it.
  void IKHandle_ReleaseTarget(Element* handle) override;
  void IKHandle_FollowTarget(Element* handle) override;
};

// The scene's RiggingServices answers of the constraints.
class RiggingServices;
RiggingServices& ConstraintRiggingServices();
