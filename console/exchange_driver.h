#pragma once
// How the window's buttons exchange frames with the board: a command and the
// texts of the entry fields it takes in, the exchange made on the window's
// port and logged, or refused with one line in the log; and what carries
// from one exchange to the next (the channel count read data expects, the
// channels sent and read), also across the exchanges of a board test made
// on the port lent to it.

#include "protocol/channel_tracker.h"
#include "protocol/commands.h"
#include "protocol/session.h"
#include "protocol/traffic_sink.h"
#include "serial/port_object.h"

#include <QStringList>

#include <functional>

class ExchangeDriver {
public:
    ExchangeDriver(PortObject &port, TrafficSink &log) : port_(port), log_(log) {}

    // One press of a command's button. A closed port is said first, whatever
    // the entries hold; an entry its field refuses is said next; then nothing
    // goes out.
    Commands::Exchange press(const Commands::Command &command, const QStringList &entries);

    // An exchange a board test made on the lent port: what it changed carries
    // over as if the window had made it.
    void takeLent(const Commands::Exchange &exchange);

    // After each exchange, made or lent: what it read back is to be shown,
    // and `newAnswer` when it brought a read-data answer.
    std::function<void(const Commands::Exchange &exchange, bool newAnswer)> whenExchanged;

    Commands::Session &session() { return session_; }
    ChannelTracker &channels() { return channels_; }

private:
    void exchanged(const Commands::Exchange &exchange);

    PortObject &port_;
    TrafficSink &log_;
    Commands::Session session_;
    ChannelTracker channels_;
};
