/*
 * Turns typed decimal text into numbers without going through a locale or a binary fraction until
 * a double is asked for. Each public function first has splitDecimal cut the text into sign, whole
 * digits and fraction digits, and gives nothing when that fails. The 16-bit readers then build an
 * int magnitude, round it if wanted, and apply the sign and range last.
 */
#include "base/entry_number.h"

#include <limits>

namespace {

// The views point into the caller's string, which must outlive them.
struct DecimalParts {
    bool negative = false;
    QStringView whole;    // digits before the point, may be empty
    QStringView fraction; // digits after the point, may be empty
};

bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }
bool isBlank(QChar c) { return c == u' ' || c == u'\t'; }

// True for an empty view, which lets "5." and ".5" through splitDecimal.
bool allDigits(QStringView s)
{
    for (QChar c : s)
        if (!isAsciiDigit(c))
            return false;
    return true;
}

std::optional<DecimalParts> splitDecimal(const QString &text)
{
    qsizetype begin = 0, end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    QStringView body = QStringView(text).mid(begin, end - begin);

    DecimalParts parts;
    if (!body.isEmpty() && (body.front() == u'+' || body.front() == u'-')) {
        parts.negative = body.front() == u'-';
        body = body.mid(1);
    }
    // Only the first point splits: a second one, as in "1.2.3", stays in the fraction and fails
    // the digit check.
    const qsizetype point = body.indexOf(u'.');
    parts.whole = point < 0 ? body : body.left(point);
    parts.fraction = point < 0 ? QStringView() : body.mid(point + 1);
    // Rejects empty text, a lone sign and a lone point.
    if (parts.whole.isEmpty() && parts.fraction.isEmpty())
        return std::nullopt;
    if (!allDigits(parts.whole) || !allDigits(parts.fraction))
        return std::nullopt;
    return parts;
}

// The magnitude of a digit string, or nothing when it is beyond any 16-bit value.
std::optional<int> smallMagnitude(QStringView digits)
{
    while (!digits.isEmpty() && digits.front() == u'0')
        digits = digits.mid(1);
    // Leading zeros are gone by now, so "0000012" still passes; six digits keep the value at
    // 999999 or less, and the int cannot overflow.
    if (digits.size() > 6)
        return std::nullopt;
    int value = 0;
    for (QChar c : digits)
        value = value * 10 + (c.unicode() - u'0');
    return value;
}

std::optional<std::int16_t> fit16(bool negative, int magnitude)
{
    // The sign goes on before the range check, so -32768 fits while 32768 does not.
    const int value = negative ? -magnitude : magnitude;
    if (value < std::numeric_limits<std::int16_t>::min() || value > std::numeric_limits<std::int16_t>::max())
        return std::nullopt;
    return static_cast<std::int16_t>(value);
}

// Rounding away from the whole part, decided on the digits themselves so that
// no binary fraction blurs a half.
bool roundsUp(int wholeMagnitude, QStringView fraction)
{
    if (fraction.isEmpty() || fraction.front() < u'5')
        return false;
    if (fraction.front() > u'5')
        return true;
    for (QChar c : fraction.mid(1))
        if (c != u'0')
            return true;
    // An exact half goes up only from an odd number: 2.5 gives 2, 3.5 gives 4.
    return wholeMagnitude % 2 == 1;
}

} // namespace

bool isDecimalText(const QString &text) { return splitDecimal(text).has_value(); }

std::optional<std::int16_t> wholeNumber16(const QString &text)
{
    const auto parts = splitDecimal(text);
    // The text itself is searched for a point because "5." leaves the same empty fraction as "5".
    if (!parts || parts->whole.isEmpty() || text.indexOf(u'.') >= 0)
        return std::nullopt;
    const auto magnitude = smallMagnitude(parts->whole);
    if (!magnitude)
        return std::nullopt;
    return fit16(parts->negative, *magnitude);
}

std::optional<std::int16_t> roundedNumber16(const QString &text)
{
    const auto parts = splitDecimal(text);
    if (!parts)
        return std::nullopt;
    auto magnitude = smallMagnitude(parts->whole);
    if (!magnitude)
        return std::nullopt;
    // Rounds the magnitude, so signs mirror: "-3.5" gives -4. "32767.5" becomes 32768 and is then
    // refused by fit16.
    if (roundsUp(*magnitude, parts->fraction))
        ++*magnitude;
    return fit16(parts->negative, *magnitude);
}

std::optional<double> decimalValue(const QString &text)
{
    const auto parts = splitDecimal(text);
    if (!parts)
        return std::nullopt;
    // Fills in missing digits on either side, so ".5" is converted as "0.50" and "5." as "5.0".
    const QString canonical = (parts->negative ? QStringLiteral("-") : QString())
        + (parts->whole.isEmpty() ? QStringLiteral("0") : parts->whole.toString())
        + QStringLiteral(".") + parts->fraction.toString() + QStringLiteral("0");
    bool ok = false;
    const double value = canonical.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}
