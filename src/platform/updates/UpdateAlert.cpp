/*
 * Shows an UpdateAlert as a self-deleting, application-modal QMessageBox. Its buttons get roles by
 * their position, and the index of the clicked button is reported to the answer without blocking
 * the caller.
 */
#include "platform/updates/UpdateAlert.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

void UpdateAlert::showMessageBox(const UpdateAlert& alert, Answer answer) {
    auto* box = new QMessageBox();
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::ApplicationModal);
    box->setWindowTitle(QStringLiteral("Pendlow"));
    box->setIcon(alert.style == Style::warning ? QMessageBox::Warning : QMessageBox::Information);
    // Parts of the texts come from the network (versions, error messages): never read them as markup.
    box->setTextFormat(Qt::PlainText);
    box->setText(alert.title);
    box->setInformativeText(alert.message);
    // The informative label is found by its object name and set to plain text as well; if no such
    // label exists, it is left alone.
    if (auto* informative = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))) {
        informative->setTextFormat(Qt::PlainText);
    }
    const QStringList labels = alert.buttons.isEmpty() ? QStringList{QStringLiteral("OK")} : alert.buttons;
    QList<QPushButton*> buttons;
    for (qsizetype i = 0; i < labels.size(); ++i) {
        const bool last = i == labels.size() - 1;
        // The first button accepts, the last rejects and any in between are action buttons. A
        // single button is the first, so it accepts; {"Open Download Page", "Later"} gives accept
        // and reject.
        const auto role =
            i == 0 ? QMessageBox::AcceptRole : (last ? QMessageBox::RejectRole : QMessageBox::ActionRole);
        buttons.append(box->addButton(labels[i], role));
    }
    box->setDefaultButton(buttons.front());
    // Escape picks the last button, which matches the rule that closing counts as the last one.
    box->setEscapeButton(buttons.back());
    QObject::connect(box, &QMessageBox::finished, box, [box, buttons, answer = std::move(answer)] {
        // A close that clicked none of these buttons gives −1, which is reported as the last
        // index.
        const qsizetype chosen = buttons.indexOf(qobject_cast<QPushButton*>(box->clickedButton()));
        if (answer) {
            answer(chosen >= 0 ? int(chosen) : int(buttons.size() - 1));
        }
    });
    box->show();
    box->raise();
    box->activateWindow();
}
