#pragma once

#include "platform/browsers/BrowserWindow.h"
#include "platform/browsers/FileStamp.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

// What a capture learns beyond the window title: the address of the front browser tab, or the
// subject, sender and mailbox of the selected e-mail.
struct DeepContext {
    std::optional<QString> url;
    std::optional<QString> emailSubject;
    std::optional<QString> emailSender;
    std::optional<QString> emailMailbox;

    bool operator==(const DeepContext& other) const = default;
};

// Answers the deep context of the application in front, given its id and its front window (its title,
// and where it stands when known); none when nothing is known. Asynchronous: the sources behind it have short
// time-outs and never block the GUI thread; it never throws.
class DeepContextSource {
public:
    virtual ~DeepContextSource() = default;
    virtual QCoro::Task<std::optional<DeepContext>> getContext(QString appId, BrowserWindow window) = 0;
    // The files whose rewriting may give the application a context it had not (a browser's session
    // files), as the last look-up found them; none for an application whose context does not come from
    // files. Looks at no file: a stat or a read here could block the GUI thread.
    virtual FileStamps contextStamps(const QString& appId) const {
        Q_UNUSED(appId);
        return {};
    }
};
