#pragma once
// Reads the kernel's account of a process's memory.

#include <QString>

// A line of /proc/<pid>/status in kibibytes (field "VmRSS:", "VmHWM:"), -1
// when it cannot be read; pid "self" for this process.
long statusKiB(const QString &pid, const char *field);
