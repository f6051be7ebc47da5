#pragma once

#include <QString>
#include <optional>

// The modal exchanges with the operator outside the main window: a question
// with a default answer, and a message with an OK button. Tests answer them
// from a script instead.
class Dialogs {
public:
    virtual ~Dialogs() = default;

    // The answer, or nothing when the operator cancelled.
    virtual std::optional<QString> ask(const QString &prompt, const QString &defaultAnswer) = 0;

    virtual void tell(const QString &message) = 0;

    // A file to write to, starting from the one suggested; nothing when the
    // operator cancelled.
    virtual std::optional<QString> askFileToSave(const QString &title, const QString &suggested) = 0;

    // Like tell, for something that went wrong.
    virtual void warn(const QString &message) = 0;
};

class QtDialogs final : public Dialogs {
public:
    std::optional<QString> ask(const QString &prompt, const QString &defaultAnswer) override;
    void tell(const QString &message) override;
    std::optional<QString> askFileToSave(const QString &title, const QString &suggested) override;
    void warn(const QString &message) override;
};
