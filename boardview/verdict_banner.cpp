/*
 * Shows one state at a time as a coloured frame with a large headline and a smaller detail line.
 * Each show function picks a word, a detail and a pair of colours and passes them to paintAs(),
 * the one place that changes the labels' texts, the frame's colours and the accessible name.
 * Verdicts take their word from headlineOf() and their colours from coloursOf(); ready, checking
 * and not tested bring their own.
 */
#include "boardview/verdict_banner.h"

#include "widgets/steady_room.h"

#include <QDateTime>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

namespace {

struct Colours {
    QColor background;
    QColor text;
};

// Background and text belong together: the amber of an error is light and takes black letters, the
// darker colours take white. Running shares the blue after the switch.
Colours coloursOf(BoardTest::Verdict verdict)
{
    switch (verdict) {
    case BoardTest::Verdict::Passed:
        return {QColor(25, 125, 50), Qt::white};
    case BoardTest::Verdict::Failed:
        return {QColor(185, 25, 25), Qt::white};
    case BoardTest::Verdict::Error:
        return {QColor(240, 170, 0), Qt::black};
    case BoardTest::Verdict::Interrupted:
        return {QColor(85, 85, 85), Qt::white};
    case BoardTest::Verdict::Running:
        break;
    }
    return {QColor(35, 85, 165), Qt::white};
}

// The words for states that are not a run's verdict.
const QString ready = QStringLiteral("○ READY");
const QString checking = QStringLiteral("… CHECKING");
const QString notTested = QStringLiteral("⊘ NOT TESTED");

} // namespace

VerdictBanner::VerdictBanner(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("BoardTestBanner"));
    setAutoFillBackground(true);
    setFrameShape(QFrame::StyledPanel);
    headline_ = new QLabel(this);
    headline_->setObjectName(QStringLiteral("BoardTestBannerHeadline"));
    headline_->setTextFormat(Qt::PlainText);
    headline_->setAlignment(Qt::AlignCenter);
    // Letters 40 pixels tall at the least, about a centimetre on a desktop
    // screen: readable from two metres.
    QFont large = headline_->font();
    // QFontInfo gives the size in pixels even when the font was set in points, where QFont itself
    // would answer -1. A 13 pixel font gives 4 * 13 = 52; a 9 pixel one gives 36 and is raised to
    // 40.
    large.setPixelSize(std::max(40, 4 * QFontInfo(large).pixelSize()));
    large.setBold(true);
    headline_->setFont(large);
    detail_ = new QLabel(this);
    detail_->setObjectName(QStringLiteral("BoardTestBannerDetail"));
    detail_->setTextFormat(Qt::PlainText);
    detail_->setAlignment(Qt::AlignCenter);
    QFont larger = detail_->font();
    // One and a half times the usual size in whole pixels: 13 gives 19, while 10 gives 15 and is
    // raised to 16.
    larger.setPixelSize(std::max(16, QFontInfo(larger).pixelSize() * 3 / 2));
    detail_->setFont(larger);
    // The line under the headline changes every second while a test runs.
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new SteadyRoom(headline_, this));
    layout->addWidget(new SteadyRoom(detail_, this));
    // Needs both labels, so it comes after they are made.
    showReady();
}

QString VerdictBanner::headlineOf(BoardTest::Verdict verdict)
{
    switch (verdict) {
    case BoardTest::Verdict::Passed:
        return QStringLiteral("✔ PASSED");
    case BoardTest::Verdict::Failed:
        return QStringLiteral("✘ FAILED");
    case BoardTest::Verdict::Error:
        return QStringLiteral("⚠ ERROR");
    case BoardTest::Verdict::Interrupted:
        return QStringLiteral("■ INTERRUPTED");
    case BoardTest::Verdict::Running:
        break;
    }
    return QStringLiteral("▶ RUNNING");
}

