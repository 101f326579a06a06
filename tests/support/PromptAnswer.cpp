/*
 * Starts, at construction, a shell script that waits for a visible gcr-prompter window and sends
 * it keys through xdotool. answered() waits for that script and reads its exit; the destructor
 * kills a script still running.
 */
#include "support/PromptAnswer.h"

#include "support/OwnKeyringSession.h"

PromptAnswer::PromptAnswer(Answer answer, Typing typing) {
    const QString keys =
        answer == Answer::cancel
            ? QStringLiteral("xdotool key Escape")
            : QStringLiteral("xdotool type '%1' && xdotool key Return").arg(OwnKeyringSession::password);
    // The prompt takes the keyboard as it maps: a moment for that before typing.
    const QString focus =
        typing == Typing::focusFirst ? QStringLiteral("xdotool windowfocus \"$w\" 2>/dev/null; ") : QString();
    // Looks up to 200 times, 0.1 s apart (about 20 s); with no prompt it exits with 3, which
    // answered() reports as false.
    const QString script =
        QStringLiteral("for _ in $(seq 1 200); do "
                       "  w=$(xdotool search --onlyvisible --class gcr-prompter | head -n 1); "
                       "  [ -n \"$w\" ] && break; sleep 0.1; "
                       "done; "
                       "[ -n \"$w\" ] || exit 3; "
                       "sleep 0.5; %1%2")
            .arg(focus, keys);
    // xdotool's messages go to the test's own output.
    m_process.setProcessChannelMode(QProcess::ForwardedChannels);
    m_process.start(QStringLiteral("sh"), {QStringLiteral("-c"), script});
}

PromptAnswer::~PromptAnswer() {
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished();
    }
}

bool PromptAnswer::answered() {
    // It may have ended already, while the read waited.
    if (m_process.state() != QProcess::NotRunning && !m_process.waitForFinished(30000)) {
        return false;
    }
    return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
}
