#pragma once
// Values sent to a channel by data frames, then a read-data answer: what the
// channel's reading is beside what was sent, as the session of exchanges
// keeps it and as the channel view shows and speaks it. One table for both,
// so that the two faces of it cannot drift apart.

#include <QList>
#include <QMetaType>

#include <utility>

struct SentBesideRead {
    const char *name;
    QList<std::pair<int, int>> sent; // channel, value: data frames that went out, in order
    int mode;                        // the channels mode set before the answer; -1: none (512 channels)
    int received;                    // bytes of the answer, start code first; channel c reads c AND 255
    int channel;                     // the one looked at
    // What the session keeps of it.
    const char *reading;             // "read", "missing", "not read"
    int read;
    int sentValue;                   // -1: never sent before the answer
    bool matches;
    bool differs;
    // What the channel view shows of it.
    const char *shown;               // the cell
    const char *spoken;              // its words, also its tool tip
    bool marked;
    const char *differing;           // the end of the summary
};
Q_DECLARE_METATYPE(SentBesideRead)

inline const QList<SentBesideRead> &sentBesideReadRows()
{
    static const char *const none = "0 channels differ from the values sent";
    static const char *const one = "1 channel differs from the value sent";
    // Channel 300 reads 44, 255 reads 255 and 256 reads 0 in these answers.
    static const QList<SentBesideRead> rows{
        {"never sent", {}, -1, 513, 300, "read", 44, -1, false, false, "300\n44", "Channel 300: 44", false, none},
        {"sent and equal", {{300, 44}}, -1, 513, 300, "read", 44, 44, true, false, "300\n44", "Channel 300: 44", false,
         none},
        {"sent and different", {{300, 128}}, -1, 513, 300, "read", 44, 128, false, true, "300\n44\n≠128",
         "Channel 300: 44, differs from 128 sent", true, one},
        {"sent twice, the last counts (equal)", {{300, 128}, {300, 44}}, -1, 513, 300, "read", 44, 44, true, false,
         "300\n44", "Channel 300: 44", false, none},
        {"sent twice, the last counts (different)", {{300, 44}, {300, 128}}, -1, 513, 300, "read", 44, 128, false,
         true, "300\n44\n≠128", "Channel 300: 44, differs from 128 sent", true, one},
        {"another channel sent", {{5, 9}}, -1, 513, 300, "read", 44, -1, false, false, "300\n44", "Channel 300: 44",
         false, one},
        {"beyond the channel count", {{300, 128}}, 2, 129, 300, "not read", 0, 128, false, false, "300\n–",
         "Channel 300: not read", false, none},
        {"missing from a short answer", {{300, 128}}, -1, 200, 300, "missing", 0, 128, false, false, "300\n?",
         "Channel 300: missing from the answer", true, none},
        {"the channel as the frame carried it", {{255, 9}}, -1, 513, 255, "read", 255, 9, false, true,
         "255\n255\n≠9", "Channel 255: 255, differs from 9 sent", true, one},
        {"high byte 1, low byte 0 is channel 256", {{256, 0}}, -1, 513, 256, "read", 0, 0, true, false, "256\n0",
         "Channel 256: 0", false, none},
    };
    return rows;
}
