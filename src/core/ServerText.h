#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <optional>

// Characters of a server's text that an error or a log line carries at most: enough for the longest
// message a real server words (n8n's not-registered message with its hint is some 320), a bound only
// against a body of megabytes.
inline constexpr qsizetype serverTextLimit = 600;
// Marks a text that was cut.
inline const QString serverTextCutMark = QStringLiteral("… [cut]");

// A server's text as it may be shown or logged: every known secret masked (Log::masked), then cut
// to serverTextLimit characters, never inside a character, and marked with serverTextCutMark. A text
// made by this function comes back unchanged.
QString serverText(const QString& text);
// The same for a reply body read as UTF-8, of which only the start is decoded however long it is;
// none when that start is not UTF-8.
std::optional<QString> serverText(const QByteArray& body);
// A server's message as one line: every run of whitespace (line breaks, tabs) one blank, no blank at
// either end, then bounded as serverText does (masked, at most serverTextLimit characters and the cut
// mark). Only the start of a long text is looked at, so a message of megabytes costs no more than a
// short one. A text made by this function comes back unchanged.
QString serverLine(QStringView text);
