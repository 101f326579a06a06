/*
 * Finds the e-mail open on the desktop and a link to it, for forwarding. findMailWindow walks the
 * client windows in stacking order and keeps the first one a MailClient claims. getEmailSubject
 * reads the subject from that window's title. getEmailLink tries the browser's current address for
 * a webmail window, then falls back to the clipboard text. Both candidate links pass through
 * linkFromText before they are returned.
 */
#include "services/forwarding/EmailCapture.h"

#include "core/Log.h"
#include "platform/browsers/BrowserUrlSource.h"
#include "platform/desktop/ClipboardTextSource.h"
#include "platform/x11/ClientWindowList.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {
constexpr auto category = Log::Category::api;
}

EmailCapture::EmailCapture(const ClientWindowList& windows, const ClipboardTextSource& clipboard,
                           const BrowserUrlSource* browserUrls)
    : m_windows(windows)
    , m_clipboard(clipboard)
    , m_browserUrls(browserUrls) {}

std::optional<EmailCapture::MailWindow> EmailCapture::findMailWindow() const {
    const QList<ClientWindow> windows = m_windows.clientWindowsByStacking();
    // The list is walked from its end, so the last window in stacking order is tried first. The
    // first window any client claims wins, even if a window below it also matches.
    for (auto it = windows.crbegin(); it != windows.crend(); ++it) {
        if (std::optional<MailClient> client = MailClient::forWindow(*it)) {
            return MailWindow{*it, *client};
        }
    }
    return std::nullopt;
}

std::optional<QString> EmailCapture::getEmailSubject() {
    const std::optional<MailWindow> found = findMailWindow();
    if (!found) {
        Log::debug(u"No mail client window found"_s, category);
        return std::nullopt;
    }
    Log::debug(u"Mail window of "_s + found->client.name, category);
    // subjectFromTitle may itself yield none, and that passes straight through.
    return found->client.subjectFromTitle(found->window.title);
}

std::optional<QString> EmailCapture::getEmailLink() {
    const std::optional<MailWindow> found = findMailWindow();
    // The clipboard path below still runs when no mail window was found, when the client is not
    // webmail, or when the browser's address is no usable link.
    if (found && found->client.isWebmail && m_browserUrls) {
        if (const std::optional<QUrl> url = m_browserUrls->currentUrl(found->window)) {
            if (std::optional<QString> link = linkFromText(url->toString(QUrl::FullyEncoded))) {
                Log::info(u"Took the email link from the browser"_s, category);
                return link;
            }
        }
    }
    const std::optional<QString> text = m_clipboard.clipboardText();
    // Blank text gets its own warning, separate from text that is not a link.
    if (!text || text->trimmed().isEmpty()) {
        Log::warning(u"Clipboard is empty - copy the email's link first"_s, category);
        return std::nullopt;
    }
    std::optional<QString> link = linkFromText(*text);
    if (!link) {
        // The clipboard's content stays out of the log: it may be anything the user copied.
        Log::warning(u"Clipboard holds no web address (http or https)"_s, category);
        return std::nullopt;
    }
    Log::info(u"Took the email link from the clipboard"_s, category);
    return link;
}

std::optional<QString> EmailCapture::linkFromText(const QString& text) {
    const QString trimmed = text.trimmed();
    if (!(trimmed.startsWith(u"http://"_s) || trimmed.startsWith(u"https://"_s))) {
        return std::nullopt;
    }
    // Refuses any inner whitespace or control character, so two addresses copied on separate lines
    // are not accepted as one link.
    if (std::any_of(trimmed.cbegin(), trimmed.cend(),
                    [](QChar c) { return c.isSpace() || c.unicode() < 0x20; })) {
        return std::nullopt;
    }
    const QUrl url(trimmed, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) {
        return std::nullopt;
    }
    // Returns the trimmed input rather than the parsed URL's rendering, so the link keeps exactly
    // the characters the user copied.
    return trimmed;
}
