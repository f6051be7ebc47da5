#pragma once
// q417-test's command line, read before the application object exists: the
// help, the version and a refused option need no display.

#include "widgets/qt_command_line.h"

#include <optional>

// Reads the words after the program's name. Nothing means: start the window,
// handing every word on to Qt, which takes its own options (-platform,
// -style, ...) from them.
std::optional<CommandLineEnd> readCommandLine(const QStringList &words);
