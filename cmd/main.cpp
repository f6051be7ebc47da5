// q417-cmd: the board's six commands from a script, with the same frames,
// pauses and reply windows as the test window's buttons, and verify, which
// reads the channels back and checks them against the values sent.

#include "cmd/board_test_run.h"
#include "cmd/cmd_options.h"
#include "cmd/complain.h"
#include "cmd/history_commands.h"
#include "cmd/exit_status.h"
#include "cmd/interruption.h"
#include "cmd/script_output.h"
#include "cmd/script_run.h"
#include "serial/qt_serial_port.h"

#include <QCoreApplication>

namespace {

using namespace ExitStatus;

// Standard output that could not be written outranks every other status of
// the commands: what came back can no longer be told.
int withOutput(int status, ScriptOutput &out)
{
    out.finish();
    if (!out.failed())
        return status;
    complain(QStringLiteral("cannot write to standard output: %1").arg(out.failure()));
    return outputFailed;
}

int runAndTell(const ParsedCommandLine &parsed, ScriptOutput &out)
{
    if (const auto *shown = std::get_if<ShowText>(&parsed)) {
        out.write(shown->text);
        return withOutput(allComplete, out);
    }
    if (const auto *error = std::get_if<UsageError>(&parsed)) {
        complain(error->message + QStringLiteral(" (see q417-cmd --help)"));
        return usageError;
    }
    if (const auto *history = std::get_if<ShowHistory>(&parsed))
        return withOutput(showHistory(history->query, out), out);
    const auto &options = std::get<CmdOptions>(parsed);
    if (options.test) {
        Interruption::installForTest();
        return runBoardTest(options.speed, *options.test, out);
    }
    Interruption::install();
    QtSerialPort port;
    return withOutput(runScript(options, port, out), out);
}

} // namespace

int main(int argc, char *argv[])
{
    // QSerialPort watches its line through the application's event machinery.
    QCoreApplication app(argc, argv);
    ScriptOutput out(stdout);
    return runAndTell(parseCommandLine(QCoreApplication::arguments().mid(1)), out);
}
