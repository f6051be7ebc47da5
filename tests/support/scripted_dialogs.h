#pragma once
// Answers the start-up prompts from a list and keeps what was said.

#include "console/dialogs.h"

#include <QStringList>
#include <deque>

class ScriptedDialogs final : public Dialogs {
public:
    // Answers in order; a missing answer (std::nullopt) stands for Cancel.
    std::deque<std::optional<QString>> answers;

    QStringList prompts;   // each question asked, with its default: "Comm port number? [1]"
    QStringList messages;  // each message shown

    std::optional<QString> ask(const QString &prompt, const QString &defaultAnswer) override
    {
        prompts << prompt + QStringLiteral(" [") + defaultAnswer + u']';
        if (answers.empty())
            return std::nullopt;
        auto answer = answers.front();
        answers.pop_front();
        return answer;
    }
    void tell(const QString &message) override { messages << message; }
    void warn(const QString &message) override { messages << message; }
};
