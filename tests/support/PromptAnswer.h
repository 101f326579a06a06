#pragma once

#include <QProcess>

// Answers the unlock prompt that gcr-prompter shows on the display, as the user would, through
// XTest (xdotool): Escape cancels it, the keyring's password and Return unlock. Started before the
// read that shows it. With Typing::focusFirst the prompt window is given the focus first; with
// Typing::atOnce the keys go wherever the keyboard is as the prompt appears, as when the user types
// right away.
class PromptAnswer {
public:
    enum class Answer { cancel, unlock };
    enum class Typing { focusFirst, atOnce };

    explicit PromptAnswer(Answer answer, Typing typing = Typing::focusFirst);
    ~PromptAnswer();
    PromptAnswer(const PromptAnswer&) = delete;
    PromptAnswer& operator=(const PromptAnswer&) = delete;

    // Whether a prompt was there and got its answer.
    bool answered();

private:
    QProcess m_process;
};
