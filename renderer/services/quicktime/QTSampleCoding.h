#pragma once
// The pixel coder of a movie sample: Animation ('rle ') lines or
// uncompressed ('raw ') units, appended to a buffered output stream.  The
// caller hands each line's pixels in order (count copies of a value per
// call) and ends every line with a count-0 call; the coder keeps its state
// per process between calls, one set per family (32-bit shared by depths 32
// and 8, 24-bit, 16-bit, 1-bit), and a line always leaves it clean.
//
// Values: depth 32 the pixel as 0xAARRGGBB, depth 24 as 0x00RRGGBB, depth 16
// the 5-5-5 word, depth 8 a colour index (low 8 bits), depth 1 a byte of
// eight pixels (low 8 bits).  Every unit is written most significant byte
// first.
#include <cstdint>

struct UFFileRec;

void WriteQTMoviePixel32(UFFileRec* stream, std::uint32_t value, std::uint32_t count, bool raw);
void WriteQTMoviePixel24(UFFileRec* stream, std::uint32_t value, std::uint32_t count, bool raw);
void WriteQTMoviePixel16(UFFileRec* stream, std::uint32_t value, std::uint32_t count, bool raw);
void WriteQTMoviePixel8(UFFileRec* stream, std::uint32_t value, std::uint32_t count, bool raw);
void WriteQTMoviePixel1(UFFileRec* stream, std::uint32_t value, std::uint32_t count, bool raw);

// Forgets a line left unfinished (a caller that stopped without its
// count-0 call); the next line starts clean.
void ResetQTMoviePixelCoders();
