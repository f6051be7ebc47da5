/*
 * Lists the checks' findings as plain text and keeps in shown_, for each check, the state and
 * number of findings already written. showChecks() compares the new checks with it and appends
 * where the new lines belong at the end; otherwise rewrite() sets the whole text anew. Appending
 * spares the reader's selection, which a new text would lose.
 */
#include "boardview/findings_list.h"

namespace {

QString lineOf(const BoardTest::CheckResult &check, const BoardTest::Finding &finding)
{
    return check.name + QStringLiteral(": ") + finding.text;
}

} // namespace

FindingsList::FindingsList(QWidget *parent)
    : QPlainTextEdit(parent)
{
    setObjectName(QStringLiteral("BoardTestFindings"));
    setAccessibleName(QStringLiteral("Findings"));
    setReadOnly(true);
    // Otherwise every appended line would be kept for undo as well.
    setUndoRedoEnabled(false);
    setPlaceholderText(QStringLiteral("No findings"));
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

void FindingsList::showChecks(const std::vector<BoardTest::CheckResult> &checks)
{
    // Also the way in after startOver(), when shown_ is empty.
    if (shown_.size() != checks.size())
        return rewrite(checks);
    // Only the last check with findings may grow at the end of the list.
    std::size_t last = 0;
    // With 2, 0 and 3 findings shown, last is 2: a new finding of check 0 belongs in the middle
    // and forces a rewrite, one of check 2 is appended.
    for (std::size_t i = 0; i < checks.size(); ++i)
        if (shown_[i].findings > 0)
            last = i;
    std::vector<std::size_t> grown;
    for (std::size_t i = 0; i < checks.size(); ++i) {
        const Shown &was = shown_[i];
        if (was.state == checks[i].state && was.findings == checks[i].findings.size())
            continue;
        if (was.state != checks[i].state || checks[i].findings.size() < was.findings || i < last)
            return rewrite(checks);
        grown.push_back(i);
    }
    for (const std::size_t i : grown) {
        const auto &findings = checks[i].findings;
        for (std::size_t f = shown_[i].findings; f < findings.size(); ++f)
            appendPlainText(lineOf(checks[i], findings[f]));
        shown_[i].findings = findings.size();
    }
}

void FindingsList::startOver()
{
    shown_.clear();
    clear();
}

void FindingsList::rewrite(const std::vector<BoardTest::CheckResult> &checks)
{
    QStringList lines;
    shown_.clear();
    for (const BoardTest::CheckResult &check : checks) {
        for (const BoardTest::Finding &finding : check.findings)
            lines << lineOf(check, finding);
        shown_.push_back({check.state, check.findings.size()});
    }
    setPlainText(lines.join(u'\n'));
}
