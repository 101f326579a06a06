#pragma once

#include "platform/FileStamp.h"
#include "platform/WorkerRead.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QCoroTask>
#include <QEvent>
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
//
// When the owner goes, the read running ends first (the owner waits for it) and hands its answer to the
// questions waiting for it; a question that then still waits for another answer gets none, and no read
// starts any more. The coroutines of those questions resume when this thread next delivers its events
// (WorkerRead::finishAll() delivers them at the application's end).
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

    SessionReads() = default;
    SessionReads(const SessionReads&) = delete;
    SessionReads& operator=(const SessionReads&) = delete;
    ~SessionReads() {
        // Left to the pool, the read would queue its bookkeeping for whenever this thread next runs its
        // events: at the application's end that is the application object's own clean-up, which cannot
        // take the promise the bookkeeping then cancels (it posts an event into the queue it is
        // emptying, and waits for itself for good).
        m_state->ownerGone = true;
        if (m_state->running) {
            m_state->reading.waitForFinished();
            QCoreApplication::sendPostedEvents(&m_state->context, QEvent::MetaCall);
        }
    }

    QCoro::Task<Answer> answer(QString key, Unchanged unchanged, std::function<Read()> read) {
        // The state outlives the owner while a question waits.
        const std::shared_ptr<State> state = m_state;
        const WorkerRead::Awaiting awaiting;
        while (state->running) {
            const QFuture<Answer> running = *state->running;
            const QString runningKey = state->runningKey;
            Answer answered = co_await running;
            if (runningKey == key) {
                co_return answered;
            }
        }
        if (state->ownerGone) {
            co_return Answer{};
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
        state->reading = reading;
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

    // The files as the last read found them (none before the first read): where a rewrite may change
    // an answer.
    FileStamps lastStamps() const { return m_state->stamps.value_or(FileStamps()); }

    // How many reads were started (for tests).
    int reads() const { return m_state->reads; }

private:
    struct State {
        QObject context;       // runs the bookkeeping of a finished read on the owner's thread
        QFuture<Read> reading; // the pool's part of the read running
        std::optional<QFuture<Answer>> running;
        QString runningKey;
        bool ownerGone = false;
        std::optional<FileStamps> stamps;
        QHash<QString, Answer> answers;
        int reads = 0;
    };

    std::shared_ptr<State> m_state = std::make_shared<State>();
};
