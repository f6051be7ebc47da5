/*
 * Translates between two ways of naming a place in the log: a screen reader counts characters from
 * the start, the log keeps a line and a column. Requests turn offsets into positions and act on
 * the widget; answers turn positions back into offsets. The text is read from the log when asked
 * for, so no copy here can fall behind. The factory at the end is how Qt comes by this interface
 * for a log.
 */
#include "console/traffic_log_accessible.h"

#include "console/traffic_log.h"

#include <QAccessibleWidget>

namespace {

class TrafficLogAccessible final : public QAccessibleWidget,
                                   public QAccessibleTextInterface,
                                   public QAccessibleEditableTextInterface {
public:
    explicit TrafficLogAccessible(TrafficLog *log) : QAccessibleWidget(log, QAccessible::EditableText) {}

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // The casts matter: with several base classes each interface lies at its own address
        // within the object, and a void pointer keeps no type by which Qt could adjust it later.
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        if (type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.editable = true;
        state.multiLine = true;
        state.selectableText = true;
        return state;
    }

    QString text(QAccessible::Text t) const override
    {
        // The whole text is the widget's value; name, description and the rest come from the base
        // class.
        if (t == QAccessible::Value)
            return log()->lines().text(u"\n");
        return QAccessibleWidget::text(t);
    }

    // QAccessibleTextInterface
    void selection(int selectionIndex, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = 0;
        // The log has one selection, numbered 0. For another number, or with anchor and caret
        // together, both offsets stay at the 0 set above.
        if (selectionIndex != 0 || log()->anchor() == log()->caret())
            return;
        *startOffset = offset(std::min(log()->anchor(), log()->caret()));
        *endOffset = offset(std::max(log()->anchor(), log()->caret()));
    }
    int selectionCount() const override { return log()->anchor() == log()->caret() ? 0 : 1; }
    void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }
    // Collapses the selection onto the caret, so the caret does not move.
    void removeSelection(int) override { log()->setSelection(log()->caret(), log()->caret()); }
    void setSelection(int, int startOffset, int endOffset) override
    {
        log()->setSelection(position(startOffset), position(endOffset));
    }
    int cursorPosition() const override { return offset(log()->caret()); }
    void setCursorPosition(int at) override { log()->setSelection(position(at), position(at)); }
    QString text(int startOffset, int endOffset) const override
    {
        // A line end is one character here: lines "ab" and "c" read as "ab\nc", so offset 3 is the
        // "c".
        return log()->lines().text(u"\n").mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return static_cast<int>(log()->lines().characterCount()); }
    QRect characterRect(int at) const override
    {
        // The log answers in viewport coordinates, while accessibility works in screen
        // coordinates; offsetAtPoint() converts the other way.
        const QRect rect = log()->characterRect(position(at));
        return QRect(log()->viewport()->mapToGlobal(rect.topLeft()), rect.size());
    }
    int offsetAtPoint(const QPoint &point) const override
    {
        return offset(log()->positionAt(log()->viewport()->mapFromGlobal(point)));
    }
    void scrollToSubstring(int startIndex, int) override { log()->ensureVisible(position(startIndex)); }
    QString attributes(int, int *startOffset, int *endOffset) const override
    {
        *startOffset = 0;
        *endOffset = characterCount();
        return QString();
    }

    // QAccessibleEditableTextInterface
    void deleteText(int startOffset, int endOffset) override { replaceText(startOffset, endOffset, QString()); }
    // An insertion replaces the empty range at that offset, as a deletion puts no text in place of
    // its range; both edits thus go through replaceText().
    void insertText(int at, const QString &text) override { replaceText(at, at, text); }
    void replaceText(int startOffset, int endOffset, const QString &text) override
    {
        log()->replaceRange(position(startOffset), position(endOffset), text);
    }

private:
    TrafficLog *log() const { return static_cast<TrafficLog *>(widget()); }
    int offset(LogPosition at) const { return static_cast<int>(log()->lines().offsetOf(at)); }
    LogPosition position(int at) const { return log()->lines().positionAt(at); }
};

QAccessibleInterface *trafficLogInterface(const QString &, QObject *object)
{
    // The class name is ignored in favour of the object's real type. Null for other objects leaves
    // them to Qt's other factories.
    if (auto *log = qobject_cast<TrafficLog *>(object))
        return new TrafficLogAccessible(log);
    return nullptr;
}

} // namespace

void installTrafficLogAccessibility()
{
    // A static local is initialised once, so calling this again does not install the factory
    // twice.
    static const bool installed = [] {
        QAccessible::installFactory(trafficLogInterface);
        return true;
    }();
    Q_UNUSED(installed);
}
