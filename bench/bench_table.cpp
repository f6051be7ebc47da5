/*
 * Gathers benchmark results in one table shared by the whole run. Samples go through statsOf, add
 * appends a row and echoes its median, and writeTable outputs the rows in the order added, after
 * the last add.
 */
#include "bench_table.h"

#include <QFile>
#include <QTextStream>

#include <algorithm>
#include <cstdio>

namespace {

struct Row {
    QString figure, detail;
    Stats value;
    QString unit, target;
    bool met = true;
};

std::vector<Row> table;

// Without a target the cell stays blank, whatever met holds.
const char *metText(const Row &r) { return r.target.isEmpty() ? "" : r.met ? "yes" : "NO"; }

} // namespace

Stats statsOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    if (values.empty())
        return {};
    // An even count takes the upper middle value: 1, 2, 3, 4 gives 3.
    return {values[values.size() / 2], values.front(), values.back()};
}

void add(const QString &figure, const QString &detail, Stats value, const QString &unit, const QString &target,
         bool met)
{
    table.push_back({figure, detail, value, unit, target, met});
    std::printf("  %-26s %-34s %10.3f %s\n", qPrintable(figure), qPrintable(detail), value.median, qPrintable(unit));
    // Piped output is block-buffered, so progress would otherwise show late.
    std::fflush(stdout);
}

void writeTable(const QString &csvPath)
{
    QFile csv(csvPath);
    if (csv.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        QTextStream out(&csv);
        out << "figure,detail,median,min,max,unit,target,met\n";
        // Leading spaces indent sub-rows in the progress lines only, so they are trimmed here.
        for (const Row &r : table)
            out << '"' << r.figure.trimmed() << "\",\"" << r.detail << "\"," << r.value.median << ',' << r.value.min
                << ',' << r.value.max << ',' << r.unit << ",\"" << r.target << "\"," << metText(r) << '\n';
    }
    std::printf("\n| figure | detail | median | min | max | unit | target | met |\n|---|---|---:|---:|---:|---|---|---|\n");
    for (const Row &r : table)
        std::printf("| %s | %s | %.3f | %.3f | %.3f | %s | %s | %s |\n", qPrintable(r.figure.trimmed()),
                    qPrintable(r.detail), r.value.median, r.value.min, r.value.max, qPrintable(r.unit),
                    qPrintable(r.target), metText(r));
    std::printf("\nCSV: %s\n", qPrintable(csvPath));
}
