#pragma once
// Number text of files and fields is the same whatever locale the program
// sets: always '.' for the decimal point, never a grouping character.  Every
// conversion of a real number to or from text goes through these two.
#include <cstddef>

// strtod in the "C" locale: leading blanks, sign, digits, point, exponent;
// end (when given) receives where the number stopped.
double CNumberToDouble(const char* text, char** end = nullptr);

// snprintf in the "C" locale.
int CNumberPrintf(char* buffer, std::size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
