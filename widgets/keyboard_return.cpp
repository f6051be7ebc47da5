#include "widgets/keyboard_return.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include <algorithm>

namespace {

// Menus, tooltips and lists that drop down take the keyboard only while they
// are open and give it back themselves.
bool isOwnWindow(const QWidget &widget)
{
    return widget.isWindow() && (widget.windowFlags() & Qt::Popup) != Qt::Popup;
}

} // namespace

bool KeyboardReturn::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if ((type != QEvent::WindowActivate && type != QEvent::WindowDeactivate) || !watched->isWidgetType())
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    if (!isOwnWindow(*widget))
        return false;
    if (type == QEvent::WindowActivate) {
        noteActivated(widget);
        return false;
    }
    // A window loses the keyboard as it is hidden (closed, a dialog done)
    // before it is off the screen; when the operator goes to another
    // program, or the system minimizes the window, it is not being hidden
    // and the keyboard is left where it went.
    if (widget->testAttribute(Qt::WA_WState_Hidden)) {
        const QPointer<QWidget> closed(widget);
        QMetaObject::invokeMethod(this, [this, closed] { returnFrom(closed); }, Qt::QueuedConnection);
    }
    return false;
}

void KeyboardReturn::noteActivated(QWidget *window)
{
    lastActive_.removeIf([window](const QPointer<QWidget> &seen) { return !seen || seen == window; });
    lastActive_.prepend(window);
}

// Once the window closed is off the screen: unless another window has the
// keyboard by then (a window manager's choice, or one just shown), the one
// it belongs to takes it, else the one used last.
void KeyboardReturn::returnFrom(const QWidget *closed)
{
    if (QApplication::activeWindow())
        return;
    QWidget *next = closed && closed->parentWidget() ? closed->parentWidget()->window() : nullptr;
    if (!next || !next->isVisible())
        next = lastUsedBesides(closed);
    if (next)
        next->activateWindow();
}

QWidget *KeyboardReturn::lastUsedBesides(const QWidget *closed) const
{
    const auto seen = std::find_if(lastActive_.begin(), lastActive_.end(), [closed](const QPointer<QWidget> &window) {
        return window && window != closed && window->isVisible();
    });
    return seen == lastActive_.end() ? nullptr : seen->data();
}

void returnKeyboardOnClose(QApplication &app)
{
    app.installEventFilter(new KeyboardReturn(&app));
}
