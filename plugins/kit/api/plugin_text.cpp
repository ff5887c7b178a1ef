#include "plugins/kit/api/plugin_text.h"

#include <algorithm>
#include <cstring>

#include "base/c_number_text.h"

int PStrCompare(const PStr* a, const PStr* b) {
  const int shorter = std::min(a[0], b[0]);
  for (int i = 1; i <= shorter; ++i) {
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  }
  return int(a[0]) - int(b[0]);
}

void PStrDelete(PStr* text, int position, int count) {
  const int length = text[0];
  if (position < 1 || position > length || count <= 0) return;
  count = std::min(count, length - position + 1);
  std::memmove(text + position, text + position + count, std::size_t(length - position - count + 1));
  text[0] = PStr(length - count);
}

void PStrInsert(const PStr* source, PStr* destination, int position) {
  const int add = source[0];
  int length = destination[0];
  if (length + add > 255) length = 255 - add;
  if (position < 1) position = 1;
  if (position > length + 1) position = length + 1;
  // Source and destination may be the same buffer.
  PStr copy[256];
  std::memcpy(copy, source, std::size_t(add) + 1);
  std::memmove(destination + position + add, destination + position, std::size_t(length - position + 1));
  std::memcpy(destination + position, copy + 1, std::size_t(add));
  destination[0] = PStr(length + add);
}

PStr* FormatReal(double value, int precision) {
  char text[512];
  if (precision < 0) {
    CNumberPrintf(text, sizeof text, "%#1.*f", -precision, value);
  } else {
    CNumberPrintf(text, sizeof text, "%1.*f", precision, value);
    if (char* point = std::strchr(text, '.')) {
      char* end = point + std::strlen(point);
      while (end > point + 1 && end[-1] == '0') --end;
      if (end == point + 1) --end;  // the bare point goes too
      *end = 0;
    }
    if (std::strcmp(text, "-0") == 0) std::strcpy(text, "0");
  }
  return CToPStringTemp(text);
}

double ParseReal(const PStr* text) {
  char bounded[256];
  std::memcpy(bounded, text + 1, text[0]);
  bounded[text[0]] = 0;
  char* end = nullptr;
  const double value = CNumberToDouble(bounded, &end);
  return end == bounded ? 0.0 : value;
}
