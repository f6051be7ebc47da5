/*
 * Turns records and lines into UTF-8 and flushes each text to the stream at once; print, cprint
 * and logline all end in write, which does nothing more after the first failure.
 */
#include "cmd/script_output.h"

#include "protocol/record_text.h"

#include <cerrno>
#include <cstring>

void ScriptOutput::fail()
{
    const int error = errno;
    failure_ = error != 0 ? QString::fromLocal8Bit(std::strerror(error)) : QStringLiteral("write error");
    closed_ = error == EPIPE;
}

void ScriptOutput::write(const QString &text)
{
    if (failed())
        return;
    const QByteArray bytes = text.toUtf8();
    const std::size_t size = static_cast<std::size_t>(bytes.size());
    // Cleared first, so that fail() cannot pick up an errno left by an earlier call; if it is
    // still 0 after a failure, the reason becomes "write error".
    errno = 0;
    if (std::fwrite(bytes.constData(), 1, size, out_) != size || std::fflush(out_) != 0)
        fail();
}

void ScriptOutput::finish()
{
    if (failed())
        return;
    errno = 0;
    if (std::fflush(out_) != 0 || std::ferror(out_))
        fail();
}

void ScriptOutput::print(const QString &line) { write(line + u'\n'); }

void ScriptOutput::cprint(const QString &t, ConstByteSpan s, ByteCount n)
{
    print(recordHeader(t, n) + u'\n' + recordValues(s, n));
}

void ScriptOutput::logline(const QString &line) { print(line); }
