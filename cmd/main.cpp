// q417-cmd: the board's six commands from a script, with the same frames,
// pauses and reply windows as the test window's buttons, and verify, which
// reads the channels back and checks them against the values sent.

#include "cmd/board_test_run.h"
#include "cmd/cmd_options.h"
#include "cmd/exit_status.h"
#include "cmd/interruption.h"
#include "cmd/script_output.h"
#include "cmd/verification.h"
#include "link/channel_session.h"
#include "link/commands.h"
#include "link/link_error.h"
#include "link/qt_serial_port.h"
#include "link/serial_link.h"
#include "link/wire_time.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

using namespace ExitStatus;

void complain(const QString &line)
{
    std::fprintf(stderr, "q417-cmd: %s\n", line.toLocal8Bit().constData());
}

QString timingLine(const Commands::Exchange &exchange, std::int16_t speed)
{
    const double took = std::chrono::duration<double, std::milli>(exchange.endedAt - exchange.sendingAt).count();
    return QStringLiteral("time %1 ms (floor %2 ms)").arg(took, 0, 'f', 1).arg(floorMilliseconds(exchange.sent, exchange.expected, speed == 1 ? 19200 : 9600), 0, 'f', 1);
}

// Every argument is checked before the port is opened, so that a refused
// one leaves the board untouched.
bool argumentsAccepted(const CmdOptions &options)
{
    for (const Step &step : options.steps) {
        if (const auto &refused = step.parsed.refusal) {
            complain(QStringLiteral("%1: %2; nothing was sent").arg(step.text(), *refused));
            return false;
        }
    }
    return true;
}

int run(const CmdOptions &options, ScriptOutput &out)
{
    if (options.test)
        return runBoardTest(options.port, options.speed, *options.test, out);
    if (!argumentsAccepted(options))
        return usageError;
    QtSerialPort port;
    try {
        DMX::openport(options.port, options.speed, port);
    } catch (const LinkError &error) {
        complain(error.message());
        return portFailed;
    }
    Commands::Session session(options.channels);
    ChannelSession channels;
    int status = allComplete;
    for (const Step &step : options.steps) {
        // Nothing more is sent once what came back can no longer be told.
        if (out.failed())
            return outputFailed;
        if (Interruption::requested())
            return interrupted;
        const Commands::Exchange exchange =
            Commands::exchange(*step.command, step.parsed.arguments, session, out, port);
        if (exchange.outcome == Commands::Outcome::Lost) {
            complain(QStringLiteral("%1: %2; the commands after it did not run").arg(step.text(), exchange.failure));
            return portFailed;
        }
        channels.take(exchange);
        // A value made up of bytes that never came is no reading at all.
        if (const auto value = exchange.readBack(); value && exchange.outcome == Commands::Outcome::Complete)
            out.print(QLatin1String(step.command->readBack->name) + u' ' + QString::number(*value));
        // A short answer outranks a mismatch: it says the check itself was cut short.
        if (step.verify && !printVerification(channels, out) && status == allComplete)
            status = channelsDiffer;
        if (options.timing)
            out.print(timingLine(exchange, options.speed));
        if (exchange.outcome == Commands::Outcome::Short)
            status = answerShort;
    }
    return Interruption::requested() ? interrupted : status;
}

int runAndTell(const ParsedCommandLine &parsed, ScriptOutput &out)
{
    if (const auto *shown = std::get_if<ShowText>(&parsed)) {
        out.write(shown->text);
        return allComplete;
    }
    if (const auto *error = std::get_if<UsageError>(&parsed)) {
        complain(error->message + QStringLiteral(" (see q417-cmd --help)"));
        return usageError;
    }
    Interruption::install();
    return run(std::get<CmdOptions>(parsed), out);
}

} // namespace

int main(int argc, char *argv[])
{
    // QSerialPort watches its line through the application's event machinery.
    QCoreApplication app(argc, argv);
    ScriptOutput out(stdout);
    const int status = runAndTell(parseCommandLine(QCoreApplication::arguments().mid(1)), out);
    out.finish();
    if (out.failed()) {
        complain(QStringLiteral("cannot write to standard output: %1").arg(out.failure()));
        return outputFailed;
    }
    return status;
}
