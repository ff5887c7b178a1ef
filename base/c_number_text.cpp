#include "base/c_number_text.h"

#include <locale.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace {

locale_t CLocale() {
  static const locale_t loc = newlocale(LC_ALL_MASK, "C", locale_t(0));
  return loc;
}

}  // namespace

double CNumberToDouble(const char* text, char** end) { return strtod_l(text, end, CLocale()); }

int CNumberPrintf(char* buffer, std::size_t size, const char* format, ...) {
  // The formatting functions have no locale argument: switch this thread's
  // locale for the call only.
  const locale_t previous = uselocale(CLocale());
  va_list arguments;
  va_start(arguments, format);
  const int n = std::vsnprintf(buffer, size, format, arguments);
  va_end(arguments);
  uselocale(previous);
  return n;
}
