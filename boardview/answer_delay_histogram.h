#pragma once
// How long the board took to answer across the test's exchanges: a bar for
// each range of delays, with its count, and the median and the largest.

#include <QWidget>

#include <array>
#include <vector>

class AnswerDelayHistogram final : public QWidget {
public:
    explicit AnswerDelayHistogram(QWidget *parent);

    // The ranges' upper ends in ms; the last range has none.
    static constexpr std::array<double, 9> upperEnds{1, 2, 5, 10, 20, 50, 100, 200, 500};
    static constexpr int binCount = static_cast<int>(upperEnds.size()) + 1;

    // The delays so far of a run; only those not yet taken are counted. Fewer
    // than before is a new run.
    void take(const std::vector<double> &delaysMs);
    int count(int bin) const { return counts_[static_cast<std::size_t>(bin)]; }
    // "median 0.8 ms, largest 3.1 ms, 212 answers timed".
    QString summary() const { return summary_; }
    // Every range with its count, one line each, for copying and screen readers.
    QString asText() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::array<int, binCount> counts_{};
    std::size_t taken_ = 0;
    QString summary_;
};
