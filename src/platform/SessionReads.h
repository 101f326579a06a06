#pragma once

#include "platform/FileStamp.h"
#include "platform/WorkerRead.h"

#include <QCoroFuture>
#include <QCoroTask>
#include <QFuture>
#include <QHash>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// One read at a time of a browser's session files, on a pool thread, and none while they stay as they
// were. A read answers one question (its key: what the answer depends on besides the files) and says
// which files it looked at. A question asked while a read runs waits for it and takes its answer when it
// was the same question; a question already answered while the files are unchanged (same sizes and
// modification times) takes that answer; only otherwise does it start a read of its own, after the one
// running. The answers are kept until the files change.
template <typename Answer>
class SessionReads {
public:
    struct Read {
        FileStamps stamps;
        Answer answer{};
    };
    // Whether the files of these stamps, and the set of files itself, are as they were.
    using Unchanged = std::function<bool(const FileStamps&)>;

    // At most this many questions keep their answers at a time.
    static constexpr qsizetype maxAnswers = 32;

    QCoro::Task<Answer> answer(QString key, Unchanged unchanged, std::function<Read()> read) {
        // The state outlives the owner while a question waits.
        const std::shared_ptr<State> state = m_state;
        while (state->running) {
            const QFuture<Answer> running = *state->running;
            const QString runningKey = state->runningKey;
            Answer answered = co_await running;
            if (runningKey == key) {
                co_return answered;
            }
        }
        if (state->stamps && state->answers.contains(key) && unchanged(*state->stamps)) {
            co_return state->answers.value(key);
        }
        ++state->reads;
        QFuture<Read> reading = WorkerRead::start(std::move(read));
        // Kept here, on the owner's thread, before any waiting question resumes.
        State* kept = state.get();
        const QFuture<Answer> done = reading.then(&state->context, [kept, key](Read result) {
            if (!kept->stamps || *kept->stamps != result.stamps || kept->answers.size() >= maxAnswers) {
                kept->answers.clear();
            }
            kept->stamps = result.stamps;
            kept->answers.insert(key, result.answer);
            kept->running.reset();
            return result.answer;
        });
        state->running = done;
        state->runningKey = key;
        if (done.isFinished()) {
            // The read had ended before then() was called: the bookkeeping above ran inside it, on this
            // thread, before the read was marked running; nothing is running any more.
            state->running.reset();
        }
        Answer answered = co_await done;
        co_return answered;
    }

    // How many reads were started (for tests).
    int reads() const { return m_state->reads; }

private:
    struct State {
        QObject context; // runs the bookkeeping of a finished read on the owner's thread
        std::optional<QFuture<Answer>> running;
        QString runningKey;
        std::optional<FileStamps> stamps;
        QHash<QString, Answer> answers;
        int reads = 0;
    };

    std::shared_ptr<State> m_state = std::make_shared<State>();
};
