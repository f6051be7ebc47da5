#pragma once
// Runs q417-board for a test: starts it, learns its device path and reads
// what it reports, one line per frame received and per answer sent.

#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

class BoardProcess {
public:
    explicit BoardProcess(const QStringList &options = {});
    ~BoardProcess();
    BoardProcess(const BoardProcess &) = delete;
    BoardProcess &operator=(const BoardProcess &) = delete;

    bool started() const { return !device_.isEmpty(); }
    const QString &device() const { return device_; }

    // Every line reported after the device path, as far as it has come.
    QStringList lines();
    // Lines that start with this word ("frame", "reply", ...).
    QStringList lines(const QString &word);
    // Waits up to `ms` until `count` lines start with `word`.
    bool waitForLines(const QString &word, int count, int ms = 5000);
    // Waits up to `ms` for the board to end by itself.
    bool waitForExit(int ms = 5000);

private:
    void collect();

    // The board reports to a file, not a pipe: a pipe nobody drains during a
    // long run would fill up and stall the board.
    QTemporaryDir dir_;
    QFile report_;
    QProcess process_;
    QString device_;
    QStringList lines_;
    QByteArray partial_;
};
