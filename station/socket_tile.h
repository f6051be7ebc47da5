#pragma once
// One socket of the station as its tile shows it: a group named "Socket N"
// with the socket's port, the field a barcode scanner types the serial number
// into, a verdict large enough to read across the room (the serial, the first
// finding, the time and whether the run is recorded under the word), the
// progress and time left while a test runs beside the socket's Stop and its
// last run's findings and channel map, and a line for what the tile has to
// say besides. It only shows: StationSocket drives it.

#include "boardtest/run_record.h"

#include <QGroupBox>

#include <chrono>

struct BoardRunResult;
struct RunProgress;
class VerdictBanner;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

class SocketTile final : public QGroupBox {
public:
    // `number` counts from 1; `port` as the station names it; the verdict's
    // word in letters `headlinePixels` tall.
    SocketTile(int number, const QString &port, int headlinePixels, QWidget *parent);

    int number() const { return number_; }
    QLineEdit &serialField() const { return *serial_; }
    QPushButton &stopButton() const { return *stop_; }
    QPushButton &findingsButton() const { return *findings_; }
    QPushButton &mapButton() const { return *map_; }
    const VerdictBanner &banner() const { return *banner_; }
    QString note() const;

    // The keyboard in the serial number's field, its text chosen so that
    // the next scan takes its place.
    void takeKeyboard();

    void showReady();
    void showChecking(const QString &serial);
    // Nothing was sent, for this reason.
    void showNotTested(const QString &why);
    // The run under way, drawn anew once a second at most so that it can be
    // read, and as a check ends.
    void showRunning(const QString &serial, const RunProgress &progress);
    // The run's verdict, which stays until the socket's next scan.
    void showEnded(const BoardRunResult &result);
    // A line of its own below the verdict, which leaves the verdict as it is;
    // empty clears it.
    void showNote(const QString &note);
    // The socket is testing (its Stop is there) or not.
    void setTesting(bool testing);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    int number_;
    QLabel *port_ = nullptr;
    QLineEdit *serial_ = nullptr;
    VerdictBanner *banner_ = nullptr;
    QProgressBar *progress_ = nullptr;
    QLabel *note_ = nullptr;
    QPushButton *stop_ = nullptr;
    QPushButton *findings_ = nullptr;
    QPushButton *map_ = nullptr;
    QString checkShown_; // the check the banner names while a run goes on
    std::chrono::steady_clock::time_point nextProgressAt_;
};
