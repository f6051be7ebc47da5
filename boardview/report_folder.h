#pragma once
// The Board test window's report folder: where every run's JSON, JUnit, log
// and HTML page go, under names of the run's own, without being asked each
// time. Empty: nothing is written unless Save report is pressed.

#include "report/reports.h"
#include "protocol/record_file.h"
#include "report/report_files.h"

#include <QWidget>

#include <memory>
#include <optional>

class Dialogs;
class QLineEdit;
class QPushButton;

class ReportFolder final : public QWidget {
public:
    ReportFolder(Dialogs &dialogs, QWidget *parent);
    ~ReportFolder() override;

    QLineEdit *field() const { return field_; }

    // Before the run's first frame: its files are named and looked at, and
    // the log made. Why one cannot be written ("cannot write the report to
    // …: …"), or nothing; nothing at all without a folder.
    std::optional<QString> prepare(const BoardTest::RunFacts &facts);
    // Where the run's records go as they come; nowhere without a folder.
    TrafficSink *records() const { return log_.get(); }
    // After the run: its reports, and every file that could not be written, one line each.
    QStringList finish(const BoardTest::Plan &plan, const BoardTest::RunFacts &facts);

private:
    void choose();

    Dialogs &dialogs_;
    QLineEdit *field_ = nullptr;
    QPushButton *choose_ = nullptr;
    ReportFiles files_;
    std::unique_ptr<RecordFile> log_;
};
