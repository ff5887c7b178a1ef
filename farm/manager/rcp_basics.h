#pragma once
// Pieces of the render-control protocol that the name tables share with
// it: the exception family's root and the 7-byte file date (big-endian
// 16-bit year, then month 0-11, day 0-30, hour, minute, second).
#include "base/env_exception.h"
#include "base/files/fs_actions.h"
#include "base/files/strm_stream.h"

class RCP_ExceptionX : public Atlas::Env_ExceptionX {
 public:
  const char* what() const noexcept override { return "RCP_ExceptionX"; }
};

using RCP_FileDate = Atlas::FS_FileDate;
constexpr std::uint32_t kRcpFileDateSize = 7;

void RCP_WriteFileDate(Atlas::Strm_Stream& stream, const RCP_FileDate& date);
RCP_FileDate RCP_ReadFileDate(Atlas::Strm_Stream& stream);
