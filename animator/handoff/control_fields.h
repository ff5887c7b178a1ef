#pragma once
// Field helpers the control-file record writers share.
#include <cstdint>
#include <vector>

#include "base/color.h"
#include "base/files/fs_locator.h"
#include "base/files/strm_stream.h"
#include "base/math/matrix4.h"

// Registers the locator with the usage in the control file's file-name table
// and writes the index as a word; returns the index.
std::int32_t WriteFileIndex(Atlas::Strm_Stream& stream, const Atlas::FS_Locator& locator, std::uint32_t usage);
// The same; with `note` set, the locator also joins the list of gathered
// files while one is being collected.
std::int32_t WriteFileIndexNoted(Atlas::Strm_Stream& stream, const Atlas::FS_Locator& locator, std::uint32_t usage,
                                 bool note);

// The files a render needs, gathered while its control file is written.  The
// list exists only while a gathering is under way (set by whoever collects).
using GatheredFileList = std::vector<Atlas::FS_Locator>;
void SetGatheredFiles(GatheredFileList* list);
GatheredFileList* GatheredFiles();
void GatheredFiles_AddUnique(GatheredFileList& list, const Atlas::FS_Locator& locator);

// A colour as four 16-bit values (alpha, red, green, blue), each byte x 257.
void WriteColor16(Atlas::Strm_Stream& stream, const Atlas::ColorARGB& color);
// The 16 doubles of a 4 x 4 matrix in storage order.
void WriteMatrix16(Atlas::Strm_Stream& stream, const Atlas::Matrix4& matrix);
