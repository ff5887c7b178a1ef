#pragma once
// Run-length packets in the renderer's three conventions, over the buffered
// streams.  A packet is one header byte h followed by values:
//   own       h 0-127: one value standing for h+1 copies; h 128-255: h-127 values
//   TGA       h 0-127: h+1 values; h 128-255: one value standing for h-127 copies
//   PackBits  h 0-127: h+1 units; 128: nothing; 129-255: one unit, 257-h copies
// No packet carries more than 128 values.
//
// Values are pixel words (bytes alpha, red, green, blue as they lie in
// memory) or integers whose low 8, 16 or 32 bits are stored big-endian.  The
// encoder state lives in the output stream (BufferedOutFile), the decoder
// state in the input stream (BufferedInFile::packetCount and heldValue): a
// count of 0 starts at a packet header, kRawPixelData reads the data as raw
// values.  While the abort flag is set nothing is written or read; reads
// give zero values (an RGB pixel with alpha 255).
#include <cstdint>

struct UFFileRec;

constexpr std::int32_t kRawPixelData = 2147483647;

// Encoders: `count` copies of `value`; a count of 0 flushes what is pending.
// Every row, plane or band ends with a flush.
void RLEncode8Bit(UFFileRec* file, std::uint32_t value, std::uint32_t count);
void RLEncode16Bit(UFFileRec* file, std::uint32_t value, std::uint32_t count);
void RLEncode32Bit(UFFileRec* file, std::uint32_t value, std::uint32_t count);
// Red, green and blue of the pixel word.
void RLEncodeRGB(UFFileRec* file, std::uint32_t pixel, std::uint32_t count);
void RLEncodeARGB(UFFileRec* file, std::uint32_t pixel, std::uint32_t count);
void RLPackByteEncode8Bit(UFFileRec* file, std::uint32_t value, std::uint32_t count);
void RLPackByteEncode16Bit(UFFileRec* file, std::uint32_t value, std::uint32_t count);

// Readers of own-convention data.
std::uint32_t RLRead8Bit(UFFileRec* file);
std::uint32_t RLRead16Bit(UFFileRec* file);
std::uint32_t RLRead32Bit(UFFileRec* file);
// RLReadRGB gives alpha 255.
std::uint32_t RLReadRGB(UFFileRec* file);
std::uint32_t RLReadARGB(UFFileRec* file);
void RLSkip8Bit(UFFileRec* file, std::uint32_t count);
void RLSkip16Bit(UFFileRec* file, std::uint32_t count);
void RLSkipRGB(UFFileRec* file, std::uint32_t count);
void RLSkipARGB(UFFileRec* file, std::uint32_t count);

// Readers of TGA-convention data.  The pixel readers keep the file's byte
// order: RGB2 puts its three bytes after an alpha of 255, ARGB2 its four as
// they are.  Rev16Bit2 reads 16 bits least significant byte first.
std::uint32_t RLRead8Bit2(UFFileRec* file);
std::uint32_t RLReadRev16Bit2(UFFileRec* file);
std::uint32_t RLReadRGB2(UFFileRec* file);
std::uint32_t RLReadARGB2(UFFileRec* file);

// The next byte of PackBits data.
std::uint32_t RLReadPackByteIFF(UFFileRec* file);
