// The scene's rigging slot as the constraints and IK handles answer it.
// Forces and smoke are element kinds this program does not make yet: their
// entries have no element to work on.
#include <memory>

#include "animator/rigging/constraint_nodes.h"
#include "animator/rigging/dependency_graph.h"
#include "animator/rigging/force_element.h"
#include "animator/rigging/ik_handle_element.h"
#include "animator/scene/rigging_services.h"

namespace {

// The kind is tested before the cast, because a static_cast checks nothing at run time. Null and
// nodes of any other kind both come back as null, so the callers below need one test for both
// cases.
ConstraintNode* AsNode(Atlas::ObjectNode* node) {
  return node && Atlas::ObjectNodeKind(node) == kObjectConstraint ? static_cast<ConstraintNode*>(node) : nullptr;
}

// Passes the scene's rigging calls on to the free functions of this directory. It holds no data of
// its own, so one instance can serve every caller.
class Services final : public RiggingServices {
 public:
  std::unique_ptr<DependencyGraph> NewDependencyGraph(DependencyGraph::IndexGetter getIndex,
                                                      DependencyGraph::IndexSetter setIndex) override {
    return std::make_unique<DependencyGraphSolver>(getIndex, setIndex);
  }
  // The leading :: matters here and in the forwarders below. Without it the name would find the
  // member itself, and the call would recurse or fail to compile.
  Atlas::ObjectNode* ConstraintListFree(Atlas::ObjectNode* first) override { return ::ConstraintListFree(first); }
  Atlas::ObjectNode* ConstraintListFromTargets(Atlas::ObjectNode* first, Element* newOwner) override {
    return ::ConstraintListFromTargets(first, newOwner);
  }
  // Null when the node is null or no constraint; a constraint's own engine pointer is passed on as
  // it is.
  ConstraintEngine* GetConstraintEngineOf(Atlas::ObjectNode* node) override {
    ConstraintNode* n = AsNode(node);
    return n ? n->engine : nullptr;
  }
  // A node that is no constraint reaches the free function as null.
  void ConstraintVectorAssign(Atlas::ObjectNode* node, std::vector<Element*>* targets) override {
    ::ConstraintVectorAssign(AsNode(node), targets);
  }
  // One id per target in target order, so position i belongs to target i. The list is empty for
  // anything but a constraint.
  std::vector<int32_t> ConstraintChannelIds(Atlas::ObjectNode* node) override {
    std::vector<int32_t> ids;
    if (ConstraintNode* n = AsNode(node))
      for (const ConstraintTarget& t : n->targets) ids.push_back(t.weightChannel);
    return ids;
  }
  // 0 is the answer for no engine.
  int32_t ConstraintEngine_DependencyType(ConstraintEngine* engine) override {
    return engine ? engine->GetKindId() : 0;
  }
  void ConstraintCollectTargets(Atlas::ObjectNode* node) override { ::ConstraintCollectTargets(AsNode(node)); }

  void ForceRecordApply(Element* force) override { ::ForceRecordApply(force); }
  void IKHandleUpdate(Element* handle) override { ::IKHandleUpdate(handle); }
  bool IKHandleIsActive(Element* handle) override { return ::IKHandleIsActive(handle); }
  void IKHandleToggleFollow(Element* handle) override { ::IKHandleToggleFollow(handle); }
  bool IKHandleSolve(Element* handle) override { return ::IKHandleSolve(handle); }
  void IKHandleClearSolvedFlag(Element* handle) override { ::IKHandleClearSolvedFlag(handle); }
  void IKHandleWriteTargetPosition(Element* handle) override { ::IKHandleWriteTargetPosition(handle); }
  void IKHandleKeyTargetPosition(Element* handle) override { ::IKHandleKeyTargetPosition(handle); }
  Element* IKHandleGetEndEffector(Element* handle) override { return ::IKHandleGetEndEffector(handle); }
  Element* IKHandleGetChainRoot(Element* handle) override { return ::IKHandleGetChainRoot(handle); }
  void IKHandleDropChainsWith(Element* element) override { ::IKHandleDropChainsWith(element); }
};

}  // namespace

// The instance is built on the first call and lives until the program ends, so the reference may
// be kept.
RiggingServices& ConstraintRiggingServices() {
  static Services services;
  return services;
}
