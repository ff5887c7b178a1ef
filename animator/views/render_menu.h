#pragma once
// The Render menu (136): the output presets, the render of the animation and
// the camera window's snapshots.  Items whose dialog or view operation is not
// in the program keep the disabled mark of their resource.
#include <cstdint>

class FWUserOp;

void RenderMenu_Update(FWUserOp* item);
void RenderMenu_Command(std::int16_t menu, std::int16_t item);
void RenderMenu_Install();

// The option bits the Draft Output item clears and the Final Output item
// sets; the others keep their values.
constexpr std::uint32_t kRenderQualityBits = 0x036F9F79;
