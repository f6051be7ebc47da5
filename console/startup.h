#pragma once

#include "widgets/dialogs.h"
#include "serial/comm_port.h"

#include <cstdint>
#include <optional>

struct StartupAnswers {
    CommPort commport;
    std::int16_t speed = 0;
};

// Asks for the port and then the speed. An empty or cancelled answer is told
// off and gives nothing: the program then ends without showing its window.
// An answer that cannot be used is explained and asked again.
std::optional<StartupAnswers> askStartup(Dialogs &dialogs);
