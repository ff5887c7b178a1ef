#pragma once
// The host's 'QTIM' commands.  HostQuickTime checks a request record from
// the renderer process before anything is mapped or opened, and runs the
// service of its sub-code; the same services, on plain values, serve the
// library when it renders inside the host's own process.
//
// Record layout (little-endian, offsets from the record's start): sub-code
// 0, error code 4, error text 8 (counted, 256 bytes), then by sub-code:
//   information   rect 264 (24), depth 288, path 292 (2048)
//   images        rect 264, depth 288, row bytes 292, time 296 (double),
//                 progress 304 (16), path 320 (2048)
//   'CMPC'        settings 264 (40), progress 304, path 320 (2048)
//   'I2QT'        settings 264, progress 304, second path's place 320,
//                 first path 324, second path at 324 + place
//   'QTVR'        second path's place 264, first path 268, second path at
//                 268 + place, then (4-byte aligned) the output (QTVRWarp.h)
#include <cstdint>

#include "renderer/process/QuickTimeHost.h"

struct UFFileRec;

// 'QTUT' codes of records refused before any work.
enum QTRecordError : std::int32_t {
  kQTPathUnterminated = 130,  // a path without its zero inside its field
  kQTSecondPathOutside = 131, // a second path placed past the record
  kQTBadRect = 132,           // width or height below 1, or unlike the corners
  kQTRowBytesShort = 133,     // row bytes below width × pixel bytes
  kQTSizeOverflow = 134,      // row bytes × height beyond 64 bits or the block
  kQTWindowTooLarge = 135,    // an OpenEXR window larger than the block
  kQTBadOutputKind = 136,     // a 'QTVR' output kind past the picture
};

// The answer of a command: 1 done, 0 failed or cancelled, 'UNKN' for a
// sub-code it does not know (the record is then left as it is).
std::int32_t HostQuickTime(unsigned char* commandRecord);

// Bytes one pixel of a depth code takes in an image command's block.
std::int32_t QTBlockPixelBytes(QuickTimeSubCode code, std::int32_t depth);

// The services.  Information: the rectangle (zeroed first) and, but for
// 'PCRT', the depth; 1 when known.
std::int32_t QTInfoService(QuickTimeSubCode code, UFFileRec* file, QTRect* rect, std::int32_t* depth);
// Images into the caller's pixels (rows rowBytes apart; 'EXRM' packed).
std::int32_t QTImageService(QuickTimeSubCode code, UFFileRec* file, const QTRect* rect, std::int32_t* depth,
                            std::int32_t rowBytes, double seconds, void* pixels);
// 'CMPC' on the file, 'I2QT' of the first file into the second.
std::int32_t QTMovieService(QuickTimeSubCode code, const QTCompressorSettings* settings, UFFileRec* first,
                            UFFileRec* second);
