#include "core/SettingsFileService.h"

#include "core/AppPaths.h"
#include "core/Clock.h"
#include "core/Log.h"
#include "core/PrivateFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <cmath>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const QString kWorkingHoursSchedule = QStringLiteral("workingHoursSchedule");
const QString kSilentModeEnd = QStringLiteral("silentModeEnd");

// Whether a value read back from the file equals a value about to be written. The file gives text
// for what was written as a number or a boolean, so the stored value is compared in the new
// value's type.
bool sameValue(const QVariant& stored, const QVariant& value) {
    if (stored.metaType() == value.metaType()) {
        return stored == value;
    }
    QVariant converted = stored;
    return converted.convert(value.metaType()) && converted == value;
}
// What is at the path, every link followed: nothing (or a link that leads nowhere), a regular file,
// or something else (a device, a FIFO, a folder), which QSettings must neither read nor replace.
enum class FileKind { none, regular, other };

FileKind fileKind(const QString& fileName) {
    struct stat status {};
    if (::stat(QFile::encodeName(fileName).constData(), &status) != 0) {
        return FileKind::none;
    }
    return S_ISREG(status.st_mode) ? FileKind::regular : FileKind::other;
}

// Why nothing may be written at the path: it is, or leads to, something other than a regular file.
std::optional<QString> refusedTarget(const QString& fileName) {
    if (fileKind(fileName) != FileKind::other) {
        return std::nullopt;
    }
    const QFileInfo info(fileName);
    if (info.isSymLink()) {
        return QStringLiteral("%1 is a link to %2, which is not a regular file")
            .arg(fileName, info.canonicalFilePath());
    }
    return QStringLiteral("%1 is not a regular file").arg(fileName);
}

// Why QSettings could not write the file: what the system says to opening the file it leads to for
// writing (nothing is written), else that it could not be replaced.
QString writeFailureReason(const QString& fileName) {
    const QFileInfo info(fileName);
    const QString target = info.isSymLink() ? info.symLinkTarget() : info.absoluteFilePath();
    QFile file(target);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::ExistingOnly) &&
        file.error() != QFileDevice::NoError && QFileInfo(target).exists()) {
        return QStringLiteral("%1: %2").arg(target, file.errorString());
    }
    const QString folder = QFileInfo(target).absolutePath();
    if (!QFileInfo(folder).isDir()) {
        return QStringLiteral("the folder %1 does not exist").arg(folder);
    }
    return QStringLiteral("%1 could not be replaced (folder %2)").arg(target, folder);
}

// Makes the regular file of the user's at the path (no link) 0600; anything else is left alone.
void tightenFile(const QString& fileName) {
    const QByteArray path = QFile::encodeName(fileName);
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        return;
    }
    struct stat status {};
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == ::geteuid() &&
        (status.st_mode & 0077) != 0) {
        ::fchmod(fd, 0600);
    }
    ::close(fd);
}

// A settings file kept elsewhere (a dotfile manager's link in its place) is written through the link,
// into the file it points to: that file is made the user's alone, not the link, and not the folder it
// lies in (the user's own). A link that points nowhere is left as it is.
void tightenLinkTarget(const QString& fileName) {
    const QFileInfo info(fileName);
    if (!info.isSymLink()) {
        return;
    }
    const QString target = info.canonicalFilePath(); // every link resolved; empty when it leads nowhere
    if (!target.isEmpty()) {
        tightenFile(target);
    }
}

// The settings hold a user key and the names of the user's accounts: the file is the user's alone
// (0600, in a 0700 folder). Made so before the settings store writes it; the store replaces the file
// keeping these permissions. A link keeps its place, and the file it points to is tightened.
void makePrivate(const QString& fileName) {
    PrivateFile::ensureFolder(QFileInfo(fileName).absolutePath());
    const QByteArray path = QFile::encodeName(fileName);
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::fchmod(fd, 0600);
        ::close(fd);
    }
    tightenLinkTarget(fileName);
}

// The same for a file and folder that are there already (from an earlier version, or copied in),
// before anything is written: nothing is created, and anything but a regular file of the user's (or
// a link to one) is left alone.
void tightenExisting(const QString& fileName) {
    const QString folder = QFileInfo(fileName).absolutePath();
    if (QFileInfo(folder).isDir()) {
        PrivateFile::ensureFolder(folder);
    }
    tightenFile(fileName);
    tightenLinkTarget(fileName);
}
} // namespace

