#pragma once
// The entry of the shapes plug-in and the handlers it dispatches to.
#include <cstdint>

#include "plugins/abi/plugin_records.h"
#include "plugins/shapes/source/shape_params.h"

// The plug-in's answer to selector with the record of size bytes.
std::int32_t ShapeMain(std::uint32_t selector, std::uint32_t size, void* record);
// Makes the header's two blocks a current settings record and a work
// block, resizing them through 'ALOC' when their sizes differ; answers 0
// or the failing callback's code (the blocks then as they were).
std::int32_t ShapeEnsureInstance(PlugInCallHeader& header, bool fromScratch, bool freshWork);
std::int32_t ShapeGenerate(std::uint32_t size, void* record);
// Sizes beyond this are no scene's, and the builders square and multiply
// them (normals, spans, patch derivatives): at 1e200 the vertices they send
// are already infinite.
inline constexpr double kShapeLargestSize = 1e100;
// The kind's sizes and the stick and ball radii it makes within
// kShapeLargestSize either way (NaN is not): 'GENM' takes no others, and the
// dialog refuses them.
bool ShapeSizesBuildable(const ShapeParams& p);
// Whether 'GENM' in the renderer or the animation program builds the record
// (its counts, the scratch table and the sizes above).
bool ShapeBuildable(const ShapeParams& p, bool renderHost);
