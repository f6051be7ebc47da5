#pragma once
// The Board test window: the checks and their state, the progress with the
// time left, Start and Stop, and the report saved to a file; the verdict in
// large letters, the channel map, every finding and the board's answer
// delays. The test runs as q417-cmd runs it, on a thread of its own with the
// main window's port lent to it; this window only shows what the run tells.

#include "boardtest/run_record.h"
#include "run/board_run.h"
#include "widgets/dialogs.h"

#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class EarlierRuns;
class AnswerDelayHistogram;
class ChannelMapView;
class FindingsList;
class ReportFolder;
class ThreadedRun;
class VerdictBanner;
struct RunProgress;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;

class BoardTestWindow final : public QWidget {
    Q_OBJECT
public:
    // What the main window lends a test: its port, with its controls held
    // back while the test has it, and where the test's records and
    // exchanges go besides the run's own files.
    struct Lent {
        std::function<bool()> portOpen;
        // The port for the run, its controls held back; given back after it.
        std::function<PortObject &()> lendPort;
        std::function<void()> takePortBack;
        // Takes the run's records on the run's thread, for the traffic log.
        TrafficSink *records = nullptr;
        // Each exchange of the run, on the window's thread, after it was made.
        std::function<void(const Commands::Exchange &)> exchanged;
        // The run's tool, port and speed; the window adds the rest.
        RunRequest request;
    };

    BoardTestWindow(Lent lent, Dialogs &dialogs, QWidget *owner);
    ~BoardTestWindow() override;

    bool running() const;
    // The checks as the run last told them; the last run's record, once it
    // has ended.
    const std::vector<BoardTest::CheckResult> &checks() const { return checks_; }
    const std::optional<BoardTest::RunRecord> &record() const { return record_; }

    void start();
    // Stop: the board is put back; while it is, the putting back is given up.
    void stop();
    // Stops the checks, but lets the putting back, under way or to come, finish.
    void stopAndPutBack();
    // The program ends now: a run under way stops where it is, the board left
    // as it is, and the main window has its port back.
    void endNow();
    void saveReport();
    // The earlier plan for the runs to come (fixed patterns, then every
    // channel put back one by one), to compare with: no control shows it.
    void setSeparateRestore(bool on) { separateRestore_ = on; }

signals:
    // A run has ended, after the board was put back when it was; the main
    // window's controls are back.
    void runEnded();

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void takeProgress(const RunProgress &progress);
    void finish(const std::optional<BoardRunResult> &result, const QString &notStarted);
    void enableInputs(bool enabled);
    void showChecks();
    // The bar, the time left, the banner and the answer delays, drawn anew
    // once a second at most, so that they can be read, and as a check ends.
    void showProgress(double fractionDone, double secondsLeft, const std::vector<double> &delays, bool now);

    Lent lent_;
    Dialogs &dialogs_;
    std::unique_ptr<ThreadedRun> run_;
    std::vector<BoardTest::CheckResult> checks_;
    std::optional<BoardTest::RunRecord> record_;
    std::chrono::steady_clock::time_point nextProgressAt_;
    std::chrono::steady_clock::time_point lastStop_; // of the run under way
    bool separateRestore_ = false;

    // What the test found, each part a class of its own.
    VerdictBanner *banner_ = nullptr;
    ChannelMapView *map_ = nullptr;
    FindingsList *findings_ = nullptr;
    AnswerDelayHistogram *delays_ = nullptr;

    QListWidget *list_ = nullptr;
    QProgressBar *progress_ = nullptr;
    QLineEdit *serial_ = nullptr;
    QLineEdit *operator_ = nullptr;
    QCheckBox *quick_ = nullptr;
    QCheckBox *keep_ = nullptr;
    QPushButton *start_ = nullptr;
    QPushButton *stop_ = nullptr;
    QPushButton *save_ = nullptr;
    QLabel *verdict_ = nullptr;
    EarlierRuns *earlier_ = nullptr;
    ReportFolder *folder_ = nullptr;
};
