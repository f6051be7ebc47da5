#pragma once
// The traffic log: records of the bytes sent and received, appended to a
// multi-line field that the operator can also type into. Lengths count each
// line end as the two characters CR LF, the way the log's text is defined.

#include "link/byte_buffer.h"

#include <QList>
#include <QPlainTextEdit>
#include <QString>

class QAction;

class TrafficLog final : public QPlainTextEdit {
public:
    static constexpr qsizetype cutAbove = 30000;
    static constexpr qsizetype keepAfterCut = 20000;

    explicit TrafficLog(QWidget *parent);

    // The log's text with CR LF line ends, and its length counted the same way.
    static QString text(const QPlainTextEdit &log);
    qsizetype length();

    // One record: the cut when the log has grown past 30000 characters, the
    // header "t n bytes", a repaint so the header shows during a slow
    // exchange, then the value line.
    void cprint(const QString &t, ConstByteSpan s, ByteCount n);

    // One line of the program's own, under the same length rule.
    void logline(const QString &line);

    // Entries offered after the field's own in its context menu.
    void addMenuAction(QAction *action);

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void cutIfLong();
    void keepTail(qsizetype keep);
    void appendAtEnd(const QString &text);
    void noteTypedLineSeparators(int position, int added);
    void mendLineSeparators();

    QList<QAction *> menuActions_;
    bool appending_ = false;
    bool lineSeparatorsTyped_ = false;
};
