/*
 * Shows one settings page in a SettingsWindow and checks what the window says after a save.
 * showPageInSettingsWindow opens the window and checks that it is exposed at its side length.
 * confirmationNotWhole checks the confirmation's text and where it lies. keptForTheSessionNotSaid
 * builds on it and on fileFailureShown for a store that could keep the values for the session
 * only.
 */
#include "support/SettingsPageWindow.h"

#include "support/LayoutProblems.h"

#include "core/SettingsFileService.h"
#include "ui/kit/PopoverStyle.h"
#include "ui/settings/SavedConfirmation.h"
#include "ui/settings/SettingsPage.h"
#include "ui/settings/SettingsResultLabel.h"
#include "ui/settings/SettingsWindow.h"

#include <QLabel>
#include <QTest>

std::shared_ptr<SettingsWindow> showPageInSettingsWindow(SettingsPage* page, SettingsFileService* settings) {
    // The window takes the page as a child and would delete it with itself; the deleter gives the
    // page back (parent null) first, so its owner still frees it once.
    std::shared_ptr<SettingsWindow> window(new SettingsWindow({page}, settings),
                                           [page](SettingsWindow* shown) {
                                               page->setParent(nullptr);
                                               delete shown;
                                           });
    window->show();
    // QVERIFY and QCOMPARE return from the lambda, not from here, so the window is returned even
    // when a check fails.
    [&] {
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QCOMPARE(window->size(), QSize(SettingsWindow::side, SettingsWindow::side));
    }();
    return window;
}

QStringList confirmationNotWhole(const QWidget& window, const SavedConfirmation& confirmation,
                                 const QString& text) {
    QStringList faults;
    if (!confirmation.isVisible()) {
        return {QStringLiteral("no confirmation shown")};
    }
    const auto* label = confirmation.findChild<QLabel*>(QStringLiteral("savedText"));
    // A missing label or another text is reported as what it says; only a matching text is
    // measured for width.
    if (!label || label->text() != text) {
        faults.append(QStringLiteral("says: ") + (label ? label->text() : QStringLiteral("nothing")));
    } else if (label->fontMetrics().horizontalAdvance(text) > label->contentsRect().width()) {
        faults.append(QStringLiteral("cut: %1 px of text in %2 px")
                          .arg(label->fontMetrics().horizontalAdvance(text))
                          .arg(label->contentsRect().width()));
    }
    // Both the confirmation and its label must lie inside the window; a missing label is skipped
    // here, having been reported above.
    for (const QWidget* part :
         {static_cast<const QWidget*>(&confirmation), static_cast<const QWidget*>(label)}) {
        if (!part) {
            continue;
        }
        // The part's rectangle in the window's coordinates.
        const QRect frame(part->mapTo(&window, QPoint(0, 0)), part->size());
        if (!window.rect().contains(frame)) {
            faults.append(QStringLiteral("%1 out of the window: %2,%3 %4x%5")
                              .arg(part->objectName())
                              .arg(frame.x())
                              .arg(frame.y())
                              .arg(frame.width())
                              .arg(frame.height()));
        }
    }
    // A line edit's clear button is placed by the line edit itself, lower than it would ask for in the
    // settings' field font: Qt's own drawing, and none of the confirmation's business.
    for (const QString& problem : layoutProblems(&window)) {
        if (!problem.startsWith(QStringLiteral("QLineEditIconButton("))) {
            faults.append(problem);
        }
    }
    return faults;
}

QString fileFailureShown(const SettingsWindow& window) {
    const auto* line = window.findChild<SettingsResultLabel*>(QStringLiteral("saveFailure"));
    // No such line in the window answers an empty text.
    return line ? line->message() : QString();
}

QStringList keptForTheSessionNotSaid(const SettingsWindow& window, const SavedConfirmation& confirmation,
                                     const SettingsFileService& settings) {
    const std::optional<QString> failure = settings.saveFailure();
    // Without a save failure the store wrote its file, so the session-only case never happened.
    if (!failure) {
        return {QStringLiteral("the store kept nothing for the session alone")};
    }
    // The confirmation must show keptText whole before its colour, saved state and tooltip are
    // checked.
    QStringList faults = confirmationNotWhole(window, confirmation, SavedConfirmation::keptText);
    if (confirmation.isSaved()) {
        faults.append(QStringLiteral("says it was saved"));
    }
    if (const auto* label = confirmation.findChild<QLabel*>(QStringLiteral("savedText"));
        label && label->palette().color(QPalette::WindowText) == PopoverStyle::green(label->palette())) {
        faults.append(QStringLiteral("in green"));
    }
    if (confirmation.toolTip() != *failure) {
        faults.append(QStringLiteral("tooltip: ") + confirmation.toolTip());
    }
    // The reason is the failure less its prefix, the first saveFailurePrefix.size() characters.
    const QString reason = failure->mid(SettingsFileService::saveFailurePrefix.size());
    const QString shown = fileFailureShown(window);
    // The red line must give both the reason and the "save settings: " text around it.
    if (!shown.contains(reason) || !shown.contains(QStringLiteral("save settings: "))) {
        faults.append(QStringLiteral("above the tabs: ") + shown);
    }
    return faults;
}
