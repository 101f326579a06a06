#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusObjectPath>
#include <QList>
#include <QObject>
#include <QVariantMap>

#include <chrono>

// Stands in for gcr's system prompter on a session bus: it owns "org.gnome.keyring.SystemPrompter"
// and answers gnome-keyring-daemon over gcr's prompter interface
// (org.gnome.keyring.internal.Prompter at /org/gnome/keyring/Prompter, with the daemon's
// org.gnome.keyring.internal.Prompter.Callback), so a test sees every prompt the daemon shows and
// answers it as the user would. Like gcr-prompter it shows one caller's prompts at a time and lets
// the next caller in once the daemon stops prompting.
//
// Each prompt is counted and cancelled (the reply "no", the user's Cancel) once it has been shown for
// cancelAfter on Clock (a test's FakeClock), when answerDue() is called. Register it before the
// daemon first prompts, or the bus starts the real gcr-prompter.
class FakeSystemPrompter : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.gnome.keyring.internal.Prompter")

public:
    FakeSystemPrompter(QDBusConnection bus, std::chrono::seconds cancelAfter);
    ~FakeSystemPrompter() override;

    // Whether it owns the prompter's name and object on the bus.
    bool isRegistered() const { return m_registered; }
    // Prompts shown so far, and whether one is shown now, waiting for its answer.
    int prompts() const { return int(m_shownAtMSecs.size()); }
    bool isShowing() const { return m_showing; }
    // Callers waiting for their turn behind the one shown.
    int callersWaiting() const;

    // Cancels the prompt shown when it has been shown for cancelAfter or longer.
    void answerDue();

public Q_SLOTS:
    // The prompter's interface, as the daemon calls it.
    void BeginPrompting(const QDBusObjectPath& callback);
    void PerformPrompt(const QDBusObjectPath& callback, const QString& type, const QVariantMap& properties,
                       const QString& exchange);
    void StopPrompting(const QDBusObjectPath& callback);

private:
    struct Caller {
        QString service;
        QString path;
    };

    // Calls the caller's callback after the reply to its current call has gone out.
    void callBack(const Caller& caller, const QString& method, const QVariantList& arguments);
    void letNextCallerIn();
    void answer(const QString& reply);

    QDBusConnection m_bus;
    const std::chrono::seconds m_cancelAfter;
    bool m_registered = false;
    // The caller whose prompts are shown first; the others wait.
    QList<Caller> m_callers;
    bool m_active = false;
    bool m_showing = false;
    QList<qint64> m_shownAtMSecs;
};
