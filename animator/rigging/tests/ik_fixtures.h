#pragma once
// Chains built by hand in the IK frame: a root at the origin and bones
// along +y, every joint free, no goal flags.
#include <cmath>
#include <initializer_list>
#include <memory>

#include "animator/rigging/ik_chain.h"

namespace ik_test {

inline std::unique_ptr<IKChain> MakeChain(std::initializer_list<double> bones) {
  auto chain = std::make_unique<IKChain>();
  auto root = std::make_unique<IKJoint>();
  root->goalFlags = 0;
  IKChainAppendJoint(*chain, std::move(root));
  for (double bone : bones) {
    auto joint = std::make_unique<IKJoint>();
    joint->goalFlags = 0;
    joint->position[1] = bone;
    IKChainAppendJoint(*chain, std::move(joint));
  }
  IKChainForwardKinematics(*chain, -1);
  chain->length = IKChainLength(*chain);
  chain->reach = float(chain->length);
  return chain;
}

inline double Distance(const double a[3], const double b[3]) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

inline bool AllFinite(const IKChain& chain) {
  for (const auto& joint : chain.joints)
    for (int k = 0; k < 3; ++k)
      if (!std::isfinite(joint->angles[k]) || !std::isfinite(joint->worldPosition[k])) return false;
  return true;
}

}  // namespace ik_test
