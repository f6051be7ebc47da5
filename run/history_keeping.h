#pragma once
// Where a run is kept when it ends: first in the station's queue, whole,
// so that no server, lock, full disk or ending of the program can lose it;
// then in the history, with the runs that waited there before it; what
// could not go waits in the queue for the next chance (the next run, a
// history or yield command, the window's next look, history --sync).

#include "boardtest/run_record.h"
#include "history/history_target.h"
#include "history/run_queue.h"

#include <QJsonObject>
#include <QString>

#include <optional>

// The run put into the station's queue, whole, before anything is sent:
// Queued ("not sent yet"), or NotKept when the queue cannot take it.
// Nothing when the choice is to keep no history.
std::optional<BoardTest::KeptIn> queueRun(const HistoryChoice &choice, const QJsonObject &report,
                                          const QString &runId);
// Then sent, with the runs that waited before it: where it is kept now.
BoardTest::KeptIn sendRun(const HistoryChoice &choice, const QJsonObject &report, const QString &runId,
                          const BoardTest::KeptIn &queued);

// Whether the history can take runs now, for a line that must not test
// without it: "cannot write the history to …: …", or nothing.
std::optional<QString> historyReady(const HistoryChoice &choice);

// The runs waiting on this station for `target`, sent to it now when there
// are any (opening it to write only then). Nothing when none waited.
std::optional<Sending> sendQueued(const HistoryTarget &target);

// "cannot write the history to …: …".
QString cannotWriteHistory(const QString &where, const QString &why);
