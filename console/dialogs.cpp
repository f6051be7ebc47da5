#include "console/dialogs.h"

#include <QGuiApplication>
#include <QInputDialog>
#include <QMessageBox>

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

void QtDialogs::tell(const QString &message) { showMessage(QMessageBox::NoIcon, message); }

void QtDialogs::warn(const QString &message) { showMessage(QMessageBox::Warning, message); }
