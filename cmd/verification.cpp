/*
 * Asks the tracker for its checks of the channels sent: one that matches is only counted, one that
 * does not gets a line of its own, and the count set against the total gives both the summary and
 * the result.
 */
#include "cmd/verification.h"

namespace {

QString whatCameBack(const ChannelCheck &check)
{
    switch (check.reading) {
    case Reading::Read:
        return QStringLiteral("read %1").arg(check.read);
    case Reading::Missing:
        return QStringLiteral("missing from the answer");
    case Reading::NotRead:
        break;
    }
    // Placed after the switch so that every path returns a text.
    return QStringLiteral("not read");
}

} // namespace

bool printVerification(const ChannelTracker &session, ScriptOutput &fields)
{
    const std::vector<ChannelCheck> checks = session.checksOfSent();
    int matching = 0;
    for (const ChannelCheck &check : checks) {
        if (check.matches()) {
            ++matching;
            continue;
        }
        fields.print(QStringLiteral("channel %1: sent %2, %3").arg(check.channel).arg(*check.sent).arg(whatCameBack(check)));
    }
    fields.print(QStringLiteral("verify: %1 of %2 channels sent match").arg(matching).arg(checks.size()));
    return matching == static_cast<int>(checks.size());
}
