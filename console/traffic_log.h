#pragma once
// The traffic log: records of the bytes sent and received, appended to a
// multi-line field that the operator can also type into, select in and copy
// from. Lengths count each line end as the two characters CR LF, the way the
// log's text is defined.
//
// A field of our own rather than Qt's text edit: a record of 513 values is a
// line of 2,000 characters, and Qt's edit lays out and draws all of it, and
// redraws the whole field, for every line added. This one keeps the text as
// lines, draws only what changed and only the part of a line that is in view,
// and scrolls by moving what is already drawn.

#include "console/log_lines.h"
#include "link/byte_buffer.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QList>
#include <QString>

#include <vector>

class QAction;
class QMenu;

class TrafficLog final : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr qsizetype cutAbove = 30000;
    static constexpr qsizetype keepAfterCut = 20000;

    explicit TrafficLog(QWidget *parent);

    // The log's text with CR LF line ends, and its length counted the same way.
    QString text() const { return lines_.text(u"\r\n"); }
    qsizetype length() const { return lines_.length(); }

    // One record: the cut when the log has grown past 30000 characters, the
    // header "t n bytes", drawn at once so it shows during a slow exchange,
    // then the value line.
    void cprint(const QString &t, ConstByteSpan s, ByteCount n);

    // One line of the program's own, under the same length rule.
    void logline(const QString &line);

    // Entries offered after the field's own in its context menu.
    void addMenuAction(QAction *action);

    // What the operator can do by hand, also for tests and the accessibility
    // interface: replace the whole text, type at the caret, place the caret
    // and the selection (offsets count one character per line end).
    void setPlainText(const QString &text);
    void insertPlainText(const QString &text);
    void clear() { setPlainText(QString()); }
    const LogLines &lines() const { return lines_; }
    LogPosition caret() const { return caret_; }
    LogPosition anchor() const { return anchor_; }
    void setSelection(LogPosition anchor, LogPosition caret);
    void replaceRange(LogPosition from, LogPosition to, const QString &text);
    QRect caretRect() const;
    QRect characterRect(LogPosition position) const;
    LogPosition positionAt(QPoint viewportPoint) const;
    QString selectedText() const;
    void ensureVisible(LogPosition position);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    // Room around the text, as in Qt's own text fields.
    static constexpr int margin = 4;
    static constexpr int caretWidth = 1;
    // Characters whose width is kept once measured: every script the log is
    // likely to hold.
    static constexpr std::size_t measuredCharacters = 0x3000;

    // Editing: every change of the text goes through here.
    void edit(LogPosition from, LogPosition to, const QString &text);
    void appendAtEnd(const QString &text);
    void cutIfLong();
    void moveCaret(LogPosition to, bool keepAnchor);
    bool hasSelection() const { return anchor_ != caret_; }
    void deleteSelection();
    void copyTo(int clipboardMode) const;
    void paste(int clipboardMode);
    QMenu *createStandardContextMenu();
    bool handleEditingKey(QKeyEvent *event);
    bool isEditingKey(QKeyEvent *event) const;

    // Geometry: lines are as high as the font's, columns measured in pixels.
    void measureFont();
    qreal advance(QChar c) const;
    qreal columnX(int line, int column) const;
    int columnAt(int line, qreal x) const;
    qreal lineWidth(int line);
    int visibleLines() const;
    int lineTop(int line) const;
    void linesChanged(const LineChange &change);
    void repaintLines(int first, int last);
    QRect linesRect(int first, int last) const;
    void updateScrollBars();
    void restartCaretBlink();
    LogPosition wordStart(LogPosition from, int direction) const;

    LogLines lines_;
    std::vector<qreal> widths_; // per line; negative: not measured yet
    qreal widest_ = 0;
    bool widestKnown_ = true;
    mutable std::vector<qreal> advances_; // per character code, for the first 64Ki
    int dirtyFirst_ = 0; // lines marked to be drawn, in the text's numbering
    int dirtyLast_ = -1;
    int lineHeight_ = 1;
    int ascent_ = 0;

    LogPosition caret_;
    LogPosition anchor_;
    qreal wantedX_ = -1; // the column up and down keep to
    bool caretShown_ = false;
    QBasicTimer caretBlink_;
    bool selectingByMouse_ = false;
    bool renumbering_ = false; // the scroll bar follows lines that keep their place
    QList<QAction *> menuActions_;
};
