/*
 * Keeps a text as separate lines and edits it line by line, adjusting characters_ with each edit
 * so that length() needs no scan. replace() cuts the new text with splitLines() and merges it with
 * what stays of the first and last line; keepLast() trims from the front. Both return which lines
 * changed.
 */
#include "log_lines.h"

#include <algorithm>

QStringList splitLines(QStringView text)
{
    QStringList pieces;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n' && c != QChar::LineSeparator && c != QChar::ParagraphSeparator)
            continue;
        pieces << text.mid(start, i - start).toString();
        // CR LF is one break: "a\r\nb" gives two pieces, not three.
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    // Added even when empty, so there is at least one piece, which replace() needs for first() and
    // last().
    pieces << text.mid(start).toString();
    return pieces;
}

QString LogLines::text(QStringView lineEnd) const { return lines_.join(lineEnd); }

LineChange LogLines::replace(LogPosition from, LogPosition to, QStringView text)
{
    QStringList pieces = splitLines(text);
    const QString &last = lines_[to.line];
    // With a single piece both remainders land on it: replacing columns 1 to 2 of "abc" by "X"
    // gives "aXc".
    pieces.first().prepend(QStringView(lines_[from.line]).left(from.column));
    pieces.last().append(QStringView(last).mid(to.column));
    for (int i = from.line; i <= to.line; ++i)
        characters_ -= lines_[i].size();
    for (const QString &piece : pieces)
        characters_ += piece.size();

    const LineChange change{from.line, to.line - from.line + 1, static_cast<int>(pieces.size())};
    const int common = std::min(change.removed, change.inserted);
    for (int i = 0; i < common; ++i)
        lines_[from.line + i] = std::move(pieces[i]);
    if (change.removed > common)
        lines_.remove(from.line + common, change.removed - common);
    else
        for (int i = common; i < change.inserted; ++i)
            lines_.insert(from.line + i, std::move(pieces[i]));
    return change;
}

LineChange LogLines::keepLast(qsizetype keep)
{
    qsizetype drop = length() - keep;
    if (drop <= 0)
        return {};
    int line = 0;
    for (;; ++line) {
        const qsizetype size = lines_[line].size();
        if (drop <= size) { // the cut falls inside this line, or at its end
            characters_ -= drop;
            lines_[line].remove(0, drop);
            break;
        }
        // Lines "abc" and "de" have length 7. Keeping 3 means dropping 4, and 4 - (3 + 2) is -1:
        // the cut fell between CR and LF, so "de" remains, one character fewer than asked.
        drop -= size + 2; // the line and its end
        characters_ -= size;
        if (drop <= 0) { // the line end went too, also when the cut fell between CR and LF
            ++line;
            break;
        }
    }
    lines_.remove(0, line);
    return {0, line + 1, 1};
}
