// Every file the program writes, at a file-size limit (a full disk does the
// same): a write the system takes only part of is a failure, said in words,
// never a shorter file taken as written. Past 16 KiB the system takes part
// of the one write and reports no error at all.

#include "console/log_file.h"
#include "file_size_limit.h"
#include "base/growing_file.h"
#include "base/whole_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <optional>

namespace {

using Writer = std::function<std::optional<QString>(const QString &path, const QByteArray &bytes)>;

QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(cannot be read)");
}

// A report: written whole, as the board test writes its reports.
std::optional<QString> report(const QString &path, const QByteArray &bytes) { return writeWholeFile(path, bytes); }

// The window's Save log.
std::optional<QString> savedLog(const QString &path, const QByteArray &bytes)
{
    return writeLogFile(path, QString::fromLatin1(bytes));
}

// The board test's log as a run writes it: a first record, then `bytes`.
std::optional<QString> growingLog(const QString &path, const QByteArray &bytes)
{
    GrowingFile file(path);
    if (const auto failure = file.open())
        return failure;
    file.write("first record\n");
    file.write(bytes);
    file.write("after the failure\n");
    return file.failure();
}

} // namespace

Q_DECLARE_METATYPE(Writer)

class FileWritesTest : public QObject {
    Q_OBJECT
private slots:
    void aWriteCutShortIsAFailure_data()
    {
        QTest::addColumn<Writer>("writer");
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("length");
        QTest::addColumn<QByteArray>("left"); // what the file holds afterwards
        const QByteArray old("the old file\n");
        QTest::newRow("report, 2000 bytes at a 1000-byte limit") << Writer(report) << 1000 << 2000 << old;
        QTest::newRow("report, 40000 bytes at a 20000-byte limit") << Writer(report) << 20000 << 40000 << old;
        QTest::newRow("saved log, 2000 bytes at a 1000-byte limit") << Writer(savedLog) << 1000 << 2000 << old;
        QTest::newRow("saved log, 40000 bytes at a 20000-byte limit") << Writer(savedLog) << 20000 << 40000 << old;
        QTest::newRow("board test log, 2000 bytes at a 1000-byte limit")
            << Writer(growingLog) << 1000 << 2000 << QByteArray("first record\n");
        QTest::newRow("board test log, 40000 bytes at a 20000-byte limit")
            << Writer(growingLog) << 20000 << 40000 << QByteArray("first record\n");
    }
    void aWriteCutShortIsAFailure()
    {
        QFETCH(Writer, writer);
        QFETCH(int, limit);
        QFETCH(int, length);
        QFETCH(QByteArray, left);
        QTemporaryDir dir;
        const QString path = dir.filePath("out.txt");
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write("the old file\n") == 13);
        old.close();

        std::optional<QString> failure;
        {
            const FileSizeLimit sizeLimit(static_cast<rlim_t>(limit));
            QVERIFY(sizeLimit.set());
            failure = writer(path, QByteArray(length, 'x'));
        }
        QVERIFY(failure);
        QVERIFY2(!failure->isEmpty() && !failure->contains(QStringLiteral("Unknown error")), qPrintable(*failure));
        QCOMPARE(contentsOf(path), left);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"out.txt"});
    }

    // Under the limit the same writers write it all.
    void aWriteThatFitsIsWhole_data()
    {
        QTest::addColumn<Writer>("writer");
        QTest::addColumn<QByteArray>("prefix");
        QTest::newRow("report") << Writer(report) << QByteArray();
        QTest::newRow("saved log") << Writer(savedLog) << QByteArray();
        QTest::newRow("board test log") << Writer(growingLog) << QByteArray("first record\n");
    }
    void aWriteThatFitsIsWhole()
    {
        QFETCH(Writer, writer);
        QFETCH(QByteArray, prefix);
        QTemporaryDir dir;
        const QString path = dir.filePath("out.txt");
        std::optional<QString> failure;
        {
            const FileSizeLimit sizeLimit(60000);
            QVERIFY(sizeLimit.set());
            failure = writer(path, QByteArray(40000, 'x'));
        }
        QVERIFY2(!failure, qPrintable(failure.value_or(QString())));
        QVERIFY(contentsOf(path).startsWith(prefix + QByteArray(40000, 'x')));
    }
};

QTEST_GUILESS_MAIN(FileWritesTest)
#include "test_file_writes.moc"
