// q417-cmd's command line: any words at all give a usage error, text to show,
// or a plan. A plan's steps carry exactly what each argument's field accepts,
// read one word at a time here; a plan with an argument refused sends nothing
// and does not even open the port (run against a scripted one).

#include "fake_port.h"
#include "fuzz_input.h"
#include "property.h"
#include "cmd/cmd_options.h"
#include "cmd/script_run.h"
#include "base/entry_number.h"

#include <cstdio>

namespace {

// Words a command line is likely made of, and some it is not.
const char *const vocabulary[] = {
    "--port", "--port=3", "/dev/ttyUSB0", "3", "--speed", "--speed=1", "1", "--channels", "256", "--timing",
    "--help", "--version", "data", "channels", "scene", "read-data", "read-scene", "read-channels", "verify",
    "test", "--quick", "--keep", "--report", "--junit", "--log", "r.json", "0", "-1", "-255", "-256", "0.5",
    "2.5", "300", "32767", "32768", " 7 ", "1e3", "0x10", "", "--", "-", "--unknown",
};

QStringList wordsOf(FuzzInput &input)
{
    QStringList words;
    const long count = input.number(0, 12);
    for (long i = 0; i < count; ++i) {
        if (input.number(0, 7) == 0)
            words << QString::fromUtf8(input.bytes(16));
        else
            words << QLatin1String(vocabulary[input.number(0, std::size(vocabulary) - 1)]);
    }
    return words;
}

// What a field takes of one word, worked out for that word alone.
void checkStep(const Step &step)
{
    require(step.command != nullptr, "every step names a command");
    if (step.verify)
        return;
    require(step.words.size() == Commands::fieldCount(*step.command), "every step has one word per field");
    qsizetype word = 0;
    std::optional<QString> refusal;
    Commands::Arguments taken;
    for (const Commands::Field *field : step.command->fields) {
        if (!field)
            continue;
        const QString &text = step.words[word++];
        const auto number = roundedNumber16(text);
        const auto value = decimalValue(text);
        if (!number || !value || *number < field->lowest) {
            refusal = Commands::refusalOf(*field);
            break;
        }
        taken.emplace_back(*number, *value);
    }
    requireEqual(step.parsed.refusal.value_or(QString()), refusal.value_or(QString()),
                 "an argument is refused exactly when its field cannot take it");
    if (refusal)
        return;
    require(step.parsed.arguments.size() == taken.size(), "a plan carries every argument");
    for (std::size_t i = 0; i < taken.size(); ++i)
        require(step.parsed.arguments[i].number == taken[i].number && step.parsed.arguments[i].value == taken[i].value,
                "a plan's argument is the number its word gives");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzInput input(data, size);
    const ParsedCommandLine parsed = parseCommandLine(wordsOf(input));
    const auto *options = std::get_if<CmdOptions>(&parsed);
    if (!options)
        return 0;
    require(options->test.has_value() != !options->steps.empty(), "a plan runs the test or commands, not both");
    bool refused = false;
    for (const Step &step : options->steps) {
        checkStep(step);
        refused = refused || step.parsed.refusal.has_value();
    }
    if (!refused)
        return 0; // a plan that would run waits a second for every silent answer
    static std::FILE *nowhere = std::fopen("/dev/null", "w");
    ScriptOutput out(nowhere);
    FakePort port;
    require(runScript(*options, port, out) == 64, "a refused argument is a usage error");
    require(port.calls.isEmpty() && port.written.isEmpty(), "nothing is opened or sent for a refused argument");
    return 0;
}
