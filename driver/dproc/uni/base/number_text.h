// Fixed-point numbers (tenths, hundredths, thousandths kept as integers)
// shown and typed as decimal text.
#pragma once

#include <platform/types.h>

// Leading blanks, one sign, the integer digits, then exactly two (three)
// positions after a point, a non-digit among them counting as 0; the rest is
// ignored. Values beyond the 32-bit range stop at its ends.
LONG ParseFixed2(LPCWSTR text);
LONG ParseFixed3(LPCWSTR text);

// "[-]integer.fraction" with one, two or three fraction digits, cut to the
// buffer (size in characters, NUL included).
void FormatFixed1(LONG value, LPWSTR buffer, size_t size);
void FormatFixed2(LONG value, LPWSTR buffer, size_t size);
void FormatFixed3(LONG value, LPWSTR buffer, size_t size);
