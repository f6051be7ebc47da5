// q417-board --link PATH: the symbolic link to the board's device is made,
// replaces an old link and goes at the end, while nothing else at PATH is
// ever touched, nor a link someone has pointed elsewhere meanwhile.

#include "board_process.h"
#include "program_run.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

#include <memory>

namespace {

QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(cannot be read)");
}

bool writeFile(const QString &path, const QByteArray &contents)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
}

// Where PATH points as a symbolic link, or "(not a link)".
QString linkTarget(const QString &path)
{
    const QFileInfo info(path);
    return info.isSymLink() ? info.symLinkTarget() : QStringLiteral("(not a link)");
}

} // namespace

class BoardLinkTest : public QObject {
    Q_OBJECT
private slots:
    void aPathHoldingAnythingButALinkIsRefusedAndKept_data()
    {
        QTest::addColumn<bool>("folder"); // else a regular file
        QTest::newRow("a regular file") << false;
        QTest::newRow("a folder") << true;
    }
    void aPathHoldingAnythingButALinkIsRefusedAndKept()
    {
        QFETCH(bool, folder);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("q417"));
        // A folder is checked by a file inside it.
        const QString kept = folder ? path + QStringLiteral("/notes.txt") : path;
        QVERIFY(!folder || QDir(dir.path()).mkdir(QStringLiteral("q417")));
        QVERIFY(writeFile(kept, "the operator's notes\n"));

        const ProgramRun run = runProgram(QStringLiteral(Q417_BOARD_PATH), {"--link", path});
        QCOMPARE(run.status, 64);
        QCOMPARE(run.out, QString()); // no device: the board did not start
        QCOMPARE(run.err, QStringLiteral("q417-board: --link %1: it is there already and is not a symbolic link; "
                                         "it was left as it is\n")
                              .arg(path));
        QCOMPARE(linkTarget(path), QStringLiteral("(not a link)"));
        QCOMPARE(QFileInfo(path).isDir(), folder);
        QCOMPARE(contentsOf(kept), QByteArray("the operator's notes\n"));
    }

    void theLinkPointsAtTheDeviceAndGoesAtTheEnd()
    {
        QTemporaryDir dir;
        const QString link = dir.filePath(QStringLiteral("q417"));
        {
            BoardProcess board({"--link", link});
            QVERIFY(board.started());
            QCOMPARE(linkTarget(link), board.device());
        }
        QVERIFY(!QFileInfo(link).isSymLink());
        QVERIFY(!QFileInfo::exists(link));
    }

    void aLinkLeftBehindIsReplaced()
    {
        QTemporaryDir dir;
        const QString link = dir.filePath(QStringLiteral("q417"));
        QVERIFY(QFile::link(QStringLiteral("/dev/pts/no-such-device"), link));
        BoardProcess board({"--link", link});
        QVERIFY(board.started());
        QCOMPARE(linkTarget(link), board.device());
    }

    void aLinkPointedElsewhereMeanwhileStays()
    {
        QTemporaryDir dir;
        const QString link = dir.filePath(QStringLiteral("q417"));
        const QString other = dir.filePath(QStringLiteral("other"));
        QVERIFY(writeFile(other, "someone else's\n"));
        auto first = std::make_unique<BoardProcess>(QStringList{"--link", link});
        QVERIFY(first->started());

        // A second board takes the name over; the first one's end leaves it.
        auto second = std::make_unique<BoardProcess>(QStringList{"--link", link});
        QVERIFY(second->started());
        QCOMPARE(linkTarget(link), second->device());
        first.reset();
        QCOMPARE(linkTarget(link), second->device());

        // Pointed at a file by hand: the second board's end leaves it too,
        // and the file.
        QVERIFY(QFile::remove(link));
        QVERIFY(QFile::link(other, link));
        second.reset();
        QCOMPARE(linkTarget(link), other);
        QCOMPARE(contentsOf(other), QByteArray("someone else's\n"));
    }
};

QTEST_GUILESS_MAIN(BoardLinkTest)
#include "test_device_link.moc"
