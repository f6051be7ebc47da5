#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The modal exchanges with the operator outside the main window: a question
// with a default answer, a choice among a few answers, and a message with an
// OK button. Tests answer them from a script instead.
class Dialogs {
public:
    virtual ~Dialogs() = default;

    // The answer, or nothing when the operator cancelled.
    virtual std::optional<QString> ask(const QString &prompt, const QString &defaultAnswer) = 0;

    // One of the answers offered, as worded. The first is the default; the
    // last is what Escape or closing the box gives, so it should leave all as
    // it was.
    virtual QString choose(const QString &question, const QStringList &answers) = 0;

    // A question whose safe answer is No: No is the default and what Escape
    // or closing the box gives; true only for `yes`. The box is titled
    // `title` (whose question it is). Keys without Alt do nothing in it but
    // move, press and leave, so that a barcode scanner typing the next serial
    // number cannot answer it with a letter.
    virtual bool confirm(const QString &title, const QString &question, const QString &yes) = 0;

    virtual void tell(const QString &message) = 0;

    // A file to write to, starting from the one suggested, with the kinds of
    // file offered ("Text files (*.txt);;All files (*)"); nothing when the
    // operator cancelled.
    virtual std::optional<QString> askFileToSave(const QString &title, const QString &suggested,
                                                 const QString &filter) = 0;

    // A folder, starting from the one suggested; nothing when the operator
    // cancelled.
    virtual std::optional<QString> askFolder(const QString &title, const QString &suggested) = 0;

    // Like tell, for something that went wrong.
    virtual void warn(const QString &message) = 0;
};

class QtDialogs final : public Dialogs {
public:
    std::optional<QString> ask(const QString &prompt, const QString &defaultAnswer) override;
    QString choose(const QString &question, const QStringList &answers) override;
    bool confirm(const QString &title, const QString &question, const QString &yes) override;
    void tell(const QString &message) override;
    std::optional<QString> askFileToSave(const QString &title, const QString &suggested,
                                         const QString &filter) override;
    std::optional<QString> askFolder(const QString &title, const QString &suggested) override;
    void warn(const QString &message) override;
};
