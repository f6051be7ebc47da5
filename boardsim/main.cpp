// q417-board: a simulated Q-417 DMX interface on a pseudo-terminal.

#include "boardsim/board_options.h"
#include "boardsim/board_state.h"
#include "boardsim/device_link.h"
#include "boardsim/pseudo_terminal.h"
#include "serial/clock_wait.h"
#include "serial/line_settings.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <optional>
#include <poll.h>
#include <string>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// What a USB serial adapter's packet carries of the line's bytes (64, less
// its two status bytes).
constexpr std::size_t usbPacketBytes = 62;

// A frame whose rest does not come within this time is dropped.
constexpr auto frameGap = std::chrono::milliseconds(200);

volatile std::sig_atomic_t stopRequested = 0;

void requestStop(int) { stopRequested = 1; }

std::string listBytes(const Bytes &bytes)
{
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i)
        text += (i ? " " : "") + std::to_string(bytes[i]);
    return text;
}

void say(const std::string &line)
{
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

class Board {
public:
    Board(const BoardOptions &options, PseudoTerminal &line) : options_(options), line_(line), state_(options.memory, options.start)
    {
    }

    // Bytes read off the line at `arrived`. Returns false once the board has
    // hung up.
    bool take(const std::uint8_t *bytes, std::size_t count, Clock::time_point arrived)
    {
        for (std::size_t i = 0; i < count; ++i) {
            pending_.push_back(bytes[i]);
            if (!completeFrames(arrived))
                return false;
        }
        lastByte_ = arrived;
        return true;
    }

    // Drops a frame whose rest is overdue.
    void expire()
    {
        if (!pending_.empty() && Clock::now() - lastByte_ > frameGap) {
            say("incomplete " + listBytes(pending_));
            pending_.clear();
        }
    }

    bool waitingForRest() const { return !pending_.empty(); }

private:
    bool completeFrames(Clock::time_point arrived)
    {
        const auto length = BoardState::frameLength(pending_.front());
        if (!length) {
            say("bad-byte " + std::to_string(pending_.front()));
            pending_.clear();
            return true;
        }
        if (pending_.size() < *length)
            return true;
        Bytes frame;
        frame.swap(pending_);
        return handle(frame, arrived);
    }

    // The answer leaves as it would from a UART, timed from the frame's
    // arrival, however long the report of the frame took.
    bool handle(const Bytes &frame, Clock::time_point arrived)
    {
        const PseudoTerminal::LineSettings settings = line_.lineSettings();
        std::string what;
        Bytes reply = state_.answer(frame, what);
        say("frame " + listBytes(frame) + " | " + what + " | " + settings.text()
            + (settings.is8N2() ? "" : " (expected 8N2)"));
        ++framesSeen_;
        if (options_.silentAfter >= 0 && framesSeen_ > options_.silentAfter)
            return true;

        const Commands::Command &command = *BoardState::commandStartedBy(frame.front());
        const bool aimedAt = !options_.faultCommand || options_.faultCommand == &command;
        if (aimedAt)
            ++faultCandidates_;
        const bool faulty = aimedAt && (options_.faultFrames < 0 || faultCandidates_ <= options_.faultFrames)
            && faultCandidates_ % options_.faultEvery == 0;
        if (faulty)
            spoil(reply);

        const bool hangUpNow = options_.hangupAfter >= 0 && framesSeen_ > options_.hangupAfter;
        if (hangUpNow)
            reply.resize(reply.size() / 2);
        if (!reply.empty()) {
            const bool delivered = send(reply, settings.baud, faulty, arrived);
            say((delivered ? "reply " : "undelivered ") + listBytes(reply));
        }
        if (faulty && options_.floodAfterReadScene > 0 && command.index == Commands::ReadScene)
            floodAfter(settings.baud);
        if (hangUpNow) {
            line_.hangUp();
            say("hangup");
            return false;
        }
        if (options_.quitAfter >= 0 && framesSeen_ >= options_.quitAfter) {
            line_.waitUntilRead(std::chrono::seconds(1));
            say("quit");
            return false;
        }
        return true;
    }

    void spoil(Bytes &reply) const
    {
        if (options_.flood > 0) {
            reply.resize(static_cast<std::size_t>(options_.flood));
            for (std::size_t i = 0; i < reply.size(); ++i)
                reply[i] = static_cast<std::uint8_t>(i);
        }
        if (options_.shortReply && !reply.empty())
            reply.pop_back();
        reply.insert(reply.end(), static_cast<std::size_t>(options_.extraBytes), 238);
        if (options_.noReply)
            reply.clear();
    }

    // Bytes nobody asked for, once the answer has been read, so that they
    // come while the tester waits for the operator rather than in the answer.
    void floodAfter(int baud)
    {
        line_.waitUntilRead(std::chrono::seconds(1));
        Bytes flood(static_cast<std::size_t>(options_.floodAfterReadScene));
        for (std::size_t i = 0; i < flood.size(); ++i)
            flood[i] = static_cast<std::uint8_t>(i);
        const bool delivered = send(flood, baud, true, Clock::now());
        say((delivered ? "flood " : "undelivered flood ") + std::to_string(flood.size()) + " bytes");
    }

    // Paces the answer the way the real line would, a byte's bit times each,
    // unless the options ask for another pace.
    bool send(const Bytes &reply, int baud, bool faulty, Clock::time_point from)
    {
        const int byteDelayMs = faulty ? options_.byteDelayMs : 0;
        const auto byteTime = std::chrono::nanoseconds(
            options_.fast || baud <= 0 ? 0 : bitsPerByte * 1'000'000'000LL / baud);
        if (options_.usbLatencyMs > 0)
            return sendInPackets(reply, byteTime + std::chrono::milliseconds(byteDelayMs), from);
        if (byteDelayMs == 0 && options_.answerGapMs > 0)
            return sendInTwo(reply, from);
        if (byteDelayMs == 0 && byteTime.count() == 0)
            return line_.write(reply.data(), reply.size());
        auto due = from;
        for (const std::uint8_t byte : reply) {
            due += byteTime + std::chrono::milliseconds(byteDelayMs);
            sleepUntilPast(due);
            if (!line_.write(&byte, 1))
                return false;
        }
        return true;
    }

    // A board that no UART paces (USB-native, say) hands its answer over in
    // chunks whenever it likes: here the first byte, then the rest at once.
    bool sendInTwo(const Bytes &reply, Clock::time_point from)
    {
        const auto restDue = from + std::chrono::milliseconds(options_.answerGapMs);
        if (!line_.write(reply.data(), 1))
            return false;
        if (reply.size() == 1)
            return true;
        sleepUntilPast(restDue);
        return line_.write(reply.data() + 1, reply.size() - 1);
    }

    // As a USB serial adapter hands the line's bytes on: they gather one each
    // `perByte`; a packet goes out when 62 have gathered, or when the latency
    // timer, started by its first byte, runs out with fewer.
    bool sendInPackets(const Bytes &reply, std::chrono::nanoseconds perByte, Clock::time_point start)
    {
        const auto gathered = [&](std::size_t i) { return start + perByte * static_cast<long long>(i + 1); };
        const auto latency = std::chrono::milliseconds(options_.usbLatencyMs);
        std::string sizes;
        bool delivered = true;
        Clock::time_point lastWritten;
        for (std::size_t first = 0; first < reply.size() && delivered;) {
            const auto timerEnds = gathered(first) + latency;
            std::size_t end = first + 1;
            while (end < reply.size() && end - first < usbPacketBytes && gathered(end) <= timerEnds)
                ++end;
            sleepUntilPast(end - first == usbPacketBytes ? gathered(end - 1) : timerEnds);
            delivered = line_.write(reply.data() + first, end - first);
            lastWritten = Clock::now();
            sizes += (sizes.empty() ? "" : " ") + std::to_string(end - first);
            first = end;
        }
        say("packets " + sizes);
        // On the system's monotonic clock, which every process reads alike.
        say("last-packet " + std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(
                                                lastWritten.time_since_epoch()).count()));
        return delivered;
    }

    const BoardOptions &options_;
    PseudoTerminal &line_;
    BoardState state_;
    Bytes pending_;
    Clock::time_point lastByte_ = Clock::now();
    int framesSeen_ = 0;
    int faultCandidates_ = 0; // frames the line faults are aimed at
};

} // namespace

