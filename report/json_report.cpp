/*
 * Turns the record of a run into JSON and back. jsonObject walks the record, its checks and their
 * findings to build one object, which jsonReport prints as text; recordFromJson goes the other way
 * and gives either a record or a text saying why not. The two directions must agree on the keys
 * they share and on what a null or an absent key stands for, so a change to one needs its match in
 * the other. States, verdicts and error reasons are read by comparing with the same name functions
 * that write them.
 */
#include "report/json_report.h"

#include "boardtest/checks/check_list.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <cmath>

namespace BoardTest {

namespace {

// Figures to a tenth of a millisecond or better, without float noise.
double rounded(double value, int decimals)
{
    // With three decimals 12.34567 becomes 12345.67, rounds to 12346 and comes back as 12.346.
    const double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale;
}

// A finding's optional numbers, by their keys in the report.
struct NumberKey {
    const char *key;
    // A pointer to the member, so that one row of the table serves both writing a finding and
    // reading it.
    std::optional<int> Finding::*field;
};
// findingObject and findingOf both loop over this table, so a number added here is written and
// read at once. Changing a key leaves the number empty when a report with the former key is read.
constexpr NumberKey numberKeys[] = {
    {"channel", &Finding::channel},
    {"bit", &Finding::bit},
    {"level", &Finding::level},
    {"other_channel", &Finding::otherChannel},
    {"written", &Finding::written},
    {"read", &Finding::read},
    {"mode", &Finding::mode},
    {"scene", &Finding::scene},
    {"expected_bytes", &Finding::expectedBytes},
    {"received_bytes", &Finding::receivedBytes},
};

// Writes a number only when the finding has one. The test is on the optional and not on its value,
// so channel 0 is still written as 0.
QJsonObject findingObject(const Finding &finding)
{
    QJsonObject object{{QStringLiteral("text"), finding.text}};
    for (const NumberKey &number : numberKeys)
        if (const auto &value = finding.*number.field)
            object.insert(QLatin1String(number.key), *value);
    // Written only when true; findingOf reads an absent key as false.
    if (finding.missing)
        object.insert(QStringLiteral("missing"), true);
    // The arguments go out only together with a command, as an array that may be empty. findingOf
    // likewise looks for them only after it has found the command's word.
    if (finding.command) {
        object.insert(QStringLiteral("command"), QLatin1String(finding.command->word));
        QJsonArray arguments;
        for (const Commands::Argument &argument : finding.arguments)
            arguments.append(argument.number);
        object.insert(QStringLiteral("arguments"), arguments);
    }
    return object;
}

// The inverse of findingObject. A key that is absent or holds no number leaves its optional empty,
// so "no channel" stays distinct from channel 0.
Finding findingOf(const QJsonObject &object)
{
    Finding finding{object.value(QLatin1String("text")).toString()};
    for (const NumberKey &number : numberKeys)
        if (const QJsonValue value = object.value(QLatin1String(number.key)); value.isDouble())
            finding.*number.field = value.toInt();
    finding.missing = object.value(QLatin1String("missing")).toBool();
    // The report holds only the command's word, which is looked up again here. Each argument is
    // narrowed to 16 bits as it is read.
    if (const QJsonValue word = object.value(QLatin1String("command")); word.isString()) {
        finding.command = Commands::commandNamed(word.toString());
        for (const QJsonValue argument : object.value(QLatin1String("arguments")).toArray())
            finding.arguments.emplace_back(static_cast<std::int16_t>(argument.toInt()));
    }
    return finding;
}

// Empty text is written as null. Reading it back with toString gives empty text again, so nothing
// is lost on the way.
QJsonValue textOrNull(const QString &text) { return text.isEmpty() ? QJsonValue() : QJsonValue(text); }

QJsonArray numbers(const std::vector<double> &values, int decimals)
{
    QJsonArray array;
    for (const double value : values)
        array.append(rounded(value, decimals));
    return array;
}

// Tries each state a report can name and compares its written name, so the spelling lives in
// stateName alone. LeftOut is not among them: recordFromJson works it out afterwards from the
// check list.
std::optional<CheckState> stateNamed(const QString &status)
{
    for (const CheckState state : {CheckState::Passed, CheckState::Failed, CheckState::Error, CheckState::Interrupted,
                                   CheckState::NotRun})
        if (stateName(state) == status)
            return state;
    // An unknown or absent status gives no state, and recordFromJson then refuses the whole
    // report.
    return std::nullopt;
}

std::optional<Verdict> verdictNamed(const QString &name)
{
    for (const Verdict verdict : {Verdict::Passed, Verdict::Failed, Verdict::Error, Verdict::Interrupted})
        if (verdictName(verdict) == name)
            return verdict;
    return std::nullopt;
}

// Unlike a state or a verdict, an unknown reason is not refused. It becomes None, as does the null
// that jsonObject writes when the reason has an empty name.
ErrorReason reasonNamed(const QString &name)
{
    for (const ErrorReason reason : {ErrorReason::NoAnswer, ErrorReason::StoppedAnswering, ErrorReason::PortLost})
        if (errorReasonName(reason) == name)
            return reason;
    return ErrorReason::None;
}

} // namespace

QJsonObject answerDelaySummary(const std::vector<double> &delays)
{
    // Nulls rather than zeros, which would read as instant answers. Leaving here also keeps the
    // indexing and back() below off an empty vector.
    if (delays.empty())
        return {{QStringLiteral("median"), QJsonValue()}, {QStringLiteral("max"), QJsonValue()}};
    // Sorts a copy, because the record's own delays are written out as well, in the order it holds
    // them.
    std::vector<double> sorted = delays;
    std::sort(sorted.begin(), sorted.end());
    // For 1, 2, 4, 9 the middle is index 2 and the median (2 + 4) / 2 = 3; for 1, 2, 9 it is index
    // 1 and the median is 2.
    const std::size_t middle = sorted.size() / 2;
    const double median = sorted.size() % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
    return {{QStringLiteral("median"), rounded(median, 3)}, {QStringLiteral("max"), rounded(sorted.back(), 3)}};
}

QString reportStatus(CheckState state)
{
    // Waiting and Running make sense only while a test is under way, so both are reported under
    // the name of NotRun.
    const bool ended = state != CheckState::Waiting && state != CheckState::Running;
    return stateName(ended ? state : CheckState::NotRun);
}

QString isoWithZone(const QDateTime &time)
{
    // A QDateTime in local time prints without its offset. Converting it to the fixed offset it
    // has at that moment keeps the same clock reading and makes toString add the offset, or "Z"
    // when that is zero.
    return time.toOffsetFromUtc(time.offsetFromUtc()).toString(Qt::ISODateWithMs);
}

QJsonObject jsonObject(const RunRecord &record)
{
    QJsonArray checks;
    for (const CheckResult &check : record.checks) {
        QJsonArray findings;
        for (const Finding &finding : check.findings)
            findings.append(findingObject(finding));
        checks.append(QJsonObject{
            {QStringLiteral("name"), check.name},
            {QStringLiteral("status"), reportStatus(check.state)},
            {QStringLiteral("summary"), check.summary},
            {QStringLiteral("reason"), textOrNull(check.reason)},
            {QStringLiteral("findings"), findings},
            {QStringLiteral("exchanges"), check.exchanges},
            {QStringLiteral("seconds"), rounded(check.seconds, 3)},
        });
    }
    QJsonArray channelsTested;
    for (const int channel : record.channelsTested)
        channelsTested.append(channel);
    // An empty value is written as null instead of being skipped, so the values after it keep
    // their positions.
    QJsonArray valuesFound;
    for (const std::optional<int> &value : record.valuesFound)
        valuesFound.append(value ? QJsonValue(*value) : QJsonValue());
    const RunIdentity &id = record.identity;
    // QJsonObject keeps its keys sorted, so the order of the entries here does not show in the
    // output. The summary under "answer_delay_ms" is derived and not read back; recordFromJson
    // takes the delays from "answer_delays_ms".
    QJsonObject report{
        {QStringLiteral("tool"), id.tool},
        {QStringLiteral("version"), id.version},
        {QStringLiteral("port"), id.port},
        {QStringLiteral("port_stable"), id.stablePort ? QJsonValue(*id.stablePort) : QJsonValue()},
        {QStringLiteral("serial"), id.serial},
        {QStringLiteral("operator"), id.operatorName},
        {QStringLiteral("station"), id.station},
        {QStringLiteral("baud"), id.baud},
        {QStringLiteral("started"), isoWithZone(id.started)},
        {QStringLiteral("seconds"), rounded(record.seconds, 3)},
        {QStringLiteral("floor_seconds"), rounded(record.floorSeconds, 3)},
        {QStringLiteral("verdict"), verdictName(record.verdict)},
        {QStringLiteral("reason"), textOrNull(errorReasonName(record.errorReason))},
        {QStringLiteral("options"),
         QJsonObject{{QStringLiteral("quick"), record.quick},
                     {QStringLiteral("keep"), record.keep},
                     {QStringLiteral("separate_restore"), record.separateRestore}}},
        {QStringLiteral("channels_tested"), channelsTested},
        {QStringLiteral("values_found"), valuesFound},
        {QStringLiteral("patterns"), QJsonArray::fromStringList(record.patterns)},
        {QStringLiteral("checks"), checks},
        {QStringLiteral("answer_delay_ms"), answerDelaySummary(record.answerDelaysMs)},
        {QStringLiteral("answer_delays_ms"), numbers(record.answerDelaysMs, 3)},
    };
    // The run id and the history are left out when the record has none, and the reader takes their
    // absence as just that.
    if (!id.runId.isEmpty())
        report.insert(QStringLiteral("run"), id.runId);
    if (record.keptIn)
        report.insert(QStringLiteral("history"),
                      QJsonObject{{QStringLiteral("state"), keptName(record.keptIn->state)},
                                  {QStringLiteral("where"), record.keptIn->where},
                                  {QStringLiteral("reason"), textOrNull(record.keptIn->reason)}});
    return report;
}

QByteArray jsonReport(const RunRecord &record) { return QJsonDocument(jsonObject(record)).toJson(QJsonDocument::Indented); }

// Only a verdict, a valid start time, and a name and known status for each check are required.
// Other absent keys fall back to what the Qt conversions give: empty text, zero, false or an empty
// list.
std::variant<RunRecord, QString> recordFromJson(const QJsonObject &report)
{
    RunRecord record;
    const auto verdict = verdictNamed(report.value(QLatin1String("verdict")).toString());
    if (!verdict)
        return QStringLiteral("no verdict");
    // The offset in the text stays with the parsed time, so isoWithZone writes the same zone
    // again.
    const QDateTime started =
        QDateTime::fromString(report.value(QLatin1String("started")).toString(), Qt::ISODateWithMs);
    if (!started.isValid())
        return QStringLiteral("no time it started");
    record.verdict = *verdict;
    record.errorReason = reasonNamed(report.value(QLatin1String("reason")).toString());
    // A null here means there was no stable port name, which is kept apart from an empty string by
    // testing the type.
    const QJsonValue stable = report.value(QLatin1String("port_stable"));
    record.identity = RunIdentity{.tool = report.value(QLatin1String("tool")).toString(),
                                  .version = report.value(QLatin1String("version")).toString(),
                                  .port = report.value(QLatin1String("port")).toString(),
                                  .baud = report.value(QLatin1String("baud")).toInt(),
                                  .started = started,
                                  .serial = report.value(QLatin1String("serial")).toString(),
                                  .operatorName = report.value(QLatin1String("operator")).toString(),
                                  .station = report.value(QLatin1String("station")).toString(),
                                  .stablePort = stable.isString() ? std::optional(stable.toString()) : std::nullopt,
                                  .runId = report.value(QLatin1String("run")).toString()};
    if (const QJsonObject kept = report.value(QLatin1String("history")).toObject(); !kept.isEmpty()) {
        // Starts as NotKept and changes only if the text matches one of the two other names, so an
        // unknown state reads as not kept.
        KeptIn in{.state = KeptIn::State::NotKept,
                  .where = kept.value(QLatin1String("where")).toString(),
                  .reason = kept.value(QLatin1String("reason")).toString()};
        for (const auto state : {KeptIn::State::Recorded, KeptIn::State::Queued})
            if (kept.value(QLatin1String("state")).toString() == keptName(state))
                in.state = state;
        record.keptIn = in;
    }
    // These must be read before the checks: the loop below needs record.keep to tell a check left
    // out from one not run.
    const QJsonObject options = report.value(QLatin1String("options")).toObject();
    record.quick = options.value(QLatin1String("quick")).toBool();
    record.keep = options.value(QLatin1String("keep")).toBool();
    record.separateRestore = options.value(QLatin1String("separate_restore")).toBool();
    // Times come back with the three decimals they were written with, not with the precision of
    // the original record.
    record.seconds = report.value(QLatin1String("seconds")).toDouble();
    record.floorSeconds = report.value(QLatin1String("floor_seconds")).toDouble();
    for (const QJsonValue channel : report.value(QLatin1String("channels_tested")).toArray())
        record.channelsTested.push_back(channel.toInt());
    for (const QJsonValue value : report.value(QLatin1String("values_found")).toArray())
        record.valuesFound.push_back(value.isDouble() ? std::optional(value.toInt()) : std::nullopt);
    for (const QJsonValue pattern : report.value(QLatin1String("patterns")).toArray())
        record.patterns << pattern.toString();
    for (const QJsonValue delay : report.value(QLatin1String("answer_delays_ms")).toArray())
        record.answerDelaysMs.push_back(delay.toDouble());
    const QJsonArray checks = report.value(QLatin1String("checks")).toArray();
    for (qsizetype c = 0; c < checks.size(); ++c) {
        const QJsonObject object = checks[c].toObject();
        const QString name = object.value(QLatin1String("name")).toString();
        const auto state = stateNamed(object.value(QLatin1String("status")).toString());
        // Counts checks from one for the reader. When both are missing, the name is the one
        // reported.
        if (name.isEmpty() || !state)
            return QStringLiteral("check %1 has no %2").arg(c + 1).arg(name.isEmpty() ? "name" : "status");
        CheckResult check(name);
        check.state = *state;
        check.summary = object.value(QLatin1String("summary")).toString();
        check.reason = object.value(QLatin1String("reason")).toString();
        check.exchanges = object.value(QLatin1String("exchanges")).toInt();
        check.seconds = object.value(QLatin1String("seconds")).toDouble();
        for (const QJsonValue finding : object.value(QLatin1String("findings")).toArray())
            check.findings.push_back(findingOf(finding.toObject()));
        // What the report does not say of a check, its list does.
        if (const auto known = checkNamed(name)) {
            // A check whose name is not in the list keeps the value its constructor gave it.
            check.mapsChannels = known->mapsChannels();
            // A run with keep set leaves out the checks that put the board back, and the report
            // calls them "not run". For such a check NotRun therefore becomes LeftOut again;
            // without keep it stays NotRun.
            if (known->putsTheBoardBack() && record.keep && check.state == CheckState::NotRun)
                check.state = CheckState::LeftOut;
        }
        record.checks.push_back(std::move(check));
    }
    return record;
}

} // namespace BoardTest
