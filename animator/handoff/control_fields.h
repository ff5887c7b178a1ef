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

// A 32-bit size word back-filled with the number of bytes written after it
// (the count up to Close, or up to the end of the scope).
class SizeWord {
 public:
  explicit SizeWord(Atlas::Strm_Stream& stream);
  ~SizeWord();
  std::uint32_t Close();
  SizeWord(const SizeWord&) = delete;
  SizeWord& operator=(const SizeWord&) = delete;

 private:
  Atlas::Strm_Stream& stream_;
  std::uint32_t at_;
  bool open_ = true;
};

// Each byte of a colour (alpha, red, green, blue) as stored.
void WriteColor(Atlas::Strm_Stream& stream, const Atlas::ColorARGB& color);

// A colour as four 16-bit values (alpha, red, green, blue), each byte x 257.
void WriteColor16(Atlas::Strm_Stream& stream, const Atlas::ColorARGB& color);
// The 16 doubles of a 4 x 4 matrix in storage order.
void WriteMatrix16(Atlas::Strm_Stream& stream, const Atlas::Matrix4& matrix);