SettingsFileService::SettingsFileService(const QString& fileName, QObject* parent)
    : QObject(parent)
    , m_fileName(fileName) {
    tightenExisting(m_fileName);
    checkReadable();
}

SettingsFileService& SettingsFileService::shared() {
    static SettingsFileService* const instance = [] {
        auto* service = new SettingsFileService(AppPaths::settingsFile());
        // The first user may be a worker thread (a log call); signals belong to the GUI thread.
        if (QCoreApplication* app = QCoreApplication::instance()) {
            service->moveToThread(app->thread());
        }
        return service;
    }();
    return *instance;
}

QString SettingsFileService::fileName() const {
    return m_fileName;
}

QVariant SettingsFileService::value(const QString& key, const QVariant& defaultValue) const {
    {
        const QMutexLocker lock(&m_mutex);
        if (const auto unsaved = m_unsaved.constFind(key); unsaved != m_unsaved.cend()) {
            return unsaved->isValid() ? *unsaved : defaultValue;
        }
    }
    if (fileKind(m_fileName) == FileKind::other) {
        return defaultValue;
    }
    const QSettings settings(m_fileName, QSettings::IniFormat);
    return settings.value(key, defaultValue);
}

bool SettingsFileService::contains(const QString& key) const {
    return value(key).isValid();
}

void SettingsFileService::setValue(const QString& key, const QVariant& value) {
    if (!value.isValid()) {
        remove(key);
        return;
    }
    if (const QVariant stored = this->value(key); stored.isValid() && sameValue(stored, value)) {
        return;
    }
    keepUnsaved(key, value, write(key, value));
    checkReadable();
    Q_EMIT settingChanged(key);
}

void SettingsFileService::remove(const QString& key) {
    if (!contains(key)) {
        return;
    }
    keepUnsaved(key, QVariant(), write(key, QVariant()));
    checkReadable();
    Q_EMIT settingChanged(key);
}

std::optional<QString> SettingsFileService::write(const QString& key, const QVariant& value) {
    if (std::optional<QString> refused = refusedTarget(m_fileName)) {
        return refused;
    }
    QSettings::Status status = QSettings::NoError;
    {
        QSettings settings(m_fileName, QSettings::IniFormat);
        makePrivate(m_fileName);
        if (value.isValid()) {
            settings.setValue(key, value);
        } else {
            settings.remove(key);
        }
        settings.sync();
        status = settings.status();
    }
    // Written once the QSettings is gone; through a link, the file written may be a new one.
    tightenLinkTarget(m_fileName);
    if (status == QSettings::NoError) {
        return std::nullopt;
    }
    return writeFailureReason(m_fileName);
}

void SettingsFileService::keepUnsaved(const QString& key, const QVariant& value,
                                      const std::optional<QString>& failure) {
    std::optional<QString> message;
    bool changed = false;
    {
        const QMutexLocker lock(&m_mutex);
        if (failure) {
            m_unsaved.insert(key, value);
            message = saveFailurePrefix + *failure;
        } else {
            m_unsaved.remove(key);
            // Said until nothing is held in memory alone any more.
            if (!m_unsaved.isEmpty()) {
                message = m_saveFailure;
            }
        }
        changed = m_saveFailure != message;
        m_saveFailure = message;
    }
    if (!changed) {
        return;
    }
    if (message) {
        Log::error(*message + QStringLiteral(" (kept for this session)"), Log::Category::storage);
    }
    Q_EMIT saveFailureChanged();
}

std::optional<QString> SettingsFileService::saveFailure() const {
    const QMutexLocker lock(&m_mutex);
    return m_saveFailure;
}

void SettingsFileService::checkReadable() {
    std::optional<QString> message;
    if (const std::optional<QString> refused = refusedTarget(m_fileName)) {
        message = readFailurePrefix + *refused;
    }
    {
        const QMutexLocker lock(&m_mutex);
        if (m_readFailure == message) {
            return;
        }
        m_readFailure = message;
    }
    if (message) {
        Log::error(*message + QStringLiteral(" (the defaults are used)"), Log::Category::storage);
    }
    Q_EMIT readFailureChanged();
}

