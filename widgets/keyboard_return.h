#pragma once
// When the window in use closes, a window manager hands the keyboard to the
// window the operator was in before. A bare X server (a test bench, a kiosk
// on the production line) has no window manager, and after a message or the
// Board test window closed the next key went nowhere. This does what a window
// manager would: the window closed hands the keyboard back to the window it
// belongs to, or else to the one used before it.

#include <QList>
#include <QObject>
#include <QPointer>

class QApplication;
class QWidget;

class KeyboardReturn : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void noteActivated(QWidget *window);
    void returnFrom(const QWidget *closed);
    QWidget *lastUsedBesides(const QWidget *closed) const;

    QList<QPointer<QWidget>> lastActive_; // the most recent first
};

// Watches every window of `app` from now on.
void returnKeyboardOnClose(QApplication &app);
