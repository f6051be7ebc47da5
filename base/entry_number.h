#pragma once
// Reading numbers from what the operator typed: plain decimal only, with
// optional spaces or tabs around it and an optional sign. Hexadecimal,
// exponents, other scripts' digits, line breaks and thousands separators are
// not numbers here.

#include <QString>
#include <cstdint>
#include <optional>

// Digits with an optional sign and an optional fraction, nothing else,
// whatever its size.
bool isDecimalText(const QString &text);

// A whole number that fits 16 bits signed.
std::optional<std::int16_t> wholeNumber16(const QString &text);

// A decimal number, possibly with a fraction, rounded to the nearest whole
// number with halves going to the even neighbour, if that fits 16 bits signed.
std::optional<std::int16_t> roundedNumber16(const QString &text);

// The value of a decimal number as a real number, for comparisons that must
// see the fraction (0.4 is not 0).
std::optional<double> decimalValue(const QString &text);
