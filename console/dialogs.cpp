/*
 * Shows the console's questions and messages in Qt's modal boxes, so each call returns only once
 * the operator has closed the box, and a cancelled question comes back as nullopt.
 */
#include "console/dialogs.h"

#include <QFileDialog>
#include <QGuiApplication>
#include <QInputDialog>
#include <QMessageBox>

namespace {

void showMessage(QMessageBox::Icon icon, const QString &message)
{
    QMessageBox box(icon, QGuiApplication::applicationDisplayName(), message, QMessageBox::Ok);
    // A message may quote a path or a system's error text; left to detect the format, Qt could
    // render parts of it as markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

} // namespace

std::optional<QString> QtDialogs::ask(const QString &prompt, const QString &defaultAnswer)
{
    bool accepted = false;
    const QString answer = QInputDialog::getText(nullptr, QGuiApplication::applicationDisplayName(), prompt,
                                                 QLineEdit::Normal, defaultAnswer, &accepted);
    // The flag decides, not the text: an emptied field confirmed with OK is still an answer.
    if (!accepted)
        return std::nullopt;
    return answer;
}

std::optional<QString> QtDialogs::askFileToSave(const QString &title, const QString &suggested)
{
    const QString file = QFileDialog::getSaveFileName(nullptr, title, suggested,
                                                      QStringLiteral("Text files (*.txt);;All files (*)"));
    if (file.isEmpty())
        return std::nullopt;
    return file;
}

void QtDialogs::tell(const QString &message) { showMessage(QMessageBox::NoIcon, message); }

void QtDialogs::warn(const QString &message) { showMessage(QMessageBox::Warning, message); }
