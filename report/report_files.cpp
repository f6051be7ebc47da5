/*
 * Decides where a run's report files go, checks beforehand that they can be written, and writes
 * them. An empty path means throughout that the file is not wanted. inFolder fills in paths,
 * firstUnwritable can then find a problem before any report is made, and writeReports makes and
 * writes the reports at the end. The log is named and checked here, but writeReports does not
 * write it.
 */
#include "report/report_files.h"

#include "report/html_report.h"
#include "report/json_report.h"
#include "report/junit_report.h"
#include "base/output_paths.h"
#include "report/run_identity.h"
#include "base/whole_file.h"

#include <QDir>

#include <tuple>

// Paths the caller set are kept; only the empty ones get a name in the folder. They share one
// stem, so the files of a run differ only in their suffix.
ReportFiles inFolder(ReportFiles asked, const QString &folder, const QDateTime &started, const QString &serial,
                     const QString &device)
{
    if (folder.isEmpty())
        return asked;
    const QString stem = QDir(folder).filePath(reportFileStem(started, serial, device));
    // The pairs hold pointers into asked, so assigning through them changes the copy that is
    // returned.
    for (auto [file, suffix] : {std::pair{&asked.json, ".json"}, {&asked.junit, ".xml"}, {&asked.log, ".log"},
                                {&asked.html, ".html"}})
        if (file->isEmpty())
            *file = stem + QLatin1String(suffix);
    return asked;
}

QStringList pathsOf(const ReportFiles &files)
{
    QStringList paths;
    for (const QString &path : {files.json, files.junit, files.log, files.html})
        if (!path.isEmpty())
            paths << path;
    return paths;
}

QString cannotWrite(const QString &what, const QString &path, const QString &why)
{
    // Passing all three texts to one arg call keeps a "%1" inside a path from being taken for a
    // placeholder.
    return QStringLiteral("cannot write the %1 to %2: %3").arg(what, path, why);
}

// Stops at the first path that fails and returns its message; no value means that none did. The
// log is checked for writing in place, the reports for being replaced whole.
std::optional<QString> firstUnwritable(const ReportFiles &files)
{
    for (const auto &[what, path, writing] : {std::tuple{QStringLiteral("report"), files.json, FileWriting::Replaced},
                                              {QStringLiteral("JUnit report"), files.junit, FileWriting::Replaced},
                                              {QStringLiteral("log"), files.log, FileWriting::InPlace},
                                              {QStringLiteral("HTML report"), files.html, FileWriting::Replaced}})
        if (!path.isEmpty())
            if (const auto why = whyUnwritable(path, writing))
                return cannotWrite(what, path, *why);
    return std::nullopt;
}

// Chooses the format by the path's suffix, in any case: "A.HTM" gives HTML. A suffix it does not
// know, or none, gives JSON.
QByteArray reportForFile(const QString &path, const BoardTest::RunRecord &record)
{
    const auto endsWith = [&](const char *suffix) { return path.endsWith(QLatin1String(suffix), Qt::CaseInsensitive); };
    if (endsWith(".html") || endsWith(".htm"))
        return BoardTest::htmlReport(record);
    return endsWith(".xml") ? BoardTest::junitReport(record) : BoardTest::jsonReport(record);
}

QStringList writeReports(const ReportFiles &files, const BoardTest::RunRecord &record)
{
    using Make = QByteArray (*)(const BoardTest::RunRecord &);
    // A failed report does not stop the ones after it. An empty list means that each report asked
    // for was written.
    QStringList failures;
    for (const auto &[what, path, make] : {std::tuple{QStringLiteral("report"), files.json, Make{BoardTest::jsonReport}},
                                           {QStringLiteral("JUnit report"), files.junit, Make{BoardTest::junitReport}},
                                           {QStringLiteral("HTML report"), files.html, Make{BoardTest::htmlReport}}})
        if (!path.isEmpty())
            if (const auto failure = writeWholeFile(path, make(record)))
                failures << cannotWrite(what, path, *failure);
    return failures;
}
