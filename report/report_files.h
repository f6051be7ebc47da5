#pragma once
// A board test run's files: its JSON report, its JUnit XML, the log of its
// exchanges and its HTML page, wherever they were asked for; looked at before
// the run's first frame and written whole after its end. q417-cmd and the
// Board test window keep them alike.

#include "boardtest/run_record.h"

#include <QByteArray>

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// An empty path is a file not asked for.
struct ReportFiles {
    QString json, junit, log, html;
};

// Those left empty in `asked`, named in `folder` as STARTED-SERIAL.json,
// .xml, .log and .html (see reportFileStem); `asked` as it is without a folder.
ReportFiles inFolder(ReportFiles asked, const QString &folder, const QDateTime &started, const QString &serial,
                     const QString &device);

// The paths asked for, for a check that no two outputs share one file.
QStringList pathsOf(const ReportFiles &files);

// "cannot write the JUnit report to r.xml: No space left on device".
QString cannotWrite(const QString &what, const QString &path, const QString &why);

// The first file that could not be written, said as cannotWrite says it, or
// nothing when all can. Nothing is created.
std::optional<QString> firstUnwritable(const ReportFiles &files);

// JUnit XML when the file's name ends in .xml, HTML in .html or .htm, JSON
// otherwise.
QByteArray reportForFile(const QString &path, const BoardTest::RunRecord &record);

// The JSON, JUnit and HTML files asked for, each written whole; a line for
// each that could not be. (The log is written as the run goes.)
QStringList writeReports(const ReportFiles &files, const BoardTest::RunRecord &record);
