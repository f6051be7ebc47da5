#include "board_process.h"

#include <QElapsedTimer>

BoardProcess::BoardProcess(const QStringList &options)
{
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(QStringLiteral(Q417_BOARD_PATH), options);
    QElapsedTimer clock;
    clock.start();
    while (device_.isEmpty() && clock.elapsed() < 5000 && process_.state() != QProcess::NotRunning) {
        collect(100);
        if (!lines_.isEmpty())
            device_ = lines_.takeFirst();
    }
}

BoardProcess::~BoardProcess()
{
    if (process_.state() != QProcess::NotRunning) {
        process_.terminate();
        if (!process_.waitForFinished(3000))
            process_.kill();
        process_.waitForFinished(3000);
    }
}

void BoardProcess::collect(int waitMs)
{
    if (process_.state() != QProcess::NotRunning && process_.bytesAvailable() == 0)
        process_.waitForReadyRead(waitMs);
    partial_ += process_.readAllStandardOutput();
    qsizetype end;
    while ((end = partial_.indexOf('\n')) >= 0) {
        lines_ << QString::fromUtf8(partial_.left(end));
        partial_.remove(0, end + 1);
    }
}

QStringList BoardProcess::lines()
{
    collect(0);
    return lines_;
}

QStringList BoardProcess::lines(const QString &word)
{
    QStringList matching;
    for (const QString &line : lines())
        if (line == word || line.startsWith(word + u' '))
            matching << line;
    return matching;
}

bool BoardProcess::waitForLines(const QString &word, int count, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (lines(word).size() < count) {
        if (clock.elapsed() > ms)
            return false;
        collect(50);
    }
    return true;
}

bool BoardProcess::waitForExit(int ms)
{
    const bool ended = process_.state() == QProcess::NotRunning || process_.waitForFinished(ms);
    collect(0);
    return ended;
}
