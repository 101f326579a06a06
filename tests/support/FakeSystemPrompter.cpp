/*
 * Stands in for the keyring system prompter on a D-Bus connection. Callers queue through
 * BeginPrompting, and only the first is sent PromptReady. PerformPrompt marks a prompt shown and
 * records the time. StopPrompting removes a caller, sends PromptDone and lets the next one in. A
 * shown prompt is answered "no" once cancelAfter has passed.
 */
#include "support/FakeSystemPrompter.h"

#include "core/Clock.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QTimer>

namespace {
const QString kPrompterName = QStringLiteral("org.gnome.keyring.SystemPrompter");
const QString kPrompterPath = QStringLiteral("/org/gnome/keyring/Prompter");
const QString kCallbackInterface = QStringLiteral("org.gnome.keyring.internal.Prompter.Callback");
} // namespace

FakeSystemPrompter::FakeSystemPrompter(QDBusConnection bus, std::chrono::seconds cancelAfter)
    : m_bus(std::move(bus))
    , m_cancelAfter(cancelAfter) {
    // The service name is claimed only if the object registers, and m_registered is true only when
    // both succeed.
    m_registered = m_bus.registerObject(kPrompterPath, this, QDBusConnection::ExportAllSlots) &&
                   m_bus.registerService(kPrompterName);
}

FakeSystemPrompter::~FakeSystemPrompter() {
    m_bus.unregisterService(kPrompterName);
    m_bus.unregisterObject(kPrompterPath);
}

int FakeSystemPrompter::callersWaiting() const {
    // The active caller sits first in m_callers and is not counted: three queued callers with one
    // active gives two.
    return int(m_callers.size()) - (m_active ? 1 : 0);
}

void FakeSystemPrompter::callBack(const Caller& caller, const QString& method,
                                  const QVariantList& arguments) {
    // Queued: the daemon takes a callback only once the reply to its own call has come.
    QTimer::singleShot(0, this, [this, caller, method, arguments] {
        QDBusMessage call =
            QDBusMessage::createMethodCall(caller.service, caller.path, kCallbackInterface, method);
        call.setArguments(arguments);
        m_bus.asyncCall(call);
    });
}

void FakeSystemPrompter::letNextCallerIn() {
    if (m_active || m_callers.isEmpty()) {
        return;
    }
    // Only one caller holds the prompter at a time; the others wait until StopPrompting frees it.
    m_active = true;
    // Ready for the caller's first prompt; the secret exchange is not needed for a Cancel.
    callBack(m_callers.first(), QStringLiteral("PromptReady"), {QString(), QVariantMap(), QString()});
}

void FakeSystemPrompter::BeginPrompting(const QDBusObjectPath& callback) {
    m_callers.append(Caller{message().service(), callback.path()});
    letNextCallerIn();
}

void FakeSystemPrompter::PerformPrompt(const QDBusObjectPath& callback, const QString& type,
                                       const QVariantMap& properties, const QString& exchange) {
    Q_UNUSED(callback)
    Q_UNUSED(type)
    Q_UNUSED(properties)
    Q_UNUSED(exchange)
    m_showing = true;
    m_shownAtMSecs.append(Clock::nowMSecs());
    answerDue();
}

void FakeSystemPrompter::StopPrompting(const QDBusObjectPath& callback) {
    const QString service = message().service();
    // Matches on both the sending bus name and the callback path. A stop from an unknown caller
    // removes nothing but still lets the next caller in.
    for (qsizetype i = 0; i < m_callers.size(); ++i) {
        if (m_callers[i].service != service || m_callers[i].path != callback.path()) {
            continue;
        }
        const Caller caller = m_callers.takeAt(i);
        // The prompter is freed only when the first caller leaves while active; a waiting caller
        // leaving does not free it.
        if (i == 0 && m_active) {
            m_active = false;
            m_showing = false;
        }
        callBack(caller, QStringLiteral("PromptDone"), {});
        break;
    }
    letNextCallerIn();
}

void FakeSystemPrompter::answerDue() {
    if (!m_showing || m_callers.isEmpty()) {
        return;
    }
    const qint64 shownFor = Clock::nowMSecs() - m_shownAtMSecs.last();
    // With cancelAfter at zero, the prompt is answered "no" by the same PerformPrompt that showed
    // it.
    if (shownFor >= std::chrono::milliseconds(m_cancelAfter).count()) {
        answer(QStringLiteral("no"));
    }
}

void FakeSystemPrompter::answer(const QString& reply) {
    m_showing = false;
    callBack(m_callers.first(), QStringLiteral("PromptReady"), {reply, QVariantMap(), QString()});
}
