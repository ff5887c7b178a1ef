#pragma once
// The frame's BSP tree: a memory-bounded kd-tree over every facet of three
// or four vertices, in camera space, built on the frame's threads.
#include <cstdint>

// Builds the tree into the ray tracer's frame state (scene box, diameter,
// root); reports 'RBSP' errors.
void BuildBSPTree();

// The byte budget of the build: free budget memory and the buffer cache's
// unused reserve, less the shading pass's reserve, rounded up to 8; 0 when
// negative.
std::uint64_t BSPBuildBudget();

// Test hook: a budget to use in place of BSPBuildBudget (negative: none).
void SetBSPBudgetOverride(std::int64_t bytes);
