#pragma once
// The control file's 56-byte header, its extension, and the sections
// appended after 'QUIT' (file-name table, record pool, frame index) whose
// offsets are back-filled into the header.
//
// Header words: 0 version 0x00000918 (format 24), 1 flags, 2-3 a reserved
// pair (0, 0), 4-5 the file-name table (size, offset), 6-7 an empty section
// (0, end of the table), 8-9 the record pool (size, offset), 10 the offset of
// the first command, 11 'TWDC', 12-13 the frame index (size, offset).  The
// renderer's reading is renderer/Source/ControlHeader.cpp.
#include <cstdint>

#include "base/files/strm_stream.h"

struct ImageOutputSpec;

constexpr std::uint32_t kControlVersionWord = 0x00000918;
constexpr std::uint32_t kControlHeaderSize = 56;

// Flag word bits.
enum ControlFlagBit : int {
  kFlagHostOption = 30,      // a view preview without render preference bit 0
  kFlagMovie = 29,           // output kind 2
  kFlagPict = 28,            // output kind 3
  kFlagCompressor = 27,      // the ten compressor words follow
  kFlagHostImport = 26,      // always
  kFlagAlways25 = 25,        // always
  kFlagEffectSettings = 21,  // the effect-settings block follows
  kFlagRecursion = 20,       // always: the recursion limit follows
  kFlagPng = 18,             // output kind 9
  kFlagTarga = 17,           // output kind 10
};

// The flag word for the settings, the render kind, the render preferences
// and the effect settings.
std::uint32_t ControlHeaderFlags(const ImageOutputSpec& settings);
// Writes the header and its extension at the stream's position and
// back-fills word 10.
void WriteControlHeader(const ImageOutputSpec& settings, Atlas::Strm_Stream& stream);
// Appends the file-name table, the record pool and the frame index at the
// stream's end and back-fills the header written last.
void FinishControlFile(Atlas::Strm_Stream& stream);
