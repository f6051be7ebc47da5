/*
 * Shows one socket (its port, serial number field, verdict banner, progress and buttons) and puts
 * a run's state and result into words. The show methods switch the banner between ready, checking,
 * not tested, running and ended, while setTesting() locks the field and enables Stop.
 * showRunning() holds back reports that come too fast by nextProgressAt_ and checkShown_;
 * setTesting(true) resets both, so it belongs before a new run's first report.
 */
#include "station/socket_tile.h"

#include "boardview/verdict_banner.h"
#include "boardview/time_left.h"
#include "run/threaded_run.h"
#include "station/board_history.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Letters for a screen across the room.
constexpr int linePixels = 20;
constexpr int fieldPixels = 24;
constexpr int smallPixels = 16;

// As the history names a run's first finding: the first of its first check
// that has one.
std::optional<QString> firstFinding(const BoardTest::RunRecord &record)
{
    for (const BoardTest::CheckResult &check : record.checks)
        if (!check.findings.empty())
            return check.findings.front().text;
    return std::nullopt;
}

QString errorReason(const BoardTest::RunRecord &record)
{
    // A check that ended in error gives its own reason; the run's general one serves only when no
    // check did.
    for (const BoardTest::CheckResult &check : record.checks)
        if (check.state == BoardTest::CheckState::Error)
            return check.reason;
    return BoardTest::errorReasonName(record.errorReason);
}

// The system's reason a port did not open, without the port's name, which
// the tile shows already: "no such device (No such file or directory)".
QString whyNotOpened(const BoardTest::RunRecord &record)
{
    const QString finding = firstFinding(record).value_or(errorReason(record));
    const QString after = record.identity.port + QStringLiteral(": ");
    // Cuts after the last mention of the port: for port "/dev/ttyUSB0", "cannot open /dev/ttyUSB0:
    // no such device" becomes "no such device". Where the port is not mentioned, the finding stays
    // whole.
    const qsizetype at = finding.lastIndexOf(after);
    return at < 0 ? finding : finding.mid(at + after.size());
}

// Under the verdict: which board and when, what was found, and whether the
// run is kept.
QString endedLines(const BoardRunResult &result)
{
    const BoardTest::RunRecord &record = result.record;
    QStringList lines;
    const QString when = record.identity.started.toString(QStringLiteral("HH:mm:ss"));
    // Without an exchange the run has no duration worth showing, and an error is worded as an
    // adapter that did not open.
    const bool sent = record.exchanges() > 0;
    lines << (sent ? QStringLiteral("%1 · %2 · %3 s").arg(record.identity.serial, when).arg(record.seconds, 0, 'f', 1)
                   : QStringLiteral("%1 · %2").arg(record.identity.serial, when));
    switch (record.verdict) {
    case BoardTest::Verdict::Passed:
        // Both markers take the same number, since a passed run passed every check in its plan.
        lines << QStringLiteral("%1 of %1 checks passed").arg(record.checksInPlan());
        break;
    case BoardTest::Verdict::Interrupted:
        lines << QStringLiteral("stopped before the end");
        if (const auto finding = firstFinding(record))
            lines << *finding;
        break;
    case BoardTest::Verdict::Error:
        if (!sent) {
            lines << QStringLiteral("The adapter did not open: ") + whyNotOpened(record);
            lines << QStringLiteral("Nothing was sent: check it, then scan again");
        } else {
            lines << firstFinding(record).value_or(errorReason(record));
        }
        break;
    default:
        // A run without any finding leaves an empty line here.
        lines << firstFinding(record).value_or(QString());
        break;
    }
    // keptOf() gives at least one line, so the tile says what became of the record whatever the
    // verdict.
    lines += keptOf(result).lines;
    return lines.join(u'\n');
}

