#pragma once
// The simulated board's memory behind a scripted port: every frame the link
// writes is answered at once, as the board with these faults would answer it.

#include "boardsim/board_state.h"
#include "fake_port.h"
#include "protocol/traffic_sink.h"
#include "protocol/record_text.h"

#include <functional>

struct ScriptedBoard {
    explicit ScriptedBoard(MemoryFaults faults = {}, StartValues start = {}) : state(std::move(faults), start)
    {
        port.setOpen(true);
        port.onOutput = [this](char c) { take(static_cast<std::uint8_t>(c)); };
    }
    ScriptedBoard(const ScriptedBoard &) = delete;
    ScriptedBoard &operator=(const ScriptedBoard &) = delete;

    FakePort port;
    BoardState state;
    // Frames the board takes in but does not answer.
    std::function<bool(const Bytes &frame)> silentFor = [](const Bytes &) { return false; };
    // How long after its frame each answer comes, whole.
    std::chrono::milliseconds answerAfter{0};
    // Bytes the board sends beyond its answer to a frame: in the same piece
    // when `after` is 0, else that much after the answer.
    struct Extra {
        QByteArray bytes;
        std::chrono::milliseconds after{0};
    };
    std::function<Extra(const Bytes &frame)> extraFor = [](const Bytes &) { return Extra{}; };
    // How many bytes of its answer to a frame the board sends; -1: all.
    std::function<int(const Bytes &frame)> bytesSent = [](const Bytes &) { return -1; };

private:
    void take(std::uint8_t c)
    {
        frame_.push_back(c);
        const auto length = BoardState::frameLength(frame_.front());
        if (!length) {
            frame_.clear();
            return;
        }
        if (frame_.size() < *length)
            return;
        std::string what;
        const Bytes answer = state.answer(frame_, what);
        if (!silentFor(frame_)) {
            QByteArray reply(reinterpret_cast<const char *>(answer.data()), static_cast<qsizetype>(answer.size()));
            if (const int sent = bytesSent(frame_); sent >= 0)
                reply.truncate(sent);
            const Extra extra = extraFor(frame_);
            if (extra.after.count() == 0)
                reply += extra.bytes;
            port.arrive(reply, answerAfter);
            if (extra.after.count() > 0)
                port.arrive(extra.bytes, answerAfter + extra.after);
        }
        frame_.clear();
    }

    Bytes frame_;
};

// The records and lines an exchange writes, as the traffic log would hold
// them, with LF line ends.
struct TextSink final : TrafficSink {
    QString text;
    void cprint(const QString &t, ConstByteSpan s, ByteCount n) override
    {
        text += recordHeader(t, n) + u'\n' + recordValues(s, n) + u'\n';
    }
    void logline(const QString &line) override { text += line + u'\n'; }
};
