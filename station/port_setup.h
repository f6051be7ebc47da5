#pragma once
// The station's set-up: which adapter each socket is on, chosen once from
// those plugged in (by their stable names) or typed, and remembered for the
// next start. Socket 1 is the first; the sockets are filled from 1 on, each
// on an adapter of its own.

#include "station/adapters.h"

#include <QDialog>
#include <QStringList>

#include <vector>

class QComboBox;
class QLabel;

class PortSetup final : public QDialog {
public:
    // `chosen`: the ports set up before, offered again.
    PortSetup(const std::vector<Adapter> &adapters, const QStringList &chosen, QWidget *parent = nullptr);

    // The ports chosen, one a socket, in order.
    QStringList ports() const;
    QComboBox &socketField(int socket) const; // counted from 1
    QString complaint() const;

    // Takes the choice only when it can be used, and says why not otherwise.
    void accept() override;

private:
    std::vector<QComboBox *> sockets_;
    QLabel *complaint_ = nullptr;
};
