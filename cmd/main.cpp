// q417-cmd: the board's six commands from a script, with the same frames,
// pauses and reply windows as the test window's buttons, and verify, which
// reads the channels back and checks them against the values sent.

#include "cmd/board_test_run.h"
#include "cmd/cmd_options.h"
#include "cmd/complain.h"
#include "cmd/exit_status.h"
#include "cmd/interruption.h"
#include "cmd/script_output.h"
#include "cmd/script_run.h"
#include "link/qt_serial_port.h"

#include <QCoreApplication>

namespace {

using namespace ExitStatus;

int run(const CmdOptions &options, ScriptOutput &out)
{
    if (options.test)
        return runBoardTest(options.port, options.speed, *options.test, out);
    QtSerialPort port;
    return runScript(options, port, out);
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