std::optional<QString> SettingsFileService::readFailure() const {
    const QMutexLocker lock(&m_mutex);
    return m_readFailure;
}

QString SettingsFileService::readString(const QString& key, const QString& absent) const {
    const QVariant stored = value(key);
    if (!stored.isValid()) {
        return absent;
    }
    // A hand-edited value with an unquoted comma comes back from the INI reader as a list.
    if (stored.metaType().id() == QMetaType::QStringList) {
        return stored.toStringList().join(QLatin1Char(','));
    }
    return stored.toString();
}

bool SettingsFileService::readBool(const QString& key, bool absent) const {
    const QVariant stored = value(key);
    return stored.isValid() ? stored.toBool() : absent;
}

int SettingsFileService::readInt(const QString& key, int absentOrZero) const {
    const int stored = value(key).toInt();
    return stored == 0 ? absentOrZero : stored;
}

int SettingsFileService::readInterval(const QString& key, int fallback, int lowest, int highest) const {
    bool isNumber = false;
    const qint64 stored = value(key).toLongLong(&isNumber);
    return isNumber && stored >= lowest && stored <= highest ? int(stored) : fallback;
}

QString SettingsFileService::teamId() const {
    return readString(QStringLiteral("teamId"), QString());
}

void SettingsFileService::setTeamId(const QString& value) {
    setValue(QStringLiteral("teamId"), value);
}

QString SettingsFileService::toolsUrl() const {
    return readString(QStringLiteral("toolsUrl"), defaultToolsUrl);
}

void SettingsFileService::setToolsUrl(const QString& value) {
    setValue(QStringLiteral("toolsUrl"), value);
}

QString SettingsFileService::userKey() const {
    return readString(QStringLiteral("userKey"), QString());
}

void SettingsFileService::setUserKey(const QString& value) {
    setValue(QStringLiteral("userKey"), value);
}

double SettingsFileService::toolsTokenExpiry() const {
    const double expiry = value(QStringLiteral("toolsTokenExpiry")).toDouble();
    return std::isfinite(expiry) && expiry <= latestTokenExpiry ? expiry : 0;
}

void SettingsFileService::setToolsTokenExpiry(double value) {
    setValue(QStringLiteral("toolsTokenExpiry"), value);
}

void SettingsFileService::removeToolsTokenExpiry() {
    remove(QStringLiteral("toolsTokenExpiry"));
}

QString SettingsFileService::n8nEndpoint() const {
    return readString(QStringLiteral("n8nEndpoint"), QString());
}

void SettingsFileService::setN8nEndpoint(const QString& value) {
    setValue(QStringLiteral("n8nEndpoint"), value);
}

QString SettingsFileService::n8nPinnedCertificateSha256() const {
    return readString(QStringLiteral("n8nPinnedCertificateSha256"), QString());
}

void SettingsFileService::setN8nPinnedCertificateSha256(const QString& value) {
    setValue(QStringLiteral("n8nPinnedCertificateSha256"), value);
}

QString SettingsFileService::openAIModel() const {
    return readString(QStringLiteral("openAIModel"), QStringLiteral("gpt-4o-mini"));
}

void SettingsFileService::setOpenAIModel(const QString& value) {
    setValue(QStringLiteral("openAIModel"), value);
}

bool SettingsFileService::disableTimerWarning() const {
    return readBool(QStringLiteral("disableTimerWarning"), false);
}

void SettingsFileService::setDisableTimerWarning(bool value) {
    setValue(QStringLiteral("disableTimerWarning"), value);
}

bool SettingsFileService::lightMode() const {
    return readBool(QStringLiteral("lightMode"), false);
}

void SettingsFileService::setLightMode(bool value) {
    setValue(QStringLiteral("lightMode"), value);
}

bool SettingsFileService::useFloatingAlert() const {
    return readBool(QStringLiteral("useFloatingAlert"), true);
}

void SettingsFileService::setUseFloatingAlert(bool value) {
    setValue(QStringLiteral("useFloatingAlert"), value);
}

bool SettingsFileService::useToastAlert() const {
    return readBool(QStringLiteral("useToastAlert"), false);
}

void SettingsFileService::setUseToastAlert(bool value) {
    setValue(QStringLiteral("useToastAlert"), value);
}

bool SettingsFileService::useMenuBarPulsing() const {
    return readBool(QStringLiteral("useMenuBarPulsing"), true);
}

