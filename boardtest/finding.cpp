/*
 * Turns findings into lines of text in their own order, whole or cut to a given number.
 */
#include "boardtest/finding.h"

namespace BoardTest {

QStringList textsOf(const Findings &findings)
{
    QStringList texts;
    texts.reserve(static_cast<qsizetype>(findings.size()));
    for (const Finding &finding : findings)
        texts << finding.text;
    return texts;
}

QStringList shortenedTexts(const Findings &findings, qsizetype most)
{
    QStringList texts = textsOf(findings);
    if (texts.size() <= most)
        return texts;
    // For 27 findings and a limit of 20, the first 20 lines stay and one more tells of the other
    // 7.
    const qsizetype left = texts.size() - most;
    texts.resize(most);
    texts << (left == 1 ? QStringLiteral("… and 1 more finding") : QStringLiteral("… and %1 more findings").arg(left));
    return texts;
}

} // namespace BoardTest
