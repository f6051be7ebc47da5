#pragma once
// Outputs named on a command line or in a dialog, looked at before anything
// is done that they would record: a run that cannot keep its record should
// not start, and two outputs in one file would overwrite each other.

#include <QString>

#include <optional>

// How the file will be written: in place (opened, truncated, written as the
// run goes), or replaced whole (a new file beside it, renamed over it), which
// also needs its folder to be writable.
enum class FileWriting { InPlace, Replaced };

// Why a file at `path` could not be written ("the folder /srv/out does not
// exist", "it is a folder"), or nothing when it can. Nothing is created.
std::optional<QString> whyUnwritable(const QString &path, FileWriting writing);

// Whether two paths name one file, however they are spelled: "./a.json",
// "a.json", "dir/../a.json" or a symbolic link to it.
bool sameFile(const QString &a, const QString &b);
