#include "widgets/dialogs.h"

#include <QFileDialog>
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

} // namespace

std::optional<QString> QtDialogs::ask(const QString &prompt, const QString &defaultAnswer)
{
    bool accepted = false;
    const QString answer = QInputDialog::getText(nullptr, QGuiApplication::applicationDisplayName(), prompt,
                                                 QLineEdit::Normal, defaultAnswer, &accepted);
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
        const bool last = i + 1 == answers.size();
        buttons << box.addButton(answers[i], last ? QMessageBox::RejectRole : QMessageBox::AcceptRole);
    }
    if (buttons.isEmpty())
        return {};
    box.setDefaultButton(qobject_cast<QPushButton *>(buttons.first()));
    box.setEscapeButton(buttons.last());
    box.exec();
    const qsizetype chosen = buttons.indexOf(box.clickedButton());
    return answers[chosen >= 0 ? chosen : answers.size() - 1];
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
