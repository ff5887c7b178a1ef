#pragma once
// The graph the scene's constraint collector orders with, made by the
// render hand-off's dependency graph; without it the rigging's own factory
// (RiggingServices::NewDependencyGraph) is asked.
#include <memory>

#include "animator/scene/rigging_services.h"
#include "base/service_slot.h"

class DependencyGraphServices {
 public:
  virtual ~DependencyGraphServices() = default;
  virtual std::unique_ptr<DependencyGraph> NewDependencyGraph(DependencyGraph::IndexGetter getIndex,
                                                              DependencyGraph::IndexSetter setIndex) = 0;
};

using DependencyGraphs = ServiceSlot<DependencyGraphServices>;
