#pragma once
// Frames written as single image files, one file per frame: PNG (8-bit RGB
// at depth 24, RGBA at depth 32, through libpng) and uncompressed TGA (top
// row first).  At depth 24 pixels are flattened over the background colour;
// at depth 32 they are written as rendered, alpha included.  A band without
// content gives background rows at depth 24 and empty ones at depth 32.
//
// The file is written beside its path and replaces what lies there only
// when it is closed without an error; a failed frame leaves no file.
#include <cstddef>
#include <cstdint>

struct LRect;
struct UFFileRec;

// 1 (true) on success; failures are reported (the abort flag is set).
int OpenOutputPng(UFFileRec* file);
bool WritePng(unsigned char** rows, const LRect* band, bool hasContent, bool showProgress);
void CloseOutputPng(UFFileRec* file);

bool OpenOutputTGA(UFFileRec* file);
bool WriteTGA(UFFileRec* file, unsigned char** rows, const LRect* band, bool hasContent, bool showProgress);
void CloseOutputTGA(UFFileRec* file);

// The band loop both share: each frame row of the band becomes one file row
// of 3 bytes a pixel (4 at depth 32) in the given order, handed to the sink's
// `row`; false from `row` ends the band.  `chunk`, when given, first sees each
// run of up to 64 file rows (`count` rows `stride` bytes apart) before they are
// handed on.  Rows of the other field come from "Field.temp" in the second
// field.  True when no error is pending.
enum class FileRowOrder { kRGB, kBGR };
struct FileRowSink {
  bool (*row)(void* target, const unsigned char* bytes);
  void (*chunk)(void* target, const unsigned char* rows, std::int32_t count, std::size_t stride);
  void* target;
};
bool WriteFileRows(unsigned char** rows, const LRect& band, bool hasContent, bool showProgress, FileRowOrder order,
                   const FileRowSink& sink);
// The end of a per-frame file: kept and described to the host, or deleted
// after an error; "Field.temp" goes after the second field.
void FinishFrameFile(UFFileRec* file);
