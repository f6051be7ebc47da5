#pragma once
// A main window on a scripted port, with what the tests read from it.

#include "console/main_window.h"
#include "console/traffic_log.h"
#include "fake_port.h"
#include "scripted_dialogs.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <QLineEdit>
#include <QPushButton>

struct WindowFixture {
    explicit WindowFixture(CommPort commport = CommPort(std::int16_t(1)), std::int16_t speed = 0)
        : window(commport, speed, std::unique_ptr<PortObject>(fakeOwned), dialogs)
    {
    }

    FakePort &port() { return *fake; }
    TrafficLog &log() { return *window.findChild<TrafficLog *>("Text5"); }
    QString logText() { return log().text(); }
    QLineEdit &entry(int number) { return *window.findChild<QLineEdit *>(QStringLiteral("Text%1").arg(number)); }
    QString label(int index) { return window.findChild<QLabel *>(QStringLiteral("Label1_%1").arg(index))->text(); }
    QPushButton &button(const QString &name) { return *window.findChild<QPushButton *>(name); }

    // The entries of the log's context menu, opened by the menu key with the
    // focus in the log ("-" for a separator). The window must be shown.
    QStringList logMenuEntries()
    {
        QStringList entries;
        QTimer::singleShot(0, [&] {
            if (QMenu *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
                for (QAction *action : menu->actions())
                    entries << (action->isSeparator() ? QStringLiteral("-") : action->text());
                menu->close();
            }
        });
        log().setFocus();
        const QPoint at = log().cursorRect().center();
        QContextMenuEvent press(QContextMenuEvent::Keyboard, at, log().viewport()->mapToGlobal(at));
        QApplication::sendEvent(log().viewport(), &press);
        return entries;
    }

    ScriptedDialogs dialogs;
    FakePort *fakeOwned = new FakePort; // handed to the window, which owns it
    FakePort *fake = fakeOwned;
    Main window;
};
