#pragma once
// The entry of the shapes plug-in and the handlers it dispatches to.
#include <cstdint>

#include "plugins/abi/plugin_records.h"

// The plug-in's answer to selector with the record of size bytes.
std::int32_t ShapeMain(std::uint32_t selector, std::uint32_t size, void* record);
// Makes the header's two blocks a current settings record and a work
// block, resizing them through 'ALOC' when their sizes differ; answers 0
// or the failing callback's code (the blocks then as they were).
std::int32_t ShapeEnsureInstance(PlugInCallHeader& header, bool fromScratch, bool freshWork);
std::int32_t ShapeGenerate(std::uint32_t size, void* record);
