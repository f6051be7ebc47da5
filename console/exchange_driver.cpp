#include "console/exchange_driver.h"

Commands::Exchange ExchangeDriver::press(const Commands::Command &command, const QStringList &entries)
{
    if (!Commands::portReady(port_, log_))
        return {};
    const Commands::ParsedArguments entered = Commands::parseArguments(command, entries);
    if (entered.refusal) {
        log_.logline(Commands::notSentLine(*entered.refusal));
        return {};
    }
    const Commands::Exchange exchange = Commands::exchange(command, entered.arguments, session_, log_, port_);
    exchanged(exchange);
    return exchange;
}

void ExchangeDriver::takeLent(const Commands::Exchange &exchange)
{
    // What a command does to the session it does before its frame goes out.
    if (exchange.command && exchange.command->beforeSending && exchange.sent > 0)
        exchange.command->beforeSending(exchange.arguments, session_);
    exchanged(exchange);
}

void ExchangeDriver::exchanged(const Commands::Exchange &exchange)
{
    // Only now that the exchange has ended, so that its timing stays as it was.
    const bool newAnswer = channels_.take(exchange);
    if (whenExchanged)
        whenExchanged(exchange, newAnswer);
}
