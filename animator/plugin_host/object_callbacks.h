#pragma once
// The object callbacks of the model and flare sets: plug-ins list the
// scene's elements, read and change names, and read world matrices.
#include <cstdint>

std::int16_t PlugInCallbackGNAM(std::uint32_t size, void* block);
std::int16_t PlugInCallbackSNAM(std::uint32_t size, void* block);
std::int16_t PlugInCallbackKOBJ(std::uint32_t size, void* block);
std::int16_t PlugInCallbackUOBJ(std::uint32_t size, void* block);
std::int16_t PlugInCallbackTOBJ(std::uint32_t size, void* block);
// The kind code plug-ins see for an element ('NONE' for kinds they do not know).
std::uint32_t PlugInObjectKind(const struct Element* element);
