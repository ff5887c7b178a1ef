#pragma once
// The Render menu (136): the output presets, the render of the animation,
// the camera window's snapshots, the render region tool, and the preview
// and motion-blurred frame of the world view in front.  Items whose dialog
// is not installed are disabled.
#include <cstdint>

class FWUserOp;

void RenderMenu_Update(FWUserOp* item);
void RenderMenu_Command(std::int16_t menu, std::int16_t item);
void RenderMenu_Install();

// The option bits the Draft Output item clears and the Final Output item
// sets; the others keep their values.
constexpr std::uint32_t kRenderQualityBits = 0x036F9F79;
