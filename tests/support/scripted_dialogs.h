#pragma once
// Answers the prompts and choices from lists and keeps what was said.

#include "widgets/dialogs.h"

#include <QStringList>

#include <functional>

class ScriptedDialogs final : public Dialogs {
public:
    // Answers in order; a missing answer (std::nullopt) stands for Cancel.
    QList<std::optional<QString>> answers;

    // Files chosen to save to, and folders chosen, in order; a missing one
    // stands for Cancel.
    QList<std::optional<QString>> files;

    // Answers chosen, in order; a missing one stands for Escape, the last
    // answer offered.
    QStringList choices;

    // Each question asked, with its default: "Comm port number? [1]"; a
    // choice with its answers, the default first: "Go on? [Yes|No]".
    QStringList prompts;
    QStringList messages;  // each message shown
    QStringList filters;   // the kinds of file each file dialog offered

    // What happens while a choice is open, before it is answered: the
    // program goes on meanwhile, as behind a real modal box.
    std::function<void()> whileChoosing;

    std::optional<QString> ask(const QString &prompt, const QString &defaultAnswer) override
    {
        prompts << prompt + QStringLiteral(" [") + defaultAnswer + u']';
        return answers.isEmpty() ? std::nullopt : answers.takeFirst();
    }
    QString choose(const QString &question, const QStringList &offered) override
    {
        prompts << question + QStringLiteral(" [") + offered.join(u'|') + u']';
        if (whileChoosing)
            whileChoosing();
        if (choices.isEmpty())
            return offered.isEmpty() ? QString() : offered.last();
        return choices.takeFirst();
    }
    // Takes the next of `choices`: yes when it is `yes`; a missing one
    // stands for Escape, which is No. Said as "Socket 1: Go on? [No|Yes]".
    bool confirm(const QString &title, const QString &question, const QString &yes) override
    {
        prompts << title + QStringLiteral(": ") + question + QStringLiteral(" [No|") + yes + u']';
        return !choices.isEmpty() && choices.takeFirst() == yes;
    }
    std::optional<QString> askFileToSave(const QString &title, const QString &suggested,
                                         const QString &filter) override
    {
        prompts << title + QStringLiteral(" [") + suggested + u']';
        filters << filter;
        return files.isEmpty() ? std::nullopt : files.takeFirst();
    }
    std::optional<QString> askFolder(const QString &title, const QString &suggested) override
    {
        prompts << title + QStringLiteral(" [") + suggested + u']';
        return files.isEmpty() ? std::nullopt : files.takeFirst();
    }
    void tell(const QString &message) override { messages << message; }
    void warn(const QString &message) override { messages << message; }
};
