#pragma once

#include "support/LayoutProblems.h"
#include "support/SettingsPageWindow.h"
#include "support/TestMain.h"

#include "ui/kit/WrappingLabel.h"
#include "ui/settings/SavedConfirmation.h"
#include "ui/settings/SecretFormPage.h"
#include "ui/settings/SettingsResultLabel.h"
#include "ui/settings/SettingsWindow.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>

// A settings page with a secret, Save and Test, driven as the user does: shown (loaded), its buttons
// pressed and waited for, and what the press left in the result line and the "Saved" confirmation.
// The test's rig derives from it, makes the page's services, sets `tab` and resets it before they go.
template <typename Page>
class SecretFormPageRig {
public:
    std::unique_ptr<Page> tab;

    // Reads the stored values into the page, as showing it does.
    void load() {
        QSignalSpy loaded(tab.get(), &SecretFormPage::loaded);
        tab->load();
        QVERIFY(!loaded.isEmpty() || loaded.wait(testsupport::hangMs));
    }

    QPushButton* button(const QString& name) const { return tab->template findChild<QPushButton*>(name); }
    SettingsResultLabel* result() const {
        return tab->template findChild<SettingsResultLabel*>(QStringLiteral("resultLabel"));
    }
    bool savedShown() const {
        return tab->template findChild<SavedConfirmation*>(QStringLiteral("savedConfirmation"))
            ->isVisibleTo(tab.get());
    }

    // Clicks the button and waits until the page says the press has ended.
    void press(const QString& name, void (SecretFormPage::*finished)()) {
        QSignalSpy done(tab.get(), finished);
        button(name)->click();
        QVERIFY(!done.isEmpty() || done.wait(15000));
    }

    // Shows the page alone in the settings window (given the settings store, the window shows its
    // failures above the tabs), checked to open at 500 x 500 (its narrowest), for the life of the
    // window returned, which gives the page back to the rig as it goes.
    std::shared_ptr<SettingsWindow> showInWindow(SettingsFileService* settings = nullptr) {
        return showPageInSettingsWindow(tab.get(), settings);
    }

    SavedConfirmation* confirmation() const {
        return tab->template findChild<SavedConfirmation*>(QStringLiteral("savedConfirmation"));
    }

    // What keeps the result line from showing `message` whole inside the shown window, one line per
    // fault: the text elided or differing from the message (line breaks aside), a line wider than the
    // label, the label lower than its lines or reaching out of the window, the tooltip not the whole
    // message, or a fault of the window's layout. Empty when it shows whole.
    QStringList resultNotWhole(const QWidget& window, const QString& message) const {
        QStringList faults;
        const auto* text = result()->template findChild<WrappingLabel*>(QStringLiteral("resultText"));
        if (!text || !text->isVisible()) {
            return {QStringLiteral("no result text shown")};
        }
        const QStringList lines = text->lines();
        if (text->isElided() || lines.join(QString()).remove(u' ') != QString(message).remove(u' ')) {
            faults.append(QStringLiteral("shown as: ") + lines.join(u'|'));
        }
        if (text->toolTip() != message) {
            faults.append(QStringLiteral("tooltip: ") + text->toolTip());
        }
        for (const QString& line : lines) {
            if (text->fontMetrics().horizontalAdvance(line) > text->contentsRect().width()) {
                faults.append(QStringLiteral("wider than the label: ") + line);
            }
        }
        if (text->height() < lines.size() * text->fontMetrics().lineSpacing()) {
            faults.append(
                QStringLiteral("lower than its %1 lines: %2").arg(lines.size()).arg(text->height()));
        }
        const QRect frame(text->mapTo(&window, QPoint(0, 0)), text->size());
        if (!window.rect().contains(frame)) {
            faults.append(QStringLiteral("out of the window: %1,%2 %3x%4")
                              .arg(frame.x())
                              .arg(frame.y())
                              .arg(frame.width())
                              .arg(frame.height()));
        }
        return faults + layoutProblems(&window);
    }
};
