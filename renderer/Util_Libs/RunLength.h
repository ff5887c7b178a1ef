#pragma once
// Readers of run-length pixel data in the suite's own convention (built with
// the output stage's codecs).  Their state lives in the input stream
// (BufferedInFile::packetCount and heldValue): a count of 0 starts at a
// packet header, 2147483647 reads the data as raw values.
#include <cstdint>

#include "renderer/Source/LaterStage.h"

struct UFFileRec;

constexpr std::int32_t kRawPixelData = 2147483647;

LATER_STAGE std::uint32_t RLRead8Bit(UFFileRec* file);
LATER_STAGE std::uint32_t RLRead16Bit(UFFileRec* file);
// The returned word, as it lies in memory, holds the bytes alpha, red, green,
// blue; RLReadRGB gives alpha 255.
LATER_STAGE std::uint32_t RLReadRGB(UFFileRec* file);
LATER_STAGE std::uint32_t RLReadARGB(UFFileRec* file);
LATER_STAGE void RLSkip8Bit(UFFileRec* file, std::uint32_t count);
LATER_STAGE void RLSkip16Bit(UFFileRec* file, std::uint32_t count);
LATER_STAGE void RLSkipRGB(UFFileRec* file, std::uint32_t count);
LATER_STAGE void RLSkipARGB(UFFileRec* file, std::uint32_t count);
