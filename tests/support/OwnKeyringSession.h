#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

// A session bus (with the usual on-demand services, so gcr-prompter is started for a prompt) and an
// unlocked gnome-keyring of their own, with a keyring folder and runtime folder of their own: for
// tests that lock the keyring, which would disturb every other test of the session. The test runs
// its function again in a child process on that bus (runInChild), where it does the work; the
// helpers reach the Secret Service of the session bus the process is on.
class OwnKeyringSession {
public:
    // The keyring's password, which unlocks it at the prompt.
    static inline const QString password = QStringLiteral("pendlow-test");

    OwnKeyringSession();
    ~OwnKeyringSession();
    OwnKeyringSession(const OwnKeyringSession&) = delete;
    OwnKeyringSession& operator=(const OwnKeyringSession&) = delete;

    bool isReady() const { return m_ready; }

    // Whether this process is the child on a keyring of its own.
    static bool isChild();
    // In the parent: runs the current test function (and data row) in a child on a keyring of its
    // own, recording a failure when that cannot start or the child fails, and returns true (the
    // caller then stops). In the child: false, and the caller goes on with the test.
    static bool ranInOwnSession();

    // Stores an item over D-Bus as Seahorse would, with the attributes QtKeychain looks items up by.
    static bool storeFromOutside(const QString& service, const QString& key, const QString& value);
    static bool lockDefaultCollection();
    static bool isDefaultCollectionLocked();

private:
    // Runs one test function of this program in a child process on this session; its output goes
    // to ours.
    bool runChild(const QString& testFunction);

    QTemporaryDir m_dir;
    QProcess m_bus;
    QProcess m_keyring;
    QProcessEnvironment m_environment;
    bool m_ready = false;
};