// The button's access key works while the keyboard is in this tile: each
// tile has its own Stop, Findings and Channel map under the same keys.
void keyWithinTile(QPushButton *button, QWidget *tile)
{
    // The key is read from the button's text, so the text has to be set first. Setting it again
    // later would give the button back its window-wide shortcut.
    const QKeySequence key = QKeySequence::mnemonic(button->text());
    // Left in place, the same key on several tiles would be ambiguous in the window, and Qt would
    // then press none of them.
    button->setShortcut(QKeySequence());
    auto *shortcut = new QShortcut(key, tile);
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(shortcut, &QShortcut::activated, button, [button] {
        if (button->isEnabled())
            button->click();
    });
}

} // namespace

SocketTile::SocketTile(int number, const QString &port, int headlinePixels, QWidget *parent)
    : QGroupBox(parent), number_(number)
{
    setObjectName(QStringLiteral("Socket%1").arg(number));
    setTitle(QStringLiteral("Socket &%1").arg(number));
    // Child widgets inherit this bold font, which is why the plain copies below are set on them
    // one by one.
    QFont titleFont = font();
    titleFont.setPixelSize(linePixels);
    titleFont.setBold(true);
    setFont(titleFont);

    port_ = new QLabel(port, this);
    port_->setObjectName(QStringLiteral("SocketPort%1").arg(number));
    port_->setTextFormat(Qt::PlainText);
    // The tooltip also keeps the full name for resizeEvent(), as the label's own text may be
    // shortened.
    port_->setToolTip(port);
    // A stable name is long: it gives way to the tile's width, not the
    // tile to it (see resizeEvent).
    port_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    QFont plain = font();
    plain.setBold(false);
    plain.setPixelSize(smallPixels);
    port_->setFont(plain);

    serial_ = new QLineEdit(this);
    serial_->setObjectName(QStringLiteral("SocketSerial%1").arg(number));
    serial_->setAccessibleName(QStringLiteral("Serial number"));
    QFont fieldFont = plain;
    fieldFont.setPixelSize(fieldPixels);
    serial_->setFont(fieldFont);
    auto *serialLabel = new QLabel(QStringLiteral("Serial number:"), this);
    serialLabel->setFont(fieldFont);
    serialLabel->setBuddy(serial_);

    // The lines under the headline get two fifths of its size but at least linePixels: a headline
    // of 80 gives 32, one of 40 would give 16 and gets 20.
    banner_ = new VerdictBanner(this);
    banner_->setObjectName(QStringLiteral("SocketVerdict%1").arg(number));
    // The lines under the word grow with it, from 20 pixels.
    banner_->setLetterSizes(headlinePixels, std::max(linePixels, headlinePixels * 2 / 5));
    banner_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);

    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("SocketProgress%1").arg(number));
    progress_->setAccessibleName(QStringLiteral("Progress"));
    progress_->setRange(0, 100);
    progress_->setValue(0);
    progress_->setFont(plain);

    note_ = new QLabel(this);
    note_->setObjectName(QStringLiteral("SocketNote%1").arg(number));
    note_->setTextFormat(Qt::PlainText);
    note_->setWordWrap(true);
    note_->setFont(plain);
    note_->hide();

    stop_ = new QPushButton(QStringLiteral("S&top"), this);
    findings_ = new QPushButton(QStringLiteral("&Findings…"), this);
    map_ = new QPushButton(QStringLiteral("Channel &map…"), this);
    for (QPushButton *button : {stop_, findings_, map_}) {
        button->setFont(plain);
        button->setAutoDefault(false);
        button->setEnabled(false);
        keyWithinTile(button, this);
    }
    stop_->setObjectName(QStringLiteral("SocketStop%1").arg(number));
    findings_->setObjectName(QStringLiteral("SocketFindings%1").arg(number));
    map_->setObjectName(QStringLiteral("SocketMap%1").arg(number));

    auto *field = new QHBoxLayout;
    field->addWidget(serialLabel);
    field->addWidget(serial_, 1);
    auto *running = new QHBoxLayout;
    running->addWidget(stop_);
    running->addWidget(progress_, 1);
    running->addWidget(findings_);
    running->addWidget(map_);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(port_);
    layout->addLayout(field);
    layout->addWidget(banner_, 1);
    layout->addWidget(note_);
    layout->addLayout(running);
    // The group's access key goes to the field first: the scanner's.
    setTabOrder(serial_, stop_);
    setTabOrder(stop_, findings_);
    setTabOrder(findings_, map_);
    showReady();
}

