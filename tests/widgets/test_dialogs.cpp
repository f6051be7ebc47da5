// The question whose safe answer is No, as the operator meets it: No is the
// default and Escape's, Alt and the underlined letter answer, and a barcode
// scanner typing the next serial number and Enter into it answers No.

#include "widgets/dialogs.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

struct Key {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

} // namespace

Q_DECLARE_METATYPE(QList<Key>)

class DialogsTest : public QObject {
    Q_OBJECT
private slots:
    void aQuestionWhoseSafeAnswerIsNo_data()
    {
        QTest::addColumn<QList<Key>>("keys");
        QTest::addColumn<bool>("answered"); // the keys closed the box
        QTest::addColumn<bool>("yes");
        QTest::newRow("Enter") << QList<Key>{{Qt::Key_Return}} << true << false;
        QTest::newRow("Escape") << QList<Key>{{Qt::Key_Escape}} << true << false;
        QTest::newRow("Alt+N") << QList<Key>{{Qt::Key_N, Qt::AltModifier}} << true << false;
        QTest::newRow("Alt+Y") << QList<Key>{{Qt::Key_Y, Qt::AltModifier}} << true << true;
        QTest::newRow("Y alone") << QList<Key>{{Qt::Key_Y}} << false << false;
        QTest::newRow("N alone") << QList<Key>{{Qt::Key_N}} << false << false;
        QTest::newRow("a scanner's YES-0042 and Enter")
            << QList<Key>{{Qt::Key_Y, Qt::ShiftModifier}, {Qt::Key_E, Qt::ShiftModifier}, {Qt::Key_S, Qt::ShiftModifier},
                          {Qt::Key_Minus}, {Qt::Key_0}, {Qt::Key_0}, {Qt::Key_4}, {Qt::Key_2}, {Qt::Key_Return}}
            << true << false;
    }
    void aQuestionWhoseSafeAnswerIsNo()
    {
        QFETCH(QList<Key>, keys);
        QFETCH(bool, answered);
        QFETCH(bool, yes);
        QString title, question;
        bool closed = false;
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            title = box->windowTitle();
            question = box->text();
            if (!QTest::qWaitForWindowActive(box))
                return box->done(QMessageBox::Cancel);
            for (const Key &key : keys)
                QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : box, key.key,
                                key.modifiers);
            // A button pressed by its key is clicked a moment later.
            closed = QTest::qWaitFor([box] { return !box->isVisible(); }, 500);
            if (!closed)
                box->done(QMessageBox::Cancel); // the test's own way out
        });
        QtDialogs dialogs;
        const bool answer = dialogs.confirm(QStringLiteral("Socket 2"),
                                            QStringLiteral("SN-0042 passed at 10:41 today. Test it again?"),
                                            QStringLiteral("&Yes"));
        QCOMPARE(title, QStringLiteral("Socket 2"));
        QCOMPARE(question, QStringLiteral("SN-0042 passed at 10:41 today. Test it again?"));
        QCOMPARE(closed, answered);
        QCOMPARE(answer, yes);
    }
};

QTEST_MAIN(DialogsTest)
#include "test_dialogs.moc"
