/*
 * Lets the user give each socket an adapter and keeps the dialog open until the choice can be
 * used. The constructor makes one editable list a socket, up to mostSockets, each offering the
 * plugged adapters and starting from the port chosen before. On Start, accept() reads every field,
 * blanks included, and hands them to refusalOf(); a refusal goes to the complaint label, otherwise
 * the dialog closes. After that ports() leaves out only trailing blanks, so its first entry
 * belongs to socket 1.
 */
#include "station/port_setup.h"

#include "base/output_paths.h"
#include "serial/comm_port.h"
#include "station/station_options.h"
#include "widgets/access_key_button.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Why the ports typed or chosen cannot be used, or nothing.
std::optional<QString> refusalOf(const QStringList &typed)
{
    // Holds the ports that passed so far. A gap is refused before anything is added after it, so
    // an index here is the same as in `typed`, and other + 1 names the right socket.
    QStringList ports;
    for (int i = 0; i < typed.size(); ++i) {
        if (typed[i].isEmpty())
            continue;
        // Blanks after the last filled field are fine; one before a filled field is not. With
        // socket 1 blank and socket 2 filled, i is 1 and before is 0, and the message names
        // sockets 1 and 2.
        for (int before = 0; before < i; ++before)
            if (typed[before].isEmpty())
                return QStringLiteral("Socket %1 has no adapter, but socket %2 has: fill the sockets from 1 on")
                    .arg(before + 1)
                    .arg(i + 1);
        const auto port = CommPort::fromAnswer(typed[i]);
        if (!port)
            return QStringLiteral("Socket %1: a port is a number from 1 to 32767, or a device path").arg(i + 1);
        // Compared with sameFile() and not as text, since one adapter can be given by its stable
        // link or by its device. What is in `ports` has parsed once already, so the result is used
        // without a check.
        for (int other = 0; other < ports.size(); ++other)
            if (sameFile(CommPort::fromAnswer(ports[other])->devicePath(), port->devicePath()))
                return QStringLiteral("Sockets %1 and %2 are on one adapter: each socket needs its own")
                    .arg(other + 1)
                    .arg(i + 1);
        ports << typed[i];
    }
    if (ports.isEmpty())
        return QStringLiteral("Choose the adapter of socket 1 at least");
    return std::nullopt;
}

} // namespace

PortSetup::PortSetup(const std::vector<Adapter> &adapters, const QStringList &chosen, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("StationSetUp"));
    setWindowTitle(QStringLiteral("Q-417 Station: set-up"));
    auto *intro = new QLabel(adapters.empty() ? QStringLiteral("No serial adapter is plugged in: type each "
                                                               "socket's device, or plug the adapters in and "
                                                               "start again.")
                                              : QStringLiteral("Choose each socket's adapter, or type its device. "
                                                               "Leave the sockets without a board empty."),
                             this);
    intro->setTextFormat(Qt::PlainText);
    intro->setWordWrap(true);
    auto *form = new QFormLayout;
    for (int socket = 1; socket <= mostSockets; ++socket) {
        auto *field = new QComboBox(this);
        field->setObjectName(QStringLiteral("SetUpSocket%1").arg(socket));
        field->setEditable(true);
        // Typed text stays in its field and is not added to the list.
        field->setInsertPolicy(QComboBox::NoInsert);
        field->setMinimumContentsLength(48);
        // The blank entry lets a socket be emptied again from the list.
        field->addItem(QString());
        for (const Adapter &adapter : adapters) {
            field->addItem(adapter.name);
            field->setItemData(field->count() - 1, adapter.description, Qt::ToolTipRole);
        }
        // value() gives an empty string past the end: with one port chosen before, socket 2 starts
        // blank. As the field is editable, a remembered port shows even when its adapter is not in
        // the list.
        field->setCurrentText(chosen.value(socket - 1));
        field->lineEdit()->setAccessibleName(QStringLiteral("Socket %1").arg(socket));
        form->addRow(QStringLiteral("Socket &%1:").arg(socket), field);
        sockets_.push_back(field);
    }
    complaint_ = new QLabel(this);
    complaint_->setObjectName(QStringLiteral("SetUpComplaint"));
    complaint_->setTextFormat(Qt::PlainText);
    complaint_->setWordWrap(true);
    auto *buttons = new QDialogButtonBox(this);
    auto *start = new AccessKeyButton(QStringLiteral("&Start"), buttons);
    start->setDefault(true);
    buttons->addButton(start, QDialogButtonBox::AcceptRole);
    buttons->addButton(new AccessKeyButton(QStringLiteral("&Cancel"), buttons), QDialogButtonBox::RejectRole);
    // Start ends in the overridden accept(), so the fields are checked before the dialog can
    // close.
    connect(buttons, &QDialogButtonBox::accepted, this, &PortSetup::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &PortSetup::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addLayout(form);
    layout->addWidget(complaint_);
    layout->addWidget(buttons);
}

QStringList PortSetup::ports() const
{
    QStringList ports;
    for (const QComboBox *field : sockets_)
        if (const QString port = field->currentText().trimmed(); !port.isEmpty())
            ports << port;
    return ports;
}

// at() throws on a number outside the sockets; 0 wraps to a huge index and throws too.
QComboBox &PortSetup::socketField(int socket) const { return *sockets_.at(static_cast<std::size_t>(socket - 1)); }

QString PortSetup::complaint() const { return complaint_->text(); }

void PortSetup::accept()
{
    // Blanks are kept here, unlike in ports(), so that each position still tells its socket.
    QStringList typed;
    for (const QComboBox *field : sockets_)
        typed << field->currentText().trimmed();
    if (const auto refusal = refusalOf(typed)) {
        complaint_->setText(*refusal);
        return;
    }
    QDialog::accept();
}
