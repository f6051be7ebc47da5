/*
 * Stands in for the window's fields during an exchange: takeArguments() fills the entries that
 * entryText() then reads, and captions are held in memory. Records and log lines all pass through
 * print(), which flushes after each one.
 */
#include "cmd/script_fields.h"

#include "link/record_text.h"

ScriptFields::ScriptFields(const QString &channelCount, std::FILE *out)
    : out_(out)
{
    labels_[Commands::channelCountLabel] = channelCount;
}

void ScriptFields::takeArguments(const Commands::Command &command, const QStringList &arguments)
{
    // next advances only on slots that hold a field, so empty slots use up no argument. A field
    // past the last argument becomes empty text; entries the command does not use keep their
    // former text.
    qsizetype next = 0;
    for (const Commands::Field *field : command.fields)
        if (field)
            entries_[static_cast<std::size_t>(field->entry)] = arguments.value(next++);
}

void ScriptFields::print(const QString &line)
{
    const QByteArray bytes = (line + u'\n').toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), out_);
    std::fflush(out_);
}

QString ScriptFields::entryText(int fieldNumber) const
{
    // Field numbers start at 1, so entry 0 of the five is never read here. Any other number gives
    // empty text.
    return fieldNumber >= 1 && fieldNumber <= 4 ? entries_[static_cast<std::size_t>(fieldNumber)] : QString();
}

QString ScriptFields::labelCaption(int index) const
{
    return index >= 0 && index < 8 ? labels_[static_cast<std::size_t>(index)] : QString();
}

void ScriptFields::setLabelCaption(int index, const QString &caption)
{
    if (index >= 0 && index < 8)
        labels_[static_cast<std::size_t>(index)] = caption;
}

void ScriptFields::cprint(const QString &t, ConstByteSpan s, ByteCount n)
{
    print(recordHeader(t, n) + u'\n' + recordValues(s, n));
}

void ScriptFields::logline(const QString &line) { print(line); }
