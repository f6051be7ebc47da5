#pragma once
// Runs one of our programs the way a script does and keeps what it said.

#include <QByteArray>
#include <QJsonObject>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

struct ProgramRun {
    int status = -1; // -1: it crashed, or did not end within the time given
    QString out;
    QString err;
};

ProgramRun runProgram(const QString &path, const QStringList &arguments,
                      const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment(),
                      int timeoutMs = 30000);

// q417-cmd as built, run so.
ProgramRun runCmd(const QStringList &arguments, int timeoutMs = 60000);

// A file's bytes; none when it cannot be read.
QByteArray fileBytes(const QString &path);
// A file read as a JSON object; an empty one when it is not.
QJsonObject jsonFile(const QString &path);

// A program's output as lines, without the empty one after the last line end.
QStringList linesOf(const QString &out);
