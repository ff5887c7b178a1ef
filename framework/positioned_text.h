#pragma once
// A text at a point, as controls keep their labels in layouts: the point,
// then the string with its NUL.

#include "base/files/serial_stream.h"
#include "base/fw_rect.h"
#include "base/fw_string.h"

struct FWPositionedText {
  FWPoint point;
  FWDynamicString text;

  void ReadFrom(SerialStream& stream) {
    stream.ReadPoint(point);
    stream.ReadString(text);
  }
  void WriteTo(SerialStream& stream) const {
    stream.WritePoint(point);
    stream.WriteString(text);
  }
};
