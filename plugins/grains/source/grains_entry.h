#pragma once
// The entry of the image grains plug-in and the handlers it dispatches to.
#include <cstdint>

#include "plugins/abi/plugin_records.h"

std::int32_t ImageGrainsMain(std::uint32_t selector, std::uint32_t size, void* record);
// Makes the header's blocks a current settings record and a work block,
// resizing them through 'ALOC'; answers 0 or the failing callback's code.
std::int32_t ImageGrainsEnsureInstance(PlugInCallHeader& header, bool fromScratch, bool freshWork);
std::int32_t ImageGrainsInterface(void* record);
std::int32_t ImageGrainsGenerate(std::uint32_t size, void* record);