void SettingsFileService::setUseMenuBarPulsing(bool value) {
    setValue(QStringLiteral("useMenuBarPulsing"), value);
}

int SettingsFileService::timerReminderInterval() const {
    return readInterval(QStringLiteral("timerReminderInterval"), 60, 1, longestIntervalSeconds);
}

void SettingsFileService::setTimerReminderInterval(int value) {
    setValue(QStringLiteral("timerReminderInterval"), value);
}

int SettingsFileService::alertAutoDismissSeconds() const {
    // Only a missing key means 30: a stored 0 ("Never") and anything below 1 keep the alert open;
    // beyond a day is taken as a slip.
    bool isNumber = false;
    const qint64 seconds = value(QStringLiteral("alertAutoDismissSeconds")).toLongLong(&isNumber);
    return isNumber && seconds >= -longestIntervalSeconds && seconds <= longestIntervalSeconds ? int(seconds)
                                                                                               : 30;
}

void SettingsFileService::setAlertAutoDismissSeconds(int value) {
    setValue(QStringLiteral("alertAutoDismissSeconds"), value);
}

bool SettingsFileService::showActiveTimerReminder() const {
    return readBool(QStringLiteral("showActiveTimerReminder"), true);
}

void SettingsFileService::setShowActiveTimerReminder(bool value) {
    setValue(QStringLiteral("showActiveTimerReminder"), value);
}

int SettingsFileService::activeTimerReminderInterval() const {
    return readInterval(QStringLiteral("activeTimerReminderInterval"), 30, 1, longestIntervalSeconds / 60);
}

void SettingsFileService::setActiveTimerReminderInterval(int value) {
    setValue(QStringLiteral("activeTimerReminderInterval"), value);
}

bool SettingsFileService::workingHoursEnabled() const {
    return readBool(QStringLiteral("workingHoursEnabled"), false);
}

void SettingsFileService::setWorkingHoursEnabled(bool value) {
    setValue(QStringLiteral("workingHoursEnabled"), value);
}

bool SettingsFileService::isAppUsageTrackingEnabled() const {
    return readBool(QStringLiteral("isAppUsageTrackingEnabled"), false);
}

void SettingsFileService::setIsAppUsageTrackingEnabled(bool value) {
    setValue(QStringLiteral("isAppUsageTrackingEnabled"), value);
}

bool SettingsFileService::isWindowTitleTrackingEnabled() const {
    return readBool(QStringLiteral("isWindowTitleTrackingEnabled"), true);
}

void SettingsFileService::setIsWindowTitleTrackingEnabled(bool value) {
    setValue(QStringLiteral("isWindowTitleTrackingEnabled"), value);
}

bool SettingsFileService::isDeepContextEnabled() const {
    return readBool(QStringLiteral("isDeepContextEnabled"), true);
}

void SettingsFileService::setIsDeepContextEnabled(bool value) {
    setValue(QStringLiteral("isDeepContextEnabled"), value);
}

bool SettingsFileService::showAppUsageInMenu() const {
    return readBool(QStringLiteral("showAppUsageInMenu"), true);
}

void SettingsFileService::setShowAppUsageInMenu(bool value) {
    setValue(QStringLiteral("showAppUsageInMenu"), value);
}

int SettingsFileService::appUsageRetentionDays() const {
    return readInt(QStringLiteral("appUsageRetentionDays"), 30);
}

void SettingsFileService::setAppUsageRetentionDays(int value) {
    setValue(QStringLiteral("appUsageRetentionDays"), value);
}

int SettingsFileService::windowTitleCaptureInterval() const {
    return readInterval(QStringLiteral("windowTitleCaptureInterval"), 30, 1, longestIntervalSeconds);
}

void SettingsFileService::setWindowTitleCaptureInterval(int value) {
    setValue(QStringLiteral("windowTitleCaptureInterval"), value);
}

int SettingsFileService::activityBlockGapMinutes() const {
    return readInt(QStringLiteral("activityBlockGapMinutes"), 15);
}

void SettingsFileService::setActivityBlockGapMinutes(int value) {
    setValue(QStringLiteral("activityBlockGapMinutes"), value);
}

QStringList SettingsFileService::excludedAppsFromTracking() const {
    return value(QStringLiteral("excludedAppsFromTracking")).toStringList();
}

