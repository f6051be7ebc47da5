/*
 * Turns an unambiguous shortcut on an enabled button into a click; QPushButton handles all else.
 */
#include "widgets/access_key_button.h"

#include <QShortcutEvent>

bool AccessKeyButton::event(QEvent *event)
{
    if (event->type() == QEvent::Shortcut && !static_cast<QShortcutEvent *>(event)->isAmbiguous()
        && isEnabled()) {
        click();
        return true;
    }
    return QPushButton::event(event);
}
