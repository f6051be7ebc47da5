/*
 * Puts questions and messages to the operator in modal Qt boxes, each call blocking until the box
 * is closed. The message boxes show plain text, so markup in a message appears as typed. A
 * cancelled entry, file or folder becomes nullopt, while choose falls back to its last answer and
 * confirm to false. Only confirm narrows the keyboard, with an event filter on the box and its
 * buttons.
 */
#include "widgets/dialogs.h"

#include <QFileDialog>
#include <QKeyEvent>
#include <QGuiApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace {

void showMessage(QMessageBox::Icon icon, const QString &message)
{
    QMessageBox box(icon, QGuiApplication::applicationDisplayName(), message, QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

// Lets through only the keys that move between the buttons, press one or
// leave the box; a letter would otherwise press the button it underlines.
class OnlyButtonKeys final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        // Shift is left out on purpose of this test: a scanner's capital Y is swallowed below,
        // while Alt+Y goes through and presses its button.
        if (key->modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier))
            return false;
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Space:
            return false;
        default:
            // True ends the key press here, before the watched box or button sees it.
            return true;
        }
    }
};

} // namespace

std::optional<QString> QtDialogs::ask(const QString &prompt, const QString &defaultAnswer)
{
    bool accepted = false;
    const QString answer = QInputDialog::getText(nullptr, QGuiApplication::applicationDisplayName(), prompt,
                                                 QLineEdit::Normal, defaultAnswer, &accepted);
    // The flag tells an empty answer that was accepted from a cancelled one.
    if (!accepted)
        return std::nullopt;
    return answer;
}

QString QtDialogs::choose(const QString &question, const QStringList &answers)
{
    QMessageBox box(QMessageBox::Question, QGuiApplication::applicationDisplayName(), question);
    box.setTextFormat(Qt::PlainText);
    QList<QAbstractButton *> buttons;
    for (qsizetype i = 0; i < answers.size(); ++i) {
        // A single answer is both first and last, so it is the default and Escape's as well.
        const bool last = i + 1 == answers.size();
        buttons << box.addButton(answers[i], last ? QMessageBox::RejectRole : QMessageBox::AcceptRole);
    }
    // first() and last() below need at least one button.
    if (buttons.isEmpty())
        return {};
    box.setDefaultButton(qobject_cast<QPushButton *>(buttons.first()));
    box.setEscapeButton(buttons.last());
    box.exec();
    // Looked up by position, so the caller gets its own wording back. If no listed button was
    // clicked the index is -1, and the last answer is returned.
    const qsizetype chosen = buttons.indexOf(box.clickedButton());
    return answers[chosen >= 0 ? chosen : answers.size() - 1];
}

bool QtDialogs::confirm(const QString &title, const QString &question, const QString &yes)
{
    QMessageBox box(QMessageBox::Question, title, question);
    box.setTextFormat(Qt::PlainText);
    QAbstractButton *no = box.addButton(QStringLiteral("&No"), QMessageBox::RejectRole);
    QAbstractButton *accept = box.addButton(yes, QMessageBox::AcceptRole);
    box.setDefaultButton(qobject_cast<QPushButton *>(no));
    box.setEscapeButton(no);
    // Declared after the box and so destroyed before it; Qt drops a destroyed filter by itself.
    OnlyButtonKeys filter;
    box.installEventFilter(&filter);
    // A key press goes to the focused button first and reaches the box only if the button ignores
    // it, so both are watched.
    for (QAbstractButton *button : {no, accept})
        button->installEventFilter(&filter);
    box.exec();
    return box.clickedButton() == accept;
}

std::optional<QString> QtDialogs::askFileToSave(const QString &title, const QString &suggested,
                                                const QString &filter)
{
    const QString file = QFileDialog::getSaveFileName(nullptr, title, suggested, filter);
    if (file.isEmpty())
        return std::nullopt;
    return file;
}

std::optional<QString> QtDialogs::askFolder(const QString &title, const QString &suggested)
{
    const QString folder = QFileDialog::getExistingDirectory(nullptr, title, suggested);
    if (folder.isEmpty())
        return std::nullopt;
    return folder;
}

void QtDialogs::tell(const QString &message) { showMessage(QMessageBox::NoIcon, message); }

void QtDialogs::warn(const QString &message) { showMessage(QMessageBox::Warning, message); }
