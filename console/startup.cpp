/*
 * Asks two questions in turn, each in a loop that a usable answer leaves. An empty answer to
 * either gives up both, so a port already accepted is dropped when the speed is cancelled.
 */
#include "console/startup.h"

#include "base/entry_number.h"

namespace {

// Only an answer cleared or cancelled ends the program; spaces are an answer
// that cannot be used, like any other.
bool isEmpty(const std::optional<QString> &answer) { return !answer || answer->isEmpty(); }

} // namespace

std::optional<StartupAnswers> askStartup(Dialogs &dialogs)
{
    StartupAnswers answers;
    for (;;) {
        const auto answer = dialogs.ask(QStringLiteral("Comm port number?"), QStringLiteral("1"));
        if (isEmpty(answer)) {
            dialogs.tell(QStringLiteral("Must specify comm port"));
            return std::nullopt;
        }
        // The test above has ruled out nullopt, so the answer can be dereferenced here.
        if (const auto port = CommPort::fromAnswer(*answer)) {
            answers.commport = *port;
            break;
        }
        dialogs.warn(QStringLiteral("Comm port number must be from 1 to 32767, "
                                    "or a device path such as /dev/ttyUSB0"));
    }
    for (;;) {
        const auto answer = dialogs.ask(QStringLiteral("Speed - 0: 9600 1:19200"), QStringLiteral("0"));
        if (isEmpty(answer)) {
            dialogs.tell(QStringLiteral("Must specify speed"));
            return std::nullopt;
        }
        // Any number that fits 16 bits is taken, not just 0 and 1: 5 passes, while 40000 is above
        // 32767 and is asked again.
        if (const auto speed = wholeNumber16(*answer)) {
            answers.speed = *speed;
            return answers;
        }
        dialogs.warn(QStringLiteral("Speed must be a whole number from -32768 to 32767: "
                                    "1 for 19200 baud, 0 (or any other) for 9600 baud"));
    }
}
