// Entry numbers: any text is refused or read as a number, and the number is
// what the rule makes of the text, worked out here the slow way: decimal
// digits with optional spaces or tabs around them and an optional sign, a
// fraction rounded to the nearest whole number with halves going to the
// even one, and the 16-bit signed range.

#include "fuzz_input.h"
#include "property.h"
#include "base/entry_number.h"

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

// The text as the rule reads it: a sign and the digits either side of the
// point, or nothing when it is no decimal number.
struct Decimal {
    bool negative = false;
    bool point = false;
    std::string whole;
    std::string fraction;
};

// Character by character: blanks, a sign, digits, a point, digits, blanks.
std::optional<Decimal> readByRule(const QString &text)
{
    enum class At { Lead, Sign, Whole, Fraction, Trail } at = At::Lead;
    Decimal d;
    for (const QChar c : text) {
        const bool blank = c == u' ' || c == u'\t';
        const bool digit = c >= u'0' && c <= u'9';
        if (blank && (at == At::Lead || at == At::Trail))
            continue;
        if (blank && (at == At::Whole || at == At::Fraction)) {
            at = At::Trail;
            continue;
        }
        if (at == At::Lead && (c == u'+' || c == u'-')) {
            d.negative = c == u'-';
            at = At::Sign;
        } else if (digit && (at == At::Lead || at == At::Sign || at == At::Whole)) {
            d.whole += char(c.unicode());
            at = At::Whole;
        } else if (c == u'.' && (at == At::Lead || at == At::Sign || at == At::Whole)) {
            d.point = true;
            at = At::Fraction;
        } else if (digit && at == At::Fraction) {
            d.fraction += char(c.unicode());
        } else {
            return std::nullopt;
        }
    }
    if (d.whole.empty() && d.fraction.empty())
        return std::nullopt;
    return d;
}

// The magnitude of a digit string when it has at most nine digits beyond its
// leading zeros; any more is far beyond 16 bits.
std::optional<long> smallValue(const std::string &digits)
{
    const std::size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos)
        return 0;
    if (digits.size() - first > 9)
        return std::nullopt;
    return std::stol(digits.substr(first));
}

std::optional<int> in16Bits(bool negative, long magnitude)
{
    const long value = negative ? -magnitude : magnitude;
    if (value < -32768 || value > 32767)
        return std::nullopt;
    return int(value);
}

std::optional<int> wholeByRule(const Decimal &d)
{
    if (d.point || d.whole.empty())
        return std::nullopt;
    const auto magnitude = smallValue(d.whole);
    return magnitude ? in16Bits(d.negative, *magnitude) : std::nullopt;
}

// The fraction, less its trailing zeros, set beside one half as text: for
// digits after a point, text order is number order.
std::optional<int> roundedByRule(const Decimal &d)
{
    auto magnitude = smallValue(d.whole);
    if (!magnitude)
        return std::nullopt;
    std::string fraction = d.fraction;
    fraction.erase(fraction.find_last_not_of('0') + 1);
    const bool up = !fraction.empty() && (fraction > "5" || (fraction == "5" && *magnitude % 2 == 1));
    return in16Bits(d.negative, *magnitude + (up ? 1 : 0));
}

// The double nearest the number, by the C library.
double realByRule(const Decimal &d)
{
    const std::string text = (d.negative ? "-" : "") + (d.whole.empty() ? "0" : d.whole) + "." + d.fraction + "0";
    return std::strtod(text.c_str(), nullptr);
}

bool isZero(const Decimal &d)
{
    return (d.whole + d.fraction).find_first_not_of('0') == std::string::npos;
}

// The text as UTF-16 as it stands, or as UTF-8 (where anything broken reads
// as a replacement character): the first byte chooses.
QString textOf(FuzzInput &input)
{
    const bool utf16 = input.flag();
    const QByteArray bytes = input.rest();
    if (!utf16)
        return QString::fromUtf8(bytes);
    return QString(reinterpret_cast<const QChar *>(bytes.constData()), bytes.size() / 2);
}

std::optional<int> widened(std::optional<std::int16_t> n)
{
    return n ? std::optional<int>(*n) : std::nullopt;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzInput input(data, size);
    const QString text = textOf(input);
    const std::optional<Decimal> decimal = readByRule(text);

    requireEqual(isDecimalText(text), decimal.has_value(), "a decimal text is told from any other");
    requireEqual(widened(wholeNumber16(text)), decimal ? wholeByRule(*decimal) : std::nullopt,
                 "a whole number is read as the rule reads it");
    requireEqual(widened(roundedNumber16(text)), decimal ? roundedByRule(*decimal) : std::nullopt,
                 "a number is rounded as the rule rounds it");

    // A number too large for a double, or too small to be told from 0, may
    // be refused; it must never come out as another number.
    const std::optional<double> real = decimalValue(text);
    if (!decimal) {
        require(!real, "no real value is read from a text that is no decimal number");
    } else {
        const double expected = realByRule(*decimal);
        if (std::isfinite(expected) && (expected != 0 || isZero(*decimal)))
            requireEqual(real, std::optional<double>(expected), "a real value is the double nearest the number");
        else
            require(!real || *real == expected, "a number beyond a double's range is refused or its nearest double");
    }
    return 0;
}