QStringList VerdictBanner::headlines()
{
    QStringList all{ready, checking, notTested};
    // Listed by hand: a verdict added to the enum must be added here too, or a face that sizes its
    // letters by this list would not allow for its word.
    for (const auto verdict : {BoardTest::Verdict::Running, BoardTest::Verdict::Passed, BoardTest::Verdict::Failed,
                               BoardTest::Verdict::Error, BoardTest::Verdict::Interrupted})
        all << headlineOf(verdict);
    return all;
}

void VerdictBanner::showReady(const QString &detail)
{
    paintAs(ready, detail, QColor(230, 230, 230), Qt::black);
}

void VerdictBanner::showRunning(const QString &check, const QString &timeLeft)
{
    const Colours colours = coloursOf(BoardTest::Verdict::Running);
    paintAs(headlineOf(BoardTest::Verdict::Running), QStringLiteral("checking %1 · %2").arg(check, timeLeft),
         colours.background, colours.text);
}

void VerdictBanner::showVerdict(BoardTest::Verdict verdict, const QString &serial, const QDateTime &started,
                                double seconds, const QString &kept)
{
    const Colours colours = coloursOf(verdict);
    const QString board = serial.isEmpty() ? QStringLiteral("no serial number") : QStringLiteral("serial ") + serial;
    const QString when = started.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // The three texts go in with one arg() call, which replaces all places in a single pass: a
    // typed serial containing "%2" stays as it is instead of taking the time. A run of 12.34
    // seconds reads "serial 0815 · 2026-12-15 09:30:12 · 12.3 s", then where it is kept, if that
    // is given.
    QString detail = QStringLiteral("%1 · %2 · %3 s").arg(board, when, QString::number(seconds, 'f', 1));
    if (!kept.isEmpty())
        detail += QStringLiteral(" · ") + kept;
    paintAs(headlineOf(verdict), detail, colours.background, colours.text);
}

// The caller's detail is shown unchanged; serial, time and length appear only if it contains them.
void VerdictBanner::showVerdict(BoardTest::Verdict verdict, const QString &detail)
{
    const Colours colours = coloursOf(verdict);
    paintAs(headlineOf(verdict), detail, colours.background, colours.text);
}

void VerdictBanner::showChecking(const QString &detail)
{
    paintAs(checking, detail, QColor(200, 215, 235), Qt::black);
}

void VerdictBanner::showNotTested(const QString &why)
{
    paintAs(notTested, why, QColor(95, 60, 140), Qt::white);
}

void VerdictBanner::setLetterSizes(int headlinePixels, int detailPixels)
{
    for (const auto &[label, pixels] : {std::pair{headline_, headlinePixels}, {detail_, detailPixels}}) {
        QFont font = label->font();
        font.setPixelSize(pixels);
        // Set for both labels, so that the headline is bold and the lines under it are not,
        // whatever their fonts were before.
        font.setBold(label == headline_);
        label->setFont(font);
    }
    // From this call on the detail wraps. The headline does not, so its size must let the longest
    // of headlines() fit.
    detail_->setWordWrap(true);
}

QString VerdictBanner::headline() const { return headline_->text(); }

QString VerdictBanner::detail() const { return detail_->text(); }

void VerdictBanner::paintAs(const QString &headline, const QString &detail, QColor background, QColor text)
{
    // A running test comes through here again and again with the same colours, and setting a
    // palette makes the frame and its labels update, so it is done only when the background
    // changes. The text colour is not compared: two states with the same background must also
    // share their text colour, or the second would keep the first one's letters.
    if (palette().color(QPalette::Window) != background) {
        QPalette colours = palette();
        colours.setColor(QPalette::Window, background);
        colours.setColor(QPalette::WindowText, text);
        setPalette(colours);
    }
    headline_->setText(headline);
    detail_->setText(detail);
    // One sentence for a screen reader, as the banner reads.
    setAccessibleName(headline + QStringLiteral(": ") + detail);
}