void SettingsFileService::setExcludedAppsFromTracking(const QStringList& value) {
    setValue(QStringLiteral("excludedAppsFromTracking"), value);
}

QStringList SettingsFileService::privacyRedactionKeywords() const {
    return value(QStringLiteral("privacyRedactionKeywords")).toStringList();
}

void SettingsFileService::setPrivacyRedactionKeywords(const QStringList& value) {
    setValue(QStringLiteral("privacyRedactionKeywords"), value);
}

QStringList SettingsFileService::privacyAlwaysRedactApps() const {
    return value(QStringLiteral("privacyAlwaysRedactApps")).toStringList();
}

void SettingsFileService::setPrivacyAlwaysRedactApps(const QStringList& value) {
    setValue(QStringLiteral("privacyAlwaysRedactApps"), value);
}

bool SettingsFileService::useDefaultBrowser() const {
    return readBool(QStringLiteral("useDefaultBrowser"), false);
}

void SettingsFileService::setUseDefaultBrowser(bool value) {
    setValue(QStringLiteral("useDefaultBrowser"), value);
}

int SettingsFileService::popupBrowserWidth() const {
    return readInt(QStringLiteral("popupBrowserWidth"), 900);
}

void SettingsFileService::setPopupBrowserWidth(int value) {
    setValue(QStringLiteral("popupBrowserWidth"), value);
}

int SettingsFileService::popupBrowserHeight() const {
    return readInt(QStringLiteral("popupBrowserHeight"), 700);
}

void SettingsFileService::setPopupBrowserHeight(int value) {
    setValue(QStringLiteral("popupBrowserHeight"), value);
}

bool SettingsFileService::debugLoggingEnabled() const {
    return readBool(QStringLiteral("debugLoggingEnabled"), false);
}

void SettingsFileService::setDebugLoggingEnabled(bool value) {
    setValue(QStringLiteral("debugLoggingEnabled"), value);
}

QMap<int, WorkDaySchedule> SettingsFileService::workingHoursSchedule() const {
    const QVariant stored = value(kWorkingHoursSchedule);
    if (!stored.isValid()) {
        return WorkDaySchedule::defaultWeek();
    }
    const QByteArray json =
        stored.metaType().id() == QMetaType::QByteArray ? stored.toByteArray() : stored.toString().toUtf8();
    return WorkDaySchedule::decodeWeek(json).value_or(WorkDaySchedule::defaultWeek());
}

void SettingsFileService::setWorkingHoursSchedule(const QMap<int, WorkDaySchedule>& value) {
    setValue(kWorkingHoursSchedule, QString::fromUtf8(WorkDaySchedule::encodeWeek(value)));
}

std::optional<QDateTime> SettingsFileService::silentModeEnd() const {
    const QVariant stored = value(kSilentModeEnd);
    QDateTime end;
    if (stored.metaType().id() == QMetaType::QDateTime) {
        end = stored.toDateTime();
    } else if (stored.metaType().id() == QMetaType::QString) {
        end = QDateTime::fromString(stored.toString(), Qt::ISODateWithMs);
    }
    if (!end.isValid()) {
        return std::nullopt;
    }
    return end.toLocalTime();
}

void SettingsFileService::setSilentModeEnd(const std::optional<QDateTime>& value) {
    if (!value || !value->isValid()) {
        remove(kSilentModeEnd);
        return;
    }
    const QDateTime withOffset = value->toOffsetFromUtc(value->offsetFromUtc());
    setValue(kSilentModeEnd, withOffset.toString(Qt::ISODateWithMs));
}

bool SettingsFileService::isWithinWorkingHours() const {
    if (!workingHoursEnabled()) {
        return true;
    }
    const QDateTime now = Clock::now();
    const int dayIndex = now.date().dayOfWeek() % 7; // Qt counts Monday 1 ... Sunday 7
    const QMap<int, WorkDaySchedule> week = workingHoursSchedule();
    const auto day = week.constFind(dayIndex);
    if (day == week.cend() || !day->isEnabled) {
        return false;
    }
    const int minute = now.time().hour() * 60 + now.time().minute();
    const int start = day->startHour * 60 + day->startMinute;
    const int end = day->endHour * 60 + day->endMinute;
    return minute >= start && minute < end;
}
