/*
 * Reads the clipboard's text through Qt; without a GUI application there is no clipboard, so it
 * answers none.
 */
#include "platform/desktop/SystemClipboard.h"

#include <QClipboard>
#include <QGuiApplication>

std::optional<QString> SystemClipboard::clipboardText() const {
    if (!qGuiApp) {
        return std::nullopt;
    }
    const QString text = QGuiApplication::clipboard()->text(QClipboard::Clipboard);
    // Only a null string counts as none; empty text is returned as is.
    if (text.isNull()) {
        return std::nullopt;
    }
    return text;
}
