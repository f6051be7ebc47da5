/*
 * Lets the operator name a folder and keeps a test run's log and reports there. prepare comes
 * before the run and finish after it; log_ links the two, being set only when a folder was given,
 * all its files can be written and the log is open. The paths are fixed in prepare, so editing the
 * field during a run does not move its reports.
 */
#include "console/report_folder.h"

#include "console/dialogs.h"
#include "link/board_test_html.h"
#include "link/output_paths.h"
#include "link/whole_file.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace {

QString cannotWrite(const QString &what, const QString &path, const QString &why)
{
    return QStringLiteral("cannot write the %1 to %2: %3").arg(what, path, why);
}

} // namespace

ReportFolder::ReportFolder(Dialogs &dialogs, QWidget *parent)
    : QWidget(parent)
    , dialogs_(dialogs)
{
    field_ = new QLineEdit(this);
    field_->setObjectName(QStringLiteral("BoardTestReportFolder"));
    field_->setAccessibleName(QStringLiteral("Report folder"));
    field_->setPlaceholderText(QStringLiteral("none: Save report keeps a run"));
    choose_ = new QPushButton(QStringLiteral("Choose…"), this);
    choose_->setObjectName(QStringLiteral("BoardTestChooseFolder"));
    choose_->setAutoDefault(false);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(field_, 1);
    row->addWidget(choose_);
    connect(choose_, &QPushButton::clicked, this, &ReportFolder::choose);
}

ReportFolder::~ReportFolder() = default;

void ReportFolder::choose()
{
    const QString now = field_->text().trimmed();
    // The dialog starts from the folder in the field, or from the home folder when the field is
    // blank.
    if (const auto folder = dialogs_.askFolder(QStringLiteral("Report folder"), now.isEmpty() ? QDir::homePath() : now))
        field_->setText(QDir::toNativeSeparators(*folder));
}

std::optional<QString> ReportFolder::prepare(const BoardTest::RunFacts &facts)
{
    // The last run's state goes first, so that after an early return here finish finds no log and
    // writes nothing.
    log_.reset();
    files_ = {};
    const QString folder = field_->text().trimmed();
    // No folder is not a failure: nullopt means only that the run may start, with or without
    // files.
    if (folder.isEmpty())
        return std::nullopt;
    files_ = reportFiles(folder, facts.started, facts.serial, facts.port);
    // All four paths are tried before the run, so a folder that cannot be used is reported before
    // any testing is done. The first failure ends the check.
    for (const auto &[what, path, writing] :
         {std::tuple{QStringLiteral("report"), files_.json, FileWriting::Replaced},
          {QStringLiteral("JUnit report"), files_.junit, FileWriting::Replaced},
          {QStringLiteral("log"), files_.log, FileWriting::InPlace},
          {QStringLiteral("HTML report"), files_.html, FileWriting::Replaced}})
        if (const auto why = whyUnwritable(path, writing))
            return cannotWrite(what, path, *why);
    // Held locally until it has opened; log_ must not be set for a log that failed.
    auto log = std::make_unique<RecordFile>(files_.log);
    if (const auto failure = log->open())
        return cannotWrite(QStringLiteral("log"), files_.log, *failure);
    log_ = std::move(log);
    return std::nullopt;
}

QStringList ReportFolder::finish(const BoardTest::Plan &plan, const BoardTest::RunFacts &facts)
{
    if (!log_)
        return {};
    QStringList failures;
    // Asked before the reset, which destroys the log and its failure with it.
    if (const auto failure = log_->failure())
        failures << cannotWrite(QStringLiteral("log"), files_.log, *failure);
    log_.reset();
    // A report that cannot be written adds its line and the others are still tried, so one run may
    // give several failures.
    for (const auto &[what, path, report] :
         {std::tuple{QStringLiteral("report"), files_.json, BoardTest::jsonReport(plan, facts)},
          {QStringLiteral("JUnit report"), files_.junit, BoardTest::junitReport(plan, facts)},
          {QStringLiteral("HTML report"), files_.html, BoardTest::htmlReport(plan, facts)}})
        if (const auto failure = writeWholeFile(path, report))
            failures << cannotWrite(what, path, *failure);
    return failures;
}
