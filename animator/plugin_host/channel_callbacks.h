/*
 * Declares seventeen entry points with one common signature, a 32-bit size, an untyped block and a
 * 16-bit result, so a single function pointer type fits them all. The compiler cannot check which
 * block goes with which callback: a block laid out for another one still compiles. Keep the
 * signature unchanged when adding a callback, and match block and callback by hand.
 */
#pragma once
// The channel callbacks of the model and flare sets: plug-ins declare,
// read, write and key channels in their own representation of values.
#include <cstdint>

std::int16_t PlugInCallbackACHN(std::uint32_t size, void* block);
std::int16_t PlugInCallbackPCHN(std::uint32_t size, void* block);
std::int16_t PlugInCallbackGCHI(std::uint32_t size, void* block);
std::int16_t PlugInCallbackGCHN(std::uint32_t size, void* block);
std::int16_t PlugInCallbackSCHN(std::uint32_t size, void* block);
std::int16_t PlugInCallbackGCHK(std::uint32_t size, void* block);
std::int16_t PlugInCallbackACHK(std::uint32_t size, void* block);
std::int16_t PlugInCallbackTINF(std::uint32_t size, void* block);
std::int16_t PlugInCallbackRCHN(std::uint32_t size, void* block);
std::int16_t PlugInCallbackDCHN(std::uint32_t size, void* block);
std::int16_t PlugInCallbackNCHI(std::uint32_t size, void* block);
std::int16_t PlugInCallbackDCHK(std::uint32_t size, void* block);
std::int16_t PlugInCallbackSCHK(std::uint32_t size, void* block);
std::int16_t PlugInCallbackCCHN(std::uint32_t size, void* block);
std::int16_t PlugInCallbackGCHF(std::uint32_t size, void* block);
std::int16_t PlugInCallbackACHF(std::uint32_t size, void* block);
std::int16_t PlugInCallbackDCHF(std::uint32_t size, void* block);
