#include "program_run.h"

#include <QProcess>

ProgramRun runProgram(const QString &path, const QStringList &arguments, const QProcessEnvironment &environment,
                      int timeoutMs)
{
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(path, arguments);
    ProgramRun run;
    if (!program.waitForFinished(timeoutMs)) {
        program.kill();
        program.waitForFinished();
        return run;
    }
    run.status = program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
    run.out = QString::fromUtf8(program.readAllStandardOutput());
    run.err = QString::fromUtf8(program.readAllStandardError());
    return run;
}
