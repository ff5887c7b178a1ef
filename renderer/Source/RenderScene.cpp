/*
 * Holds the one scene state the render stages share, starting from the header's defaults.
 */
#include "renderer/Source/RenderScene.h"

RenderScene gRenderScene{};
