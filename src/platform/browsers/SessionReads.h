#pragma once

#include "core/SharedResult.h"
#include "core/SharedValue.h"
#include "core/WorkAbandoned.h"
#include "platform/browsers/BrowserTab.h"
#include "platform/browsers/BrowserWindow.h"
#include "platform/browsers/FileStamp.h"
#include "platform/browsers/WindowAnswers.h"

#include <QCoroTask>
#include <QThreadPool>

#include <atomic>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

// What both browser readers share: their session files are read on a pool thread, one read at a time,
// and each window asked about is chosen once from what a read found.
//
// A read is one SharedResult, set exactly once, that every question asked while it runs awaits: to the
// files it found, or to a failure. That is every way a read ends: it found the files (or found them as
// the last read did: its files stand), it threw, its owner went (WorkAbandoned), or the application
// ended before it did (PoolHandoff::drain fails it with WorkAbandoned). A read's own failure is the
// question's answer as a tab without an address; WorkAbandoned ends the question (and those awaiting
// it) as it ends any work whose owner is gone, so nothing goes on to other work as the application
// ends. Nothing else reaches a question, and the files a question chooses from are never empty
// (SharedValue). A question asked once a read has ended starts the next
// one, which looks at the files' stamps first (on the pool thread, so the GUI thread never touches a
// file that may block) and reads them only when they changed. A read still running when its owner or
// the application goes runs on with its own copies; nobody waits for it. Nor does a question asked once
// a read has run longer than `patience` (files on a mount that stopped answering): it gets a tab
// without an address at once, so questions do not pile up behind a read that may never end.
//
// Files is what one read found; it holds the stamps of the files it was read at (`stamps`).
template <typename Files>
class SessionReads {
public:
    // On a pool thread: the files as they stand now, or none when they are as `last` found them (last:
    // what the newest read found; null before the first read, and then none is not an answer).
    using Read = std::function<std::optional<Files>(const Files* last)>;
    using Choose = std::function<BrowserTab(const Files&, const BrowserWindow&)>;
    // A question that outlives its owner (see asker()).
    using Ask = std::function<QCoro::Task<BrowserTab>(BrowserWindow)>;
    // How long a read may run before a new question stops waiting for it.
    static constexpr std::chrono::milliseconds defaultPatience{20000};

    SessionReads(Read read, Choose choose)
        : m_state(std::make_shared<State>(std::move(read), std::move(choose))) {}
    SessionReads(const SessionReads&) = delete;
    SessionReads& operator=(const SessionReads&) = delete;
    ~SessionReads() {
        m_state->ownerGone = true;
        if (m_state->reading) {
            m_state->reading->setFailure(std::make_exception_ptr(WorkAbandoned()));
        }
    }

    // The tab in front of that window, from the files as they stand (see above).
    QCoro::Task<BrowserTab> tabFor(BrowserWindow window) { return ask(m_state, std::move(window)); }
    // tabFor, as a question that may be asked after this object is gone (it then ends with
    // WorkAbandoned): for a coroutine that awaits something else first.
    Ask asker() const {
        return [state = m_state](BrowserWindow window) { return ask(state, std::move(window)); };
    }

    // The files as the newest read found them (none before the first): where a rewrite may change an
    // answer.
    FileStamps lastStamps() const { return m_state->newest ? (*m_state->newest)->stamps : FileStamps(); }
    // How many reads found the files changed and read them, and how many times a window's tab was
    // chosen (tests).
    int reads() const { return m_state->reads->load(); }
    int choices() const { return m_state->answers.choices(); }
    // Tests shorten it.
    void setPatience(std::chrono::milliseconds patience) { m_state->patience = patience; }

private:
    using Result = SharedResult<SharedValue<Files>>;

    struct State {
        State(Read read, Choose choose)
            : read(std::move(read))
            , choose(std::move(choose)) {}

        const Read read;
        const Choose choose;
        bool ownerGone = false;
        std::chrono::milliseconds patience = defaultPatience;
        // The read running, or the one that ended last, and when it started.
        std::shared_ptr<Result> reading;
        std::chrono::steady_clock::time_point readingSince;
        // What the newest read that found files found.
        std::optional<SharedValue<Files>> newest;
        WindowAnswers<Files> answers;
        std::shared_ptr<std::atomic<int>> reads = std::make_shared<std::atomic<int>>(0);
    };

    static QCoro::Task<BrowserTab> ask(std::shared_ptr<State> state, BrowserWindow window) {
        if (state->ownerGone) {
            throw WorkAbandoned();
        }
        if (!state->reading || state->reading->isSet()) {
            state->reading = start(*state);
            state->readingSince = std::chrono::steady_clock::now();
        } else if (std::chrono::steady_clock::now() - state->readingSince > state->patience) {
            co_return BrowserTab::failure(QStringLiteral("the session files have not been read for %1 s")
                                              .arg(std::chrono::duration_cast<std::chrono::seconds>(
                                                       std::chrono::steady_clock::now() - state->readingSince)
                                                       .count()));
        }
        const std::shared_ptr<Result> read = state->reading;
        const Attempt<SharedValue<Files>> outcome = co_await read->wait();
        if (!outcome && WorkAbandoned::is(outcome.failure())) {
            std::rethrow_exception(outcome.failure()); // the reader or the application is gone
        }
        if (!outcome) {
            co_return BrowserTab::failure(QStringLiteral("the session files could not be read: ") +
                                          outcome.description());
        }
        const SharedValue<Files>& files = outcome.value();
        if (read == state->reading) {
            state->newest = files;
        }
        const BrowserTab tab = state->answers.answer(files, window, state->choose);
        co_return tab;
    }

    static std::shared_ptr<Result> start(const State& state) {
        std::shared_ptr<Result> result = Result::make();
        std::function<void()> work = [read = state.read, last = state.newest, result,
                                      reads = state.reads]() mutable {
            try {
                std::optional<Files> found = read(last ? &**last : nullptr);
                if (found) {
                    ++*reads;
                    result->setValue(SharedValue<Files>(std::move(*found)));
                } else if (last) {
                    result->setValue(*last);
                } else {
                    result->setFailure(std::make_exception_ptr(std::logic_error("nothing was read")));
                }
            } catch (...) {
                result->setFailure(std::current_exception());
            }
            // Files no one holds any more are freed here, off the GUI thread.
            last.reset();
        };
        QThreadPool::globalInstance()->start(std::move(work));
        return result;
    }

    std::shared_ptr<State> m_state;
};
