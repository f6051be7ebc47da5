/*
 * Starts a program, waits for it up to a time limit and hands back its exit code and decoded
 * output, with small readers that turn files and output into values to compare.
 */
#include "program_run.h"

#include <QFile>
#include <QJsonDocument>
#include <QProcess>

ProgramRun runProgram(const QString &path, const QStringList &arguments, const QProcessEnvironment &environment,
                      int timeoutMs)
{
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(path, arguments);
    ProgramRun run;
    // A program that could not be started comes this way too: status stays -1 and both texts stay
    // empty, even if some output had come.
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

ProgramRun runCmd(const QStringList &arguments, int timeoutMs)
{
    return runProgram(QStringLiteral(Q417_CMD_PATH), arguments, QProcessEnvironment::systemEnvironment(), timeoutMs);
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QJsonObject jsonFile(const QString &path) { return QJsonDocument::fromJson(fileBytes(path)).object(); }

QStringList linesOf(const QString &out)
{
    QStringList lines = out.split(u'\n');
    // split gives at least one piece, so last() exists even for empty output, which ends as no
    // lines.
    if (lines.last().isEmpty())
        lines.removeLast();
    return lines;
}