QString SocketTile::note() const { return note_->text(); }

// The port's name whole where it fits, else shortened in its middle, where
// the stable names of two adapters are alike.
void SocketTile::resizeEvent(QResizeEvent *event)
{
    QGroupBox::resizeEvent(event);
    // Shortened from the tooltip and not from the text on show, so a tile made wider gets the name
    // back.
    port_->setText(port_->fontMetrics().elidedText(port_->toolTip(), Qt::ElideMiddle, port_->width()));
}

void SocketTile::takeKeyboard()
{
    serial_->setFocus(Qt::OtherFocusReason);
    // With everything selected, the next scan replaces the old serial number instead of adding to
    // it.
    serial_->selectAll();
}

void SocketTile::showReady() { banner_->showReady(QStringLiteral("Scan a serial number")); }

void SocketTile::showChecking(const QString &serial)
{
    banner_->showChecking(QStringLiteral("%1: looking at its earlier runs").arg(serial));
}

void SocketTile::showNotTested(const QString &why) { banner_->showNotTested(why); }

void SocketTile::showRunning(const QString &serial, const RunProgress &progress)
{
    // A steady clock, so that setting the system time neither freezes nor floods the tile.
    const auto now = std::chrono::steady_clock::now();
    const auto underWay = std::find_if(progress.checks.begin(), progress.checks.end(),
                                       [](const BoardTest::CheckResult &check) {
                                           return check.state == BoardTest::CheckState::Running;
                                       });
    // Empty while no check is running, as before the first one starts.
    const QString check = underWay != progress.checks.end() ? underWay->name : QString();
    // At most one update a second for the same check, but a change of check shows at once. Reports
    // at 0, 0.4 and 1.1 seconds on one check show the first and the third.
    if (now < nextProgressAt_ && check == checkShown_)
        return;
    nextProgressAt_ = now + std::chrono::seconds(1);
    checkShown_ = check;
    const QString timeLeft = timeLeftText(progress.secondsLeft);
    // Rounded down, so that 0.999 reads 99 and the bar is full only when all is done.
    progress_->setValue(static_cast<int>(std::floor(progress.fractionDone * 100)));
    progress_->setFormat(QStringLiteral("%p%, ") + timeLeft);
    // Putting the board back takes precedence over the name of a check.
    const QString doing = progress.puttingBack ? QStringLiteral("putting the board back")
                          : check.isEmpty()    ? QStringLiteral("starting")
                                               : QStringLiteral("checking ") + check;
    banner_->showVerdict(BoardTest::Verdict::Running, QStringLiteral("%1\n%2 · %3").arg(serial, doing, timeLeft));
}

void SocketTile::showEnded(const BoardRunResult &result)
{
    // A run that sent frames fills the bar even if it was stopped early; one that sent none leaves
    // it empty.
    progress_->setValue(result.record.exchanges() > 0 ? 100 : 0);
    // Takes the time left off the bar again.
    progress_->setFormat(QStringLiteral("%p%"));
    banner_->showVerdict(result.record.verdict, endedLines(result));
}

void SocketTile::showNote(const QString &note)
{
    note_->setText(note);
    // A hidden note takes no room in the layout, so the banner, which stretches, gets its height.
    note_->setVisible(!note.isEmpty());
}

void SocketTile::setTesting(bool testing)
{
    stop_->setEnabled(testing);
    // Read only and not disabled: a disabled field would lose the keyboard, and with it the access
    // keys that work only within this tile.
    serial_->setReadOnly(testing);
    // Cleared at the start only, so that the ended run's progress stays on show when testing is
    // switched off.
    if (testing) {
        progress_->setValue(0);
        progress_->setFormat(QStringLiteral("%p%"));
        checkShown_.clear();
        // The clock's zero point is already past, so the first report is shown even when it names
        // no check and so matches the cleared checkShown_.
        nextProgressAt_ = {};
    }
}
