#pragma once

#include "core/PoolAwaiter.h"
#include "core/PoolHandoff.h"
#include "platform/browsers/FileStamp.h"
#include "platform/browsers/SessionReadEvents.h"

#include <QCoroSignal>
#include <QCoroTask>
#include <QHash>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// One read at a time of a browser's session files, on a pool thread (onPool), and none while they stay
// as they were. A read answers one question (its key: what the answer depends on besides the files) and
// says which files it looked at. A question asked while a read runs waits for it and takes its answer
// when it was the same question; a question already answered while the files are unchanged (same sizes
// and modification times) takes that answer; only otherwise does it start a read of its own, after the
// one running. The answers are kept until the files change.
//
// The question that starts a read awaits it and keeps its answer, on this thread, before any waiting
// question resumes. The owner may go while a read runs: the read still ends and hands its answer to the
// questions waiting for it; a question that then still waits for another answer gets none, and no read
// starts any more. The starting question resumes through a PoolHandoff and the waiting ones hold a
// PoolHandoff::Waiting, so PoolHandoff::drain() ends them all before the application goes.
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
    ~SessionReads() { m_state->ownerGone = true; }

    QCoro::Task<Answer> answer(QString key, Unchanged unchanged, std::function<Read()> read) {
        // The state outlives the owner while a question waits or a read runs.
        const std::shared_ptr<State> state = m_state;
        while (state->running) {
            const std::shared_ptr<Running> running = state->running;
            const PoolHandoff::Waiting waiting;
            auto ended = qCoro(&running->events, &SessionReadEvents::readEnded);
            co_await ended;
            if (running->key == key) {
                co_return running->answer;
            }
        }
        if (state->ownerGone) {
            co_return Answer{};
        }
        if (state->stamps && state->answers.contains(key) && unchanged(*state->stamps)) {
            co_return state->answers.value(key);
        }
        ++state->reads;
        const auto running = std::make_shared<Running>();
        running->key = key;
        state->running = running;
        // Whatever way the read ends, it is no longer running and its waiting questions resume.
        const EndOfRead end(state.get(), running.get());
        const Read result = co_await onPool(std::move(read));
        if (!state->stamps || *state->stamps != result.stamps || state->answers.size() >= maxAnswers) {
            state->answers.clear();
        }
        state->stamps = result.stamps;
        state->answers.insert(key, result.answer);
        running->answer = result.answer;
        co_return result.answer;
    }

    // The files as the last read found them (none before the first read): where a rewrite may change
    // an answer.
    FileStamps lastStamps() const { return m_state->stamps.value_or(FileStamps()); }

    // How many reads were started (for tests).
    int reads() const { return m_state->reads; }

private:
    // The read running, shared with the questions waiting for it.
    struct Running {
        QString key;
        Answer answer{};
        SessionReadEvents events;
    };
    struct State {
        std::shared_ptr<Running> running;
        bool ownerGone = false;
        std::optional<FileStamps> stamps;
        QHash<QString, Answer> answers;
        int reads = 0;
    };
    // Held by the question that started the read, from the start to the end of its reading.
    struct EndOfRead {
        EndOfRead(State* state, Running* running)
            : state(state)
            , running(running) {}
        EndOfRead(const EndOfRead&) = delete;
        EndOfRead& operator=(const EndOfRead&) = delete;
        ~EndOfRead() {
            state->running.reset();
            Q_EMIT running->events.readEnded();
        }

        State* state;
        Running* running;
    };

    std::shared_ptr<State> m_state = std::make_shared<State>();
};
