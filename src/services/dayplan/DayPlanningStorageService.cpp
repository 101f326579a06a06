/*
 * Reads and writes one day's planned entries as a JSON file in the planning folder. loadEntries
 * maps the day to its file through filePath and dayKey, reads the bytes with PrivateFile and
 * decodes them; saveEntries makes sure the folder exists, then encodes and writes.
 * PrivateFileError and DecodingError are rethrown as PlanFileError carrying the path and a kind,
 * so callers catch one exception type.
 */
#include "services/dayplan/DayPlanningStorageService.h"

#include "core/AppPaths.h"
#include "core/DecodingError.h"
#include "core/JsonReader.h"
#include "core/Log.h"
#include "core/PrivateFile.h"
#include "core/PrivateFileError.h"
#include "services/dayplan/PlanFileError.h"
#include "services/dayplan/QuarterHour.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

using namespace Qt::StringLiterals;

DayPlanningStorageService::DayPlanningStorageService(QString planningDirectory)
    : m_directory(std::move(planningDirectory)) {}

QString DayPlanningStorageService::defaultDirectory() {
    return AppPaths::dataRoot() + u"/planning"_s;
}

void DayPlanningStorageService::ensureDirectoryExists() const {
    if (m_directory.isEmpty()) {
        // An empty folder path has no path to report, so the error names "planning" instead.
        throw PlanFileError(PlanFileError::Kind::unwritable, u"planning"_s, u"no data folder"_s);
    }
    if (!PrivateFile::ensureFolder(m_directory)) {
        throw PlanFileError(PlanFileError::Kind::unwritable, m_directory, u"the folder cannot be created"_s);
    }
}

QString DayPlanningStorageService::dayKey(const QDateTime& day) {
    // Converting to local time first means every instant of the same local calendar day gives the
    // same key, and so the same file.
    return day.toLocalTime().date().toString(u"yyyy-MM-dd"_s);
}

QString DayPlanningStorageService::filePath(const QDateTime& day) const {
    return m_directory + u"/plan-"_s + dayKey(day) + u".json"_s;
}

void DayPlanningStorageService::sortByStart(QList<PlannedTimeEntry>& entries) {
    // A stable sort keeps entries with equal starts in their current relative order.
    std::stable_sort(
        entries.begin(), entries.end(),
        [](const PlannedTimeEntry& a, const PlannedTimeEntry& b) { return a.startTime < b.startTime; });
}

QByteArray DayPlanningStorageService::encode(const QList<PlannedTimeEntry>& entries, const QDateTime& day) {
    QJsonArray list;
    for (const PlannedTimeEntry& entry : entries) {
        list.append(entry.toJson());
    }
    QJsonObject root;
    // The header holds the start of the local day rather than the given instant, so any instant of
    // the day writes the same "date".
    root.insert(u"date"_s, PlannedTimeEntry::dateText(startOfLocalDay(day)));
    root.insert(u"entries"_s, list);
    root.insert(u"version"_s, 1);
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

QList<PlannedTimeEntry> DayPlanningStorageService::decode(const QByteArray& bytes) {
    const JsonReader root = JsonReader::parse(bytes);
    root.object();
    // "date" and "version" are read only so that a missing or malformed value fails decoding;
    // their values are discarded.
    PlannedTimeEntry::readDate(root["date"_L1]);
    root["version"_L1].integer();
    return root["entries"_L1].list<PlannedTimeEntry>();
}

QList<PlannedTimeEntry> DayPlanningStorageService::loadEntries(const QDateTime& day) const {
    const QString path = filePath(day);
    const QFileInfo info(path);
    // A dangling link fails exists() but passes isSymLink(), so it goes on to the read and fails
    // there instead of passing as an empty plan.
    if (!info.exists() && !info.isSymLink()) {
        return {};
    }
    QByteArray bytes;
    try {
        bytes = PrivateFile::read(path, maximumFileSize);
    } catch (const PrivateFileError& error) {
        throw PlanFileError(PlanFileError::Kind::unreadable, path, error.detail());
    }
    try {
        return decode(bytes);
    } catch (const DecodingError& error) {
        throw PlanFileError(PlanFileError::Kind::undecodable, path, error.description());
    }
}

void DayPlanningStorageService::saveEntries(const QList<PlannedTimeEntry>& entries,
                                            const QDateTime& day) const {
    ensureDirectoryExists();
    const QString path = filePath(day);
    try {
        PrivateFile::write(path, encode(entries, day));
    } catch (const PrivateFileError& error) {
        throw PlanFileError(PlanFileError::Kind::unwritable, path, error.detail());
    }
    // Logged only after the write has succeeded.
    Log::debug(u"Saved "_s + QString::number(entries.size()) + u" planned entries for "_s + dayKey(day),
               Log::Category::general);
}
