/*
 * Runs the board program as a child process whose standard output goes to a file, and turns that
 * file into lines as it grows. The constructor takes the first line out as the device path. The
 * queries and waits go through collect(), which reads what has been added since the last call.
 */
#include "board_process.h"

#include <QElapsedTimer>
#include <QThread>

BoardProcess::BoardProcess(const QStringList &options)
    : report_(dir_.filePath(QStringLiteral("board.out")))
{
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.setStandardOutputFile(report_.fileName());
    process_.start(QStringLiteral(Q417_BOARD_PATH), options);
    QElapsedTimer clock;
    clock.start();
    // Gives up after 5 seconds or when the process ends; device_ then stays empty, which started()
    // shows.
    while (device_.isEmpty() && clock.elapsed() < 5000 && process_.state() != QProcess::NotRunning) {
        collect();
        if (!lines_.isEmpty())
            device_ = lines_.takeFirst();
        else
            QThread::msleep(10);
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

void BoardProcess::collect()
{
    if (!report_.isOpen() && !report_.open(QIODevice::ReadOnly))
        return;
    partial_ += report_.readAll();
    qsizetype end;
    // An unfinished line stays in partial_ until its end arrives, so no UTF-8 character is decoded
    // in halves.
    while ((end = partial_.indexOf('\n')) >= 0) {
        lines_ << QString::fromUtf8(partial_.left(end));
        partial_.remove(0, end + 1);
    }
}

QStringList BoardProcess::lines()
{
    collect();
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
        QThread::msleep(20);
    }
    return true;
}

bool BoardProcess::waitForExit(int ms)
{
    // The state is checked first because waitForFinished() returns false for a process that has
    // already ended.
    const bool ended = process_.state() == QProcess::NotRunning || process_.waitForFinished(ms);
    collect();
    return ended;
}
