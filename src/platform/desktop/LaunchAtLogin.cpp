#include "platform/desktop/LaunchAtLogin.h"

#include "core/PrivateFile.h"
#include "core/PrivateFileError.h"
#include "platform/desktop/LaunchAtLoginError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>

namespace {

// An entry larger than this is none of ours (ours is a few hundred bytes).
constexpr qint64 maximumEntryBytes = 1024 * 1024;

// Characters that make an Exec= argument need quotes (the desktop entry format's reserved set).
const QString reservedCharacters = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");

bool isTrue(const QString& value) {
    return value.trimmed().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

bool isFalse(const QString& value) {
    return value.trimmed().compare(QLatin1String("false"), Qt::CaseInsensitive) == 0;
}

} // namespace

LaunchAtLogin::LaunchAtLogin()
    : LaunchAtLogin(defaultEntryPath(), QCoreApplication::applicationFilePath()) {}

LaunchAtLogin::LaunchAtLogin(QString entryPath, QString executable)
    : m_entryPath(std::move(entryPath))
    , m_executable(std::move(executable)) {}

QString LaunchAtLogin::defaultEntryPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/autostart/") + entryName;
}

QString LaunchAtLogin::execValue(const QString& executable) {
    QString value = executable;
    const bool needsQuotes =
        std::any_of(value.cbegin(), value.cend(), [](QChar c) { return reservedCharacters.contains(c); });
    if (needsQuotes) {
        // Inside quotes, ", `, $ and \ take a backslash (the quoting rule); then the key file's string
        // escapes apply on top: every backslash is doubled once more, and a tab, a line feed and a
        // carriage return are written as \t, \n and \r, never raw (a raw control character makes the
        // line no valid string value).
        QString quoted;
        for (const QChar c : value) {
            if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') {
                quoted += u'\\';
            }
            quoted += c;
        }
        QString escaped;
        for (const QChar c : quoted) {
            switch (c.unicode()) {
            case u'\\':
                escaped += QStringLiteral("\\\\");
                break;
            case u'\t':
                escaped += QStringLiteral("\\t");
                break;
            case u'\n':
                escaped += QStringLiteral("\\n");
                break;
            case u'\r':
                escaped += QStringLiteral("\\r");
                break;
            default:
                escaped += c;
            }
        }
        value = u'"' + escaped + u'"';
    }
    // A lone % would start a field code.
    value.replace(QStringLiteral("%"), QStringLiteral("%%"));
    return value;
}

bool LaunchAtLogin::isEnabled() const {
    QByteArray text;
    try {
        text = PrivateFile::read(m_entryPath, maximumEntryBytes);
    } catch (const PrivateFileError&) {
        return false;
    }
    bool inMainGroup = false;
    bool sawMainGroup = false;
    const QList<QByteArray> lines = text.split('\n');
    for (const QByteArray& raw : lines) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(u'[')) {
            inMainGroup = line == QLatin1String("[Desktop Entry]");
            sawMainGroup = sawMainGroup || inMainGroup;
            continue;
        }
        if (!inMainGroup) {
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0) {
            continue;
        }
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1);
        if ((key == QLatin1String("Hidden") && isTrue(value)) ||
            (key == QLatin1String("X-GNOME-Autostart-enabled") && isFalse(value))) {
            return false;
        }
    }
    return sawMainGroup;
}

void LaunchAtLogin::setEnabled(bool enabled) {
    if (enabled) {
        writeEntry();
    } else {
        removeEntry();
    }
}

void LaunchAtLogin::writeEntry() const {
    // A tab is escaped in the entry; a line break, or a control character that no escape writes,
    // would leave a command that desktops read in different ways.
    const bool holdsControl = std::any_of(m_executable.cbegin(), m_executable.cend(), [](QChar c) {
        return c != u'\t' && (c.unicode() < 0x20 || c.unicode() == 0x7f);
    });
    if (holdsControl) {
        throw LaunchAtLoginError(m_entryPath,
                                 QStringLiteral("the program's path holds a line break or another control "
                                                "character"));
    }
    const QString folder = QFileInfo(m_entryPath).absolutePath();
    if (!QDir().mkpath(folder)) {
        throw LaunchAtLoginError(m_entryPath, QStringLiteral("the folder %1 cannot be made").arg(folder));
    }
    const QString text = QStringLiteral("[Desktop Entry]\n"
                                        "Type=Application\n"
                                        "Name=Pendlow\n"
                                        "Comment=Companion for ClickUp time logging\n"
                                        "Exec=%1\n"
                                        "Terminal=false\n"
                                        "X-GNOME-Autostart-enabled=true\n")
                             .arg(execValue(m_executable));
    QSaveFile file(m_entryPath);
    if (!file.open(QIODevice::WriteOnly)) {
        throw LaunchAtLoginError(m_entryPath, file.errorString());
    }
    file.write(text.toUtf8());
    if (!file.commit()) {
        throw LaunchAtLoginError(m_entryPath, file.errorString());
    }
}

void LaunchAtLogin::removeEntry() const {
    QFile file(m_entryPath);
    const QFileInfo info(m_entryPath);
    if (!info.exists() && !info.isSymLink()) {
        return;
    }
    if (!file.remove()) {
        throw LaunchAtLoginError(m_entryPath, file.errorString());
    }
}
