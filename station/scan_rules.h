#pragma once
// The rules a scanned serial number meets before its board is sent a frame:
// first those the station knows by itself (a serial number at all, of the
// line's pattern, not under test in another socket), then, once the history
// has answered, those of the board's earlier runs (passed already: ask; failed
// too often: to repair).

#include "station/board_history.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QString>

#include <optional>
#include <vector>

struct SerialInSocket {
    int socket; // counted from 1
    QString serial;
};

struct ScanTaken {
    QString serial;                    // trimmed
    std::optional<QString> refusal;    // why it is not tested
};

// `busy`: the serials the other sockets hold now, looked up, asked about or
// under test.
ScanTaken takeScan(const QString &typed, const std::optional<QRegularExpression> &pattern,
                   const std::vector<SerialInSocket> &busy);

struct PastRuling {
    enum class Next { Test, Ask, Refuse };
    Next next = Next::Test;
    QString words; // the question, or the refusal
};

// `now` tells today from another day.
PastRuling rulePast(const QString &serial, const BoardPast &past, int maxAttempts, const QDateTime &now);

// What the tile says when the question was answered No.
QString notTestedAgain(const QString &serial, const QDateTime &passedAt, const QDateTime &now);
