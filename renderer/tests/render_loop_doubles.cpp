/*
 * Counts calls to ConvertMonoPixels in gLoop and touches no pixels.
 */
#include "render_loop_doubles.h"

#include "renderer/Source/ShadeContext.h"
#include "renderer/Source/ThirdPass.h"

RenderLoopDouble gLoop;

void ConvertMonoPixels(ShadeContext*) { ++gLoop.monoConversions; }
