// What the operator may type where a number is wanted.

#include "base/entry_number.h"

#include <QTest>

// Runs one table of typed texts through two readings: wholeNumber16, which takes whole numbers
// only, and roundedNumber16, which also takes a decimal fraction. A row says for each reading
// whether a value comes back and which, and numbers checks both on the same text. decimalValue,
// which gives a double, has a short test of its own.
class EntryNumberTest : public QObject {
    Q_OBJECT
private slots:
    void numbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("whole");       // a whole number that fits 16 bits
        QTest::addColumn<int>("wholeValue");
        QTest::addColumn<bool>("rounded");     // rounds to a number that fits 16 bits
        QTest::addColumn<int>("roundedValue");
        QTest::newRow("plain") << "300" << true << 300 << true << 300;
        QTest::newRow("spaces and sign") << " \t+12 " << true << 12 << true << 12;
        QTest::newRow("minus zero") << "-0" << true << 0 << true << 0;
        QTest::newRow("leading zeros") << "00042" << true << 42 << true << 42;
        QTest::newRow("largest") << "32767" << true << 32767 << true << 32767;
        QTest::newRow("smallest") << "-32768" << true << -32768 << true << -32768;
        // Where a flag is false no value is compared; the 0 after it only fills the column.
        QTest::newRow("one too large") << "32768" << false << 0 << false << 0;
        QTest::newRow("one too small") << "-32769" << false << 0 << false << 0;
        // A tie goes to the even neighbour: 2.5 gives 2, 3.5 gives 4.
        QTest::newRow("half rounds to even, down") << "2.5" << false << 0 << true << 2;
        QTest::newRow("half rounds to even, up") << "3.5" << false << 0 << true << 4;
        QTest::newRow("negative half") << "-2.5" << false << 0 << true << -2;
        // As a double this text would be exactly 2.5 and round to 2; 3 comes out only if the last
        // digit still counts.
        QTest::newRow("just over a half") << "2.50000000000000000001" << false << 0 << true << 3;
        QTest::newRow("fraction only") << ".4" << false << 0 << true << 0;
        QTest::newRow("trailing point") << "7." << false << 0 << true << 7;
        // The tie goes to 32768, one past the range, so the range must be checked after rounding.
        QTest::newRow("rounds out of range") << "32767.5" << false << 0 << false << 0;
        QTest::newRow("empty") << "" << false << 0 << false << 0;
        QTest::newRow("spaces only") << "   " << false << 0 << false << 0;
        QTest::newRow("sign only") << "-" << false << 0 << false << 0;
        QTest::newRow("point only") << "." << false << 0 << false << 0;
        QTest::newRow("letters") << "abc" << false << 0 << false << 0;
        QTest::newRow("hexadecimal") << "0x10" << false << 0 << false << 0;
        QTest::newRow("exponent") << "1e3" << false << 0 << false << 0;
        QTest::newRow("inner space") << "1 2" << false << 0 << false << 0;
        QTest::newRow("newline inside") << "1\n2" << false << 0 << false << 0;
        // Spaces and a tab around a number are accepted, a newline is not, even at the end.
        QTest::newRow("trailing newline") << "12\n" << false << 0 << false << 0;
        // Unicode calls these digits too, but only 0 to 9 count.
        QTest::newRow("arabic-indic digits") << QString::fromUtf8("\u0661\u0662") << false << 0 << false << 0;
        QTest::newRow("fullwidth digits") << QString::fromUtf8("\uff11") << false << 0 << false << 0;
        QTest::newRow("100000 digits") << QString(100000, u'9') << false << 0 << false << 0;
    }
    void numbers()
    {
        QFETCH(QString, text);
        QFETCH(bool, whole);
        QFETCH(int, wholeValue);
        QFETCH(bool, rounded);
        QFETCH(int, roundedValue);
        const auto w = wholeNumber16(text);
        QCOMPARE(w.has_value(), whole);
        // A failed QCOMPARE leaves the function, so w holds a value wherever it is dereferenced.
        if (whole)
            QCOMPARE(int(*w), wholeValue);
        const auto r = roundedNumber16(text);
        QCOMPARE(r.has_value(), rounded);
        if (rounded)
            QCOMPARE(int(*r), roundedValue);
    }

    void realValueKeepsTheFraction()
    {
        QCOMPARE(decimalValue("0.4"), std::optional<double>(0.4));
        QCOMPARE(decimalValue(" -2 "), std::optional<double>(-2.0));
        QCOMPARE(decimalValue("1e3"), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(EntryNumberTest)
#include "test_entry_number.moc"
