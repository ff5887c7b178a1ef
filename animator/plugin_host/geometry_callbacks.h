#pragma once
// The geometry callbacks of the model set: a model plug-in builds its
// group's display mesh while it answers 'GENM', and reads the vertices,
// faces and weight maps of any group.  Every number a plug-in passes is
// checked against the lists it names before anything is read or written.
#include <cstdint>

#include "plugins/abi/plugin_records.h"

struct Element;

std::int16_t PlugInCallbackRSET(std::uint32_t size, void* block);
std::int16_t PlugInCallbackADDG(std::uint32_t size, void* block);
std::int16_t PlugInCallbackADDV(std::uint32_t size, void* block);
std::int16_t PlugInCallbackAARV(std::uint32_t size, void* block);
std::int16_t PlugInCallbackADDF(std::uint32_t size, void* block);
std::int16_t PlugInCallbackAARF(std::uint32_t size, void* block);
std::int16_t PlugInCallbackCPYG(std::uint32_t size, void* block);
std::int16_t PlugInCallbackDELG(std::uint32_t size, void* block);
std::int16_t PlugInCallbackGETG(std::uint32_t size, void* block);
std::int16_t PlugInCallbackGETV(std::uint32_t size, void* block);
std::int16_t PlugInCallbackGARV(std::uint32_t size, void* block);
std::int16_t PlugInCallbackGETF(std::uint32_t size, void* block);
std::int16_t PlugInCallbackGARF(std::uint32_t size, void* block);
std::int16_t PlugInCallbackGETW(std::uint32_t size, void* block);
std::int16_t PlugInCallbackEXUV(std::uint32_t size, void* block);
// The record callbacks.
std::int16_t PlugInCallbackGINF(std::uint32_t size, void* block);
std::int16_t PlugInCallbackGATR(std::uint32_t size, void* block);
std::int16_t PlugInCallbackGBLR(std::uint32_t size, void* block);
std::int16_t PlugInCallbackTMAP(std::uint32_t size, void* block);
std::int16_t PlugInCallbackBMAP(std::uint32_t size, void* block);
std::int16_t PlugInCallbackRMAP(std::uint32_t size, void* block);
std::int16_t PlugInCallbackTATR(std::uint32_t size, void* block);
std::int16_t PlugInCallbackBATR(std::uint32_t size, void* block);
std::int16_t PlugInCallbackGLNK(std::uint32_t size, void* block);
// The link and limits callbacks: any full element.
std::int16_t PlugInCallbackSLNK(std::uint32_t size, void* block);
std::int16_t PlugInCallbackGLMT(std::uint32_t size, void* block);
// The link record of a group or an effector; the defaults for others.
void PlugInFillLinkRecord(Element* element, PlugInLinkRecord* out);
