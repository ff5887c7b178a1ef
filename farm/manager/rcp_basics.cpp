/*
 * Writes a file date to a stream as seven bytes and reads it back; nothing in the bytes marks a
 * field, so both functions must keep the same order.
 */
#include "farm/manager/rcp_basics.h"

void RCP_WriteFileDate(Atlas::Strm_Stream& stream, const RCP_FileDate& date) {
  Atlas::Strm_Write16(stream, std::uint16_t(date.year));
  for (std::uint8_t b : {date.month, date.day, date.hour, date.minute, date.second}) Atlas::Strm_Write8(stream, b);
}

RCP_FileDate RCP_ReadFileDate(Atlas::Strm_Stream& stream) {
  RCP_FileDate date;
  date.year = Atlas::Strm_Read16(stream);
  date.month = Atlas::Strm_Read8(stream);
  date.day = Atlas::Strm_Read8(stream);
  date.hour = Atlas::Strm_Read8(stream);
  date.minute = Atlas::Strm_Read8(stream);
  date.second = Atlas::Strm_Read8(stream);
  return date;
}
