#pragma once
// The Board test window's report folder: where every run's JSON, JUnit, log
// and HTML page go, under names of the run's own, without being asked each
// time. Empty: nothing is written unless Save report is pressed.

#include <QWidget>

class Dialogs;
class QLineEdit;
class QPushButton;

class ReportFolder final : public QWidget {
public:
    ReportFolder(Dialogs &dialogs, QWidget *parent);

    QLineEdit *field() const { return field_; }
    // The folder as typed or chosen; empty for none.
    QString folder() const;

private:
    void choose();

    Dialogs &dialogs_;
    QLineEdit *field_ = nullptr;
    QPushButton *choose_ = nullptr;
};
