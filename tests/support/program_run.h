#pragma once
// Runs one of our programs the way a script does and keeps what it said.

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
