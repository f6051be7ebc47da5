/*
 * Builds the requests that checks send and words what goes wrong with them or stays changed on the
 * board. A request made by ask carries a label, and the length and late findings begin their text
 * with it. BoardRecord holds values found beside values written; leftChanged compares the two and
 * reports where they differ.
 */
#include "boardtest/check.h"

namespace BoardTest {

QString stateName(CheckState state)
{
    switch (state) {
    case CheckState::Waiting:
        return QStringLiteral("waiting");
    case CheckState::Running:
        return QStringLiteral("running");
    case CheckState::Passed:
        return QStringLiteral("passed");
    case CheckState::Failed:
        return QStringLiteral("failed");
    case CheckState::Error:
        return QStringLiteral("error");
    case CheckState::Interrupted:
        return QStringLiteral("interrupted");
    case CheckState::NotRun:
    case CheckState::LeftOut:
        break;
    }
    return QStringLiteral("not run");
}

QString exchangeName(Commands::Index command, const Commands::Arguments &arguments)
{
    QString name = QLatin1String(Commands::table[static_cast<std::size_t>(command)].word);
    // The dashes are replaced before the numbers are added, so a negative number would keep its
    // minus sign.
    name.replace(u'-', u' ');
    for (const Commands::Argument &argument : arguments)
        name += u' ' + QString::number(argument.number);
    return name;
}

Request ask(Commands::Index command, std::vector<int> numbers, int channels)
{
    const Commands::Command &row = Commands::table[static_cast<std::size_t>(command)];
    Request request;
    request.command = command;
    // Each number is narrowed to 16 bits, so callers must pass values that fit.
    for (const int number : numbers)
        request.arguments.emplace_back(static_cast<std::int16_t>(number));
    // For a reply sized by the channel count, 128 channels give an expected length of 129. For
    // other commands the channels argument has no effect.
    request.expected = row.reply.channelCountPlusOne ? channels + 1 : row.reply.fixed;
    request.label = exchangeName(command, request.arguments);
    return request;
}

// Tests whether a value is present, not what it is, so a written 0 counts as a change. A value
// equal to the one found counts too, though leftChanged reports nothing for it.
bool BoardRecord::changed() const
{
    if (modeWritten || sceneWritten)
        return true;
    for (const auto &value : valuesWritten)
        if (value)
            return true;
    return false;
}

int BoardRecord::channelsAfterRestore() const
{
    // The mode found comes first because it is the one to be put back. If it was never read, the
    // mode written stays in force, and with neither known the full board is assumed.
    const std::optional<int> mode = modeFound ? modeFound : modeWritten;
    return mode ? Commands::channelsOfMode(*mode).value_or(boardChannels) : boardChannels;
}

Findings leftChanged(const BoardRecord &board)
{
    Findings left;
    for (int channel = 1; channel <= boardChannels; ++channel) {
        const auto at = static_cast<std::size_t>(channel - 1);
        const auto written = board.valuesWritten[at];
        // An empty optional never equals a filled one, so a channel written but never read is
        // reported even when the value written is 0. With 33 found and 33 written it is skipped.
        if (!written || written == board.valuesFound[at])
            continue;
        Finding finding;
        finding.channel = channel;
        if (const auto found = board.valuesFound[at])
            finding.text = QStringLiteral("channel %1: left at %2, was %3").arg(channel).arg(*written).arg(*found);
        else
            finding.text = QStringLiteral("channel %1: its value was not read, so it was not restored (left at %2)")
                               .arg(channel)
                               .arg(*written);
        left.push_back(finding);
    }
    // Mode and scene follow the same rule as the channels: nothing written means no finding, and a
    // written value without a found one gets the text that says it was not read.
    if (board.modeWritten && board.modeWritten != board.modeFound) {
        const int leftAt = Commands::channelsOfMode(*board.modeWritten).value_or(0);
        Finding finding;
        finding.mode = *board.modeWritten;
        finding.text = board.modeFound
            ? QStringLiteral("channel count: left at %1, was %2")
                  .arg(leftAt)
                  .arg(Commands::channelsOfMode(*board.modeFound).value_or(0))
            : QStringLiteral("channel count: not read when the test began, so not put back (left at %1)").arg(leftAt);
        left.push_back(finding);
    }
    if (board.sceneWritten && board.sceneWritten != board.sceneFound) {
        Finding finding;
        finding.scene = *board.sceneWritten;
        finding.text = board.sceneFound
            ? QStringLiteral("scene: left at %1, was %2").arg(*board.sceneWritten).arg(*board.sceneFound)
            : QStringLiteral("scene: not read when the test began, so not put back (left at %1)").arg(*board.sceneWritten);
        left.push_back(finding);
    }
    return left;
}

} // namespace BoardTest

namespace BoardTest {

namespace {

QString bytes(int count) { return count == 1 ? QStringLiteral("1 byte") : QStringLiteral("%1 bytes").arg(count); }

// Copies what the request knows into the finding, so that later code can use the command, mode and
// byte counts without parsing the text.
Finding aboutExchange(const Request &request, QString text, int received, int expected)
{
    Finding finding{std::move(text)};
    finding.command = &Commands::table[static_cast<std::size_t>(request.command)];
    finding.arguments = request.arguments;
    finding.mode = request.mode;
    finding.expectedBytes = expected;
    finding.receivedBytes = received;
    return finding;
}

} // namespace

Finding lengthFinding(const Request &request, int received, int expected)
{
    return aboutExchange(request, QStringLiteral("%1: %2, expected %3").arg(request.label, bytes(received)).arg(expected),
                         received, expected);
}

QString answersOfTheWrongLength(int count)
{
    return count == 1 ? QStringLiteral("1 answer of the wrong length")
                      : QStringLiteral("%1 answers of the wrong length").arg(count);
}

Finding lateFinding(const Request &request, int late, int expected)
{
    // The late bytes come on top of a complete answer, so the total received is the sum: 513
    // expected and 2 late are recorded as 515.
    return aboutExchange(request, QStringLiteral("%1: %2 after the answer").arg(request.label, bytes(late)),
                         expected + late, expected);
}

} // namespace BoardTest
