/*
 * Holds the report folder as a line of text, typed or filled in by the Choose button, and hands it
 * out trimmed through folder(). Nothing here checks that the folder exists or creates it.
 */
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
    // In a dialog an auto-default button can be pressed by Enter; this one must be chosen on
    // purpose.
    choose_->setAutoDefault(false);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(field_, 1);
    row->addWidget(choose_);
    connect(choose_, &QPushButton::clicked, this, &ReportFolder::choose);
}

void ReportFolder::choose()
{
    const QString now = field_->text().trimmed();
    // Starts from the folder entered, or the home folder for none. If no folder comes back, the
    // field keeps its text.
    if (const auto folder = dialogs_.askFolder(QStringLiteral("Report folder"), now.isEmpty() ? QDir::homePath() : now))
        field_->setText(QDir::toNativeSeparators(*folder));
}

QString ReportFolder::folder() const { return field_->text().trimmed(); }
