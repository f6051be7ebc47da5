/*
 * Decides whether a scanned serial number may be tested, in two stages that keep no state.
 * takeScan() cleans the text and stops at the first refusal; rulePast() then weighs what pastOf()
 * made of the history and answers test, ask or refuse, with the words to show.
 */
#include "station/scan_rules.h"

#include "report/run_identity.h"

namespace {

// "at 10:41 today", "at 16:05 on 2026-12-14".
QString whenPassed(const QDateTime &passedAt, const QDateTime &now)
{
    // The dates compare rightly only in one time zone; pastOf() gives local time, so `now` has to
    // be local too.
    const QString time = passedAt.toString(QStringLiteral("HH:mm"));
    if (passedAt.date() == now.date())
        return QStringLiteral("at %1 today").arg(time);
    return QStringLiteral("at %1 on %2").arg(time, passedAt.toString(QStringLiteral("yyyy-MM-dd")));
}

} // namespace

ScanTaken takeScan(const QString &typed, const std::optional<QRegularExpression> &pattern,
                   const std::vector<SerialInSocket> &busy)
{
    const IdentityText cleaned = cleanIdentity(typed, QStringLiteral("Serial number"));
    ScanTaken taken{.serial = cleaned.text, .refusal = cleaned.refusal};
    if (taken.refusal)
        return taken;
    // Comes before the pattern, so that an empty scan is asked for and not called a wrong serial
    // number.
    if (taken.serial.isEmpty()) {
        taken.refusal = QStringLiteral("Scan the board's serial number");
        return taken;
    }
    if (pattern && !pattern->match(taken.serial).hasMatch()) {
        taken.refusal = QStringLiteral("%1 is not a serial number here").arg(taken.serial);
        return taken;
    }
    for (const SerialInSocket &other : busy)
        if (other.serial == taken.serial) {
            taken.refusal = QStringLiteral("%1 is already under test in socket %2").arg(taken.serial).arg(other.socket);
            return taken;
        }
    return taken;
}

PastRuling rulePast(const QString &serial, const BoardPast &past, int maxAttempts, const QDateTime &now)
{
    // Must come first: an unread past may hold no pass and 0 failures, which would otherwise let
    // the board be tested.
    if (past.unreadable)
        return {PastRuling::Next::Refuse,
                QStringLiteral("The run history cannot be read, so %1's earlier runs are not known: %2")
                    .arg(serial, *past.unreadable)};
    if (past.passedAt)
        return {PastRuling::Next::Ask,
                QStringLiteral("%1 passed %2. Test it again?").arg(serial, whenPassed(*past.passedAt, now))};
    // With maxAttempts 3, a board that failed twice is tested again and one that failed three
    // times is refused.
    if (past.failedAttempts >= maxAttempts)
        return {PastRuling::Next::Refuse,
                QStringLiteral("%1 failed %2: take it to repair")
                    .arg(serial, past.failedAttempts == 1 ? QStringLiteral("once")
                                                          : QStringLiteral("%1 times").arg(past.failedAttempts))};
    return {};
}

QString notTestedAgain(const QString &serial, const QDateTime &passedAt, const QDateTime &now)
{
    return QStringLiteral("%1 passed %2: not tested again").arg(serial, whenPassed(passedAt, now));
}
