// q417-cmd: the board's six commands from a script, with the same frames,
// pauses and reply windows as the test window's buttons, and verify, which
// reads the channels back and checks them against the values sent.

#include "cmd/cmd_options.h"
#include "cmd/interruption.h"
#include "cmd/script_fields.h"
#include "cmd/verification.h"
#include "link/channel_session.h"
#include "link/commands.h"
#include "link/link_error.h"
#include "link/qt_serial_port.h"
#include "link/serial_link.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

enum ExitStatus {
    allComplete = 0,
    answerShort = 2,
    portFailed = 3,
    channelsDiffer = 4,
    usageError = 64,
    interrupted = 130,
};

void complain(const QString &line)
{
    std::fprintf(stderr, "q417-cmd: %s\n", line.toLocal8Bit().constData());
}

// The later of the pause after the frame and the time the frame and its
// whole answer take on the wire, at 11 bit times a byte.
double floorMilliseconds(const Commands::Exchange &exchange, std::int16_t speed)
{
    const double baud = speed == 1 ? 19200 : 9600;
    const double wire = (exchange.sent + exchange.expected) * 11 * 1000 / baud;
    return std::max(50.0, wire);
}

QString timingLine(const Commands::Exchange &exchange, std::int16_t speed)
{
    const double took = std::chrono::duration<double, std::milli>(exchange.endedAt - exchange.sendingAt).count();
    return QStringLiteral("time %1 ms (floor %2 ms)").arg(took, 0, 'f', 1).arg(floorMilliseconds(exchange, speed), 0, 'f', 1);
}

// Every argument is checked before the port is opened, so that a refused
// one leaves the board untouched.
bool argumentsAccepted(const CmdOptions &options)
{
    ScriptFields scratch(options.channels, stdout);
    for (const Step &step : options.steps) {
        scratch.takeArguments(*step.command, step.arguments);
        if (const auto refused = Commands::refusal(*step.command, scratch)) {
            complain(QStringLiteral("%1: %2; nothing was sent").arg(step.text(), *refused));
            return false;
        }
    }
    return true;
}

int run(const CmdOptions &options)
{
    if (!argumentsAccepted(options))
        return usageError;
    QtSerialPort port;
    try {
        DMX::openport(options.port, options.speed, port);
    } catch (const LinkError &error) {
        complain(error.message());
        return portFailed;
    }
    ScriptFields fields(options.channels, stdout);
    ChannelSession channels;
    int status = allComplete;
    for (const Step &step : options.steps) {
        if (Interruption::requested())
            return interrupted;
        fields.takeArguments(*step.command, step.arguments);
        const Commands::Exchange exchange = Commands::runcommand(step.command->index, fields, port);
        if (exchange.outcome == Commands::Outcome::Lost) {
            complain(QStringLiteral("%1: %2; the commands after it did not run").arg(step.text(), exchange.failure));
            return portFailed;
        }
        channels.take(exchange);
        if (const auto &readBack = step.command->readBack)
            fields.print(QLatin1String(readBack->name) + u' ' + fields.labelCaption(readBack->label));
        // A short answer outranks a mismatch: it says the check itself was cut short.
        if (step.verify && !printVerification(channels, fields) && status == allComplete)
            status = channelsDiffer;
        if (options.timing)
            fields.print(timingLine(exchange, options.speed));
        if (exchange.outcome == Commands::Outcome::Short)
            status = answerShort;
    }
    return Interruption::requested() ? interrupted : status;
}

} // namespace

int main(int argc, char *argv[])
{
    // QSerialPort watches its line through the application's event machinery.
    QCoreApplication app(argc, argv);
    const ParsedCommandLine parsed = parseCommandLine(QCoreApplication::arguments().mid(1));
    if (const auto *shown = std::get_if<ShowText>(&parsed)) {
        std::fputs(shown->text.toLocal8Bit().constData(), stdout);
        return 0;
    }
    if (const auto *error = std::get_if<UsageError>(&parsed)) {
        complain(error->message + QStringLiteral(" (see q417-cmd --help)"));
        return usageError;
    }
    Interruption::install();
    return run(std::get<CmdOptions>(parsed));
}
