// The traffic log: arbitrary records, program lines, typing, pasting and line
// breaks of both kinds, anywhere in it and over any selection, go into the
// real log field, and the same steps into the line rule the tests hold it
// against (LogLines). After every step the field's text is the rule's, its
// length counts each line end as CR LF, and once a record or a line of the
// program's own is in, the log is at most 30000 characters and that call's.

#include "fuzz_input.h"
#include "log_lines.h"
#include "property.h"
#include "console/traffic_log.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

#include <vector>

namespace {

const QString crlf = QStringLiteral("\r\n");

// What an operator types, one key at a time.
const QString typed[] = {QStringLiteral("a"), QStringLiteral("Z"), QStringLiteral("7"), QStringLiteral(" "),
                         QStringLiteral("."), QStringLiteral("é"), QStringLiteral("€"), QStringLiteral("語")};

// Text as UTF-16 as it stands: any character at all, line breaks of every
// kind and broken surrogates among them.
QString anyText(FuzzInput &input)
{
    const QByteArray bytes = input.bytes(512);
    return QString(reinterpret_cast<const QChar *>(bytes.constData()), bytes.size() / 2);
}

// What the log takes in: the two characters Qt keeps for the frames of its
// documents come in as replacement characters.
QString asTaken(QString text)
{
    return text.replace(QChar(0xFDD0), QChar::ReplacementCharacter).replace(QChar(0xFDD1), QChar::ReplacementCharacter);
}

// A place in the field, counting one character per line end, as a place in
// the rule's lines.
LogPosition positionAt(const LogLines &rule, int offset)
{
    const QString text = rule.text(u"\n");
    const QStringView before = QStringView(text).left(offset);
    const int line = static_cast<int>(before.count(u'\n'));
    return {line, static_cast<int>(offset - (before.lastIndexOf(u'\n') + 1))};
}

class Steps {
public:
    explicit Steps(FuzzInput &input) : input_(input) {}

    void record()
    {
        static const QString kinds[] = {QStringLiteral("Send"), QStringLiteral("Rec"), QStringLiteral("Late")};
        const QString t = kinds[input_.number(0, 2)];
        std::vector<ByteValue> values(static_cast<std::size_t>(input_.number(0, 2001)));
        const int first = int(input_.byte()), step = int(input_.byte());
        QString line;
        for (std::size_t i = 0; i < values.size(); ++i) {
            values[i] = static_cast<ByteValue>((first + step * int(i)) & 0xFF);
            line += QString::number(values[i]) + u' ';
        }
        const auto n = static_cast<ByteCount>(values.size());
        log_.cprint(t, values, n);
        programWrote(QStringLiteral("%1 %2 bytes").arg(t).arg(n) + crlf + line + crlf);
    }

    void programLine()
    {
        const QString line = anyText(input_);
        log_.logline(line);
        programWrote(asTaken(line) + crlf);
    }

    void type()
    {
        const QString key = typed[input_.number(0, std::size(typed) - 1)];
        const auto [from, to] = select();
        QTest::sendKeyEvent(QTest::Click, &log_, Qt::Key_unknown, key, Qt::NoModifier);
        rule_.replace(from, to, key);
    }

    void lineBreak()
    {
        const bool shift = input_.flag();
        const auto [from, to] = select();
        QTest::keyClick(&log_, Qt::Key_Return, shift ? Qt::ShiftModifier : Qt::NoModifier);
        rule_.replace(from, to, shift ? QString(QChar::LineSeparator) : crlf);
    }

    void paste()
    {
        const QString text = anyText(input_);
        const auto [from, to] = select();
        QGuiApplication::clipboard()->setText(text);
        log_.paste();
        if (!text.isEmpty()) // pasting nothing leaves a selection alone
            rule_.replace(from, to, asTaken(text));
    }

    void check()
    {
        requireEqual(log_.text(), rule_.text(crlf), "the log's text is the rule's");
        requireEqual(log_.length(), rule_.length(), "the log's length counts each line end as CR LF");
    }

private:
    // The rule cuts the log before the program writes to it.
    void programWrote(const QString &text)
    {
        if (rule_.length() > 30000)
            rule_.keepLast(20000);
        rule_.replace(rule_.end(), rule_.end(), text);
        require(log_.length() <= 30000 + text.size(), "the log holds at most 30000 characters and the last call's");
    }

    // Puts the caret somewhere, with a selection or none.
    std::pair<LogPosition, LogPosition> select()
    {
        const int end = log_.document()->characterCount() - 1;
        const int anchor = static_cast<int>(input_.number(0, end));
        const int position = input_.flag() ? static_cast<int>(input_.number(0, end)) : anchor;
        QTextCursor caret(log_.document());
        caret.setPosition(anchor);
        caret.setPosition(position, QTextCursor::KeepAnchor);
        log_.setTextCursor(caret);
        return {positionAt(rule_, std::min(anchor, position)), positionAt(rule_, std::max(anchor, position))};
    }

    FuzzInput &input_;
    TrafficLog log_{nullptr};
    LogLines rule_;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz_log";
    static char *argv[] = {name, nullptr};
    static QApplication *application = new QApplication(argc, argv);
    Q_UNUSED(application);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzInput input(data, size);
    Steps steps(input);
    for (int step = 0; step < 200 && !input.empty(); ++step) {
        switch (input.number(0, 4)) {
        case 0: steps.record(); break;
        case 1: steps.programLine(); break;
        case 2: steps.type(); break;
        case 3: steps.lineBreak(); break;
        case 4: steps.paste(); break;
        }
        steps.check();
    }
    return 0;
}
