#pragma once
// How long a run still takes, as the windows say it: "8 s left", "1 min 30 s left".

#include <QString>

QString timeLeftText(double seconds);
