#include "cmd/script_run.h"

#include "cmd/complain.h"
#include "cmd/exit_status.h"
#include "cmd/interruption.h"
#include "cmd/verification.h"
#include "protocol/channel_tracker.h"
#include "protocol/commands.h"
#include "serial/link_error.h"
#include "serial/serial_link.h"
#include "protocol/wire_time.h"

#include <chrono>

namespace {

using namespace ExitStatus;

QString timingLine(const Commands::Exchange &exchange, std::int16_t speed)
{
    const double took = std::chrono::duration<double, std::milli>(exchange.endedAt - exchange.sendingAt).count();
    return QStringLiteral("time %1 ms (floor %2 ms)").arg(took, 0, 'f', 1).arg(floorMilliseconds(exchange.sent, exchange.expected, baudOfSpeed(speed)), 0, 'f', 1);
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

} // namespace

int runScript(const CmdOptions &options, PortObject &port, ScriptOutput &out)
{
    if (!argumentsAccepted(options))
        return usageError;
    try {
        DMX::openport(options.port, options.speed, port);
    } catch (const LinkError &error) {
        complain(error.message());
        return portFailed;
    }
    Commands::Session session(options.channels);
    ChannelTracker channels;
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