int main(int argc, char **argv)
{
    const auto parsed = parseBoardOptions(argc, argv);
    if (const auto *ended = std::get_if<BoardExit>(&parsed))
        return ended->status;
    const BoardOptions &options = std::get<BoardOptions>(parsed);

    std::signal(SIGINT, requestStop);
    std::signal(SIGTERM, requestStop);
    std::signal(SIGHUP, requestStop);
    std::signal(SIGPIPE, SIG_IGN);

    try {
        PseudoTerminal line;
        std::optional<DeviceLink> link;
        if (!options.linkPath.empty())
            link.emplace(options.linkPath, line.slavePath());
        say(line.slavePath());

        Board board(options, line);
        std::uint8_t chunk[4096];
        while (!stopRequested) {
            pollfd ready{line.masterFd(), POLLIN, 0};
            const int timeout = board.waitingForRest() ? 20 : 200;
            if (::poll(&ready, 1, timeout) > 0 && (ready.revents & POLLIN)) {
                const ssize_t n = ::read(line.masterFd(), chunk, sizeof chunk);
                if (n > 0 && !board.take(chunk, static_cast<std::size_t>(n), Clock::now()))
                    break;
            }
            board.expire();
        }
    } catch (const DeviceLink::Refused &refused) {
        std::fprintf(stderr, "q417-board: %s\n", refused.what());
        return usageError;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "q417-board: %s\n", e.what());
        return 1;
    }
    return 0;
}
