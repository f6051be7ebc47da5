#include "boardview/report_folder.h"

#include "widgets/dialogs.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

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
    if (const auto folder = dialogs_.askFolder(QStringLiteral("Report folder"), now.isEmpty() ? QDir::homePath() : now))
        field_->setText(QDir::toNativeSeparators(*folder));
}

std::optional<QString> ReportFolder::prepare(const BoardTest::RunFacts &facts)
{
    log_.reset();
    const QString folder = field_->text().trimmed();
    files_ = inFolder({}, folder, facts.started, facts.serial, facts.port);
    if (folder.isEmpty())
        return std::nullopt;
    if (auto unwritable = firstUnwritable(files_))
        return unwritable;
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
    QStringList failures = writeReports(files_, plan, facts);
    if (const auto failure = log_->failure())
        failures.prepend(cannotWrite(QStringLiteral("log"), files_.log, *failure));
    log_.reset();
    return failures;
}
