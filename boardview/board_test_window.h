#pragma once
// The Board test window: the five checks and their state, the progress with
// the time left, Start and Stop, and the report saved to a file; the verdict
// in large letters, the channel map, every finding and the board's answer
// delays. It runs the plan one exchange at a time from the event loop, so
// that it repaints and takes Stop between exchanges.

#include "widgets/dialogs.h"
#include "boardtest/runner.h"
#include "report/reports.h"

#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

class EarlierRuns;
class AnswerDelayHistogram;
class ChannelMapView;
class FindingsList;
class ReportFolder;
class VerdictBanner;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;

class BoardTestWindow final : public QWidget {
    Q_OBJECT
public:
    // What the main window lends a test: its port's state, its exchanges
    // (logged in its traffic log), and its controls, held back while a test
    // runs. Meanwhile the function given to holdControls runs in each
    // exchange's pause: the test shows its progress while the board answers.
    struct Lent {
        std::function<bool()> portOpen;
        BoardTest::RunExchange run;
        BoardTest::CollectRest collectRest;
        std::function<void(std::function<void()> inEachPause)> holdControls;
        std::function<void()> releaseControls;
        // Every record the log gains goes to this sink too (nowhere: nullptr).
        std::function<void(TrafficSink *)> copyRecordsTo;
        std::function<BoardTest::RunFacts()> facts;
    };

    BoardTestWindow(Lent lent, Dialogs &dialogs, QWidget *owner);
    ~BoardTestWindow() override;

    bool running() const { return running_; }
    const BoardTest::Plan *plan() const { return plan_.get(); }

    void start();
    // Stop: the board is put back; during the restore, the restore is given up.
    void stop();
    // Stops the checks, but lets a restore under way finish.
    void stopAndPutBack();
    void saveReport();

signals:
    // A run has ended, after its restore when it had one; the main window's
    // controls are back.
    void runEnded();

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void runNextSteps();
    void finish();
    // What changed since the last exchange, drawn while the board answers
    // the next; at most once a second, what moves on with the clock.
    void showWhereItStands();
    void showChecks();
    void showProgress();
    // The channel memory check's frames, as they go out, for the map.
    Commands::Exchange runWatched(const Commands::Command &command, const Commands::Arguments &arguments);
    void showOnMap();

    struct CheckShown {
        BoardTest::CheckState state;
        std::size_t findings;
        bool operator==(const CheckShown &) const = default;
    };
    // A channel written with a value, or a read-data answer's values.
    struct MapEvent {
        int channel = 0;
        int value = 0;
        std::vector<ByteValue> values;
    };

    Lent lent_;
    Dialogs &dialogs_;
    std::unique_ptr<BoardTest::Plan> plan_;
    BoardTest::RunFacts facts_;
    bool running_ = false;
    std::chrono::steady_clock::time_point nextProgressAt_;

    // What the test found, each part a class of its own.
    VerdictBanner *banner_ = nullptr;
    ChannelMapView *map_ = nullptr;
    FindingsList *findings_ = nullptr;
    AnswerDelayHistogram *delays_ = nullptr;
    std::vector<CheckShown> checksShown_;
    std::vector<MapEvent> mapEvents_;
    bool memoryJudged_ = false; // the map takes the check's findings in the next pause

    QListWidget *checks_ = nullptr;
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
