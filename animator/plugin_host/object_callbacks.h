#pragma once
// The object callbacks of the model and flare sets: plug-ins list the
// scene's elements, read and change names, and read world matrices.
#include <cstdint>

std::int16_t PlugInCallbackGNAM(std::uint32_t size, void* block);
std::int16_t PlugInCallbackSNAM(std::uint32_t size, void* block);
std::int16_t PlugInCallbackKOBJ(std::uint32_t size, void* block);
std::int16_t PlugInCallbackUOBJ(std::uint32_t size, void* block);
std::int16_t PlugInCallbackTOBJ(std::uint32_t size, void* block);
// 'AOBJ': a new element; one that cannot be made whole is taken back.
std::int16_t PlugInCallbackAOBJ(std::uint32_t size, void* block);
// 'OSYN': one group or effector brought up to a time; 'SYNC': the scene.
std::int16_t PlugInCallbackOSYN(std::uint32_t size, void* block);
std::int16_t PlugInCallbackSYNC(std::uint32_t size, void* block);
// 'PIRQ': the plug-in asks for a notice pass.
std::int16_t PlugInCallbackPIRQ(std::uint32_t size, void* block);
// The kind code plug-ins see for an element ('NONE' for kinds they do not know).
std::uint32_t PlugInObjectKind(const struct Element* element);
// An element's description as 'UOBJ' gives it, index 0; the flags word only
// when asked.
void PlugInDescribeElement(const struct Element* element, struct PlugInObjectDescription* description,
                           bool withFlags);
