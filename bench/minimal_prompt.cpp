// The yardstick for the tester's start-up: the smallest Qt Widgets program
// that asks one question in an input dialog, as the tester's first prompt
// does. Its window title is its application name, like the tester's.

#include <QApplication>
#include <QInputDialog>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QInputDialog::getText(nullptr, QApplication::applicationDisplayName(), QStringLiteral("Comm port number?"),
                          QLineEdit::Normal, QStringLiteral("1"));
    return 0;
}
