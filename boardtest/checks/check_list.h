#pragma once
// The board test's checks, one list, in the order they run: the runner takes
// it, and nothing else names a check or counts them.

#include "boardtest/check.h"

#include <QStringList>

#include <memory>
#include <vector>

namespace BoardTest {

using Checks = std::vector<std::unique_ptr<Check>>;

// Every check, made for these options, in order.
Checks boardChecks(const Options &options);

// Their names, in that order.
QStringList checkNames();

// The channels the run's channel map check tests with these options, for a
// map laid out before the run begins.
std::vector<int> channelsTested(const Options &options);

// The check of that name as the list makes it for these options (a test may
// run it on its own); null for a name the list does not hold.
std::unique_ptr<Check> checkNamed(const QString &name, const Options &options = {});

} // namespace BoardTest
