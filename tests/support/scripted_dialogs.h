#pragma once
// Answers the start-up prompts from a list and keeps what was said.

#include "console/dialogs.h"

#include <QStringList>

class ScriptedDialogs final : public Dialogs {
public:
    // Answers in order; a missing answer (std::nullopt) stands for Cancel.
    QList<std::optional<QString>> answers;

    // Files chosen to save to, in order; a missing one stands for Cancel.
    QList<std::optional<QString>> files;

    QStringList prompts;   // each question asked, with its default: "Comm port number? [1]"
    QStringList messages;  // each message shown

    std::optional<QString> ask(const QString &prompt, const QString &defaultAnswer) override
    {
        prompts << prompt + QStringLiteral(" [") + defaultAnswer + u']';
        return answers.isEmpty() ? std::nullopt : answers.takeFirst();
    }
    std::optional<QString> askFileToSave(const QString &title, const QString &suggested) override
    {
        prompts << title + QStringLiteral(" [") + suggested + u']';
        return files.isEmpty() ? std::nullopt : files.takeFirst();
    }
    void tell(const QString &message) override { messages << message; }
    void warn(const QString &message) override { messages << message; }
};
