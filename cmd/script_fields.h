#pragma once

#include "link/command_table.h"
#include "link/console_fields.h"

#include <QStringList>

#include <array>
#include <cstdio>

// What an exchange reads and writes, for a script: the command's arguments
// stand in for the entry fields, the labels are kept here, and every record
// and line the window's log would gain goes to the output with an LF ending,
// as soon as it is made.
class ScriptFields final : public ConsoleFields {
public:
    ScriptFields(const QString &channelCount, std::FILE *out);

    // The arguments of the next command go into its fields, in frame order.
    void takeArguments(const Commands::Command &command, const QStringList &arguments);

    // One more line of the script's own ("scene 5").
    void print(const QString &line);

    QString entryText(int fieldNumber) const override;
    QString labelCaption(int index) const override;
    void setLabelCaption(int index, const QString &caption) override;
    void cprint(const QString &t, ConstByteSpan s, ByteCount n) override;
    void logline(const QString &line) override;

private:
    std::array<QString, 5> entries_;
    std::array<QString, 8> labels_;
    std::FILE *out_;
};
