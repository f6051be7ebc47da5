#pragma once
// The traffic log: records of the bytes sent and received, appended to Qt's
// multi-line text field, which the operator can also type into, select in and
// copy from. Lengths count each line end as the two characters CR LF, the way
// the log's text is defined.

#include "serial/byte_buffer.h"

#include <QList>
#include <QPlainTextEdit>
#include <QString>

class QAction;

class TrafficLog final : public QPlainTextEdit {
    Q_OBJECT
public:
    static constexpr qsizetype cutAbove = 30000;
    static constexpr qsizetype keepAfterCut = 20000;

    explicit TrafficLog(QWidget *parent);

    // The log's text with CR LF line ends, and its length counted the same
    // way: a line separator (Shift+Enter, or pasted) shows as a line end and
    // counts as one.
    QString text() const;
    qsizetype length() const;

    // One record: the cut when the log has grown past 30000 characters, the
    // header "t n bytes", drawn at once so it shows during a slow exchange,
    // then the value line. While records are held (below), it waits instead.
    void cprint(const QString &t, ConstByteSpan s, ByteCount n);

    // One line of the program's own, under the same length rule.
    void logline(const QString &line);

    // While held, records and lines wait and go into the field together, in
    // one edit, when putHeldRecords() is called (in an exchange's pause),
    // before the operator's own input, and when holding ends: a long run of
    // exchanges then lays out and draws the log in the pauses, while the
    // board answers, instead of four times between frames. The text comes
    // out the same, length rule and all.
    void holdRecords(bool hold);
    void putHeldRecords();

    // Entries offered after the field's own in its context menu.
    void addMenuAction(QAction *action);

protected:
    bool event(QEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    class OwnEdit;
    void noteAdded(int position, int removed, int added);
    void cutIfLong();
    void removeFront(qsizetype characters);
    void appendAtEnd(const QString &text);
    void insertFieldText(const QString &text); // already as the field holds it
    void caretToEnd();
    void drawNow();
    void layoutAskedToDraw(const QRectF &rect);

    QObject *textControl_ = nullptr; // Qt's, which draws what its layout asks for
    bool appending_ = false;
    int firstBlockAppended_ = -1; // since the view last went to the end

    QList<QAction *> menuActions_;
    bool holding_ = false;
    bool ownEdit_ = false;
    mutable bool mayHoldLineSeparators_ = false;
    // Each entry is what one call added: the length rule goes before each.
    QStringList held_;
};
