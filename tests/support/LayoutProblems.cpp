/*
 * Walks every widget under a root and reports layout faults as lines built by describe(). For each
 * shown widget it checks, in turn, that it stays inside its parent, is not below its
 * minimumSizeHint, shows its label text uncut, and does not overlap a shown sibling; pages of a
 * scroll area skip the parent and sibling checks.
 */
#include "support/LayoutProblems.h"

#include "ui/kit/ElidedLabel.h"
#include "ui/kit/WrappingLabel.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QFontMetrics>
#include <QLabel>

namespace {
QString describe(const QWidget* widget) {
    const QRect g = widget->geometry();
    const auto* label = qobject_cast<const QLabel*>(widget);
    const auto* button = qobject_cast<const QAbstractButton*>(widget);
    // Text is cut to 24 characters: a QLabel "Save" at 10,20 of 80×24 reads QLabel("Save" 10,20
    // 80x24).
    const QString text = label ? label->text() : button ? button->text() : widget->objectName();
    return QString::fromLatin1(widget->metaObject()->className()) + "(\"" + text.left(24) + "\" " +
           QString("%1,%2 %3x%4").arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height()) + ")";
}

// Whether the label's text is drawn cut.
bool isCut(const QLabel* label) {
    if (const auto* elided = qobject_cast<const ElidedLabel*>(label)) {
        return elided->isElided();
    }
    if (const auto* wrapping = qobject_cast<const WrappingLabel*>(label)) {
        return wrapping->isElided() || wrapping->height() < wrapping->heightForWidth(wrapping->width());
    }
    // Empty and rich text are not measured, so such labels never count as cut.
    if (label->text().isEmpty() || label->textFormat() == Qt::RichText ||
        (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()))) {
        return false;
    }
    const QRect area = label->contentsRect();
    if (label->wordWrap()) {
        return label->heightForWidth(label->width()) > label->height();
    }
    // Measured against contentsRect, so margins and frame take from the room for the text.
    return label->fontMetrics().size(0, label->text()).width() > area.width();
}
} // namespace

QStringList layoutProblems(const QWidget* root) {
    QStringList problems;
    // isWindow leaves out dialogs and popups, which stand in windows of their own.
    auto shown = [root](const QWidget* widget) { return widget->isVisibleTo(root) && !widget->isWindow(); };
    for (const QWidget* widget : root->findChildren<QWidget*>()) {
        if (!shown(widget)) {
            continue;
        }
        const QWidget* parent = widget->parentWidget();
        // A scroll area's page sits in a viewport named qt_scrollarea_viewport, whose parent is
        // the scroll area.
        const bool inScrollArea = parent &&
                                  qobject_cast<const QAbstractScrollArea*>(parent->parentWidget()) &&
                                  parent->objectName() == QLatin1String("qt_scrollarea_viewport");
        if (!inScrollArea && parent && !parent->rect().contains(widget->geometry())) {
            problems.append(describe(widget) + " reaches out of " + describe(parent));
        }
        const QSize least = widget->minimumSizeHint();
        // Widgets with a layout, and widgets whose horizontal policy is Ignored, are not checked
        // against their least size.
        if (widget->layout() == nullptr && least.isValid() &&
            (widget->width() < least.width() || widget->height() < least.height()) &&
            widget->sizePolicy().horizontalPolicy() != QSizePolicy::Ignored) {
            problems.append(describe(widget) + " squeezed below its least size");
        }
        if (const auto* label = qobject_cast<const QLabel*>(widget); label && isCut(label)) {
            problems.append(describe(widget) + " cut: " + label->text());
        }
        if (inScrollArea || !parent) {
            continue;
        }
        for (const QObject* other : parent->children()) {
            const auto* sibling = qobject_cast<const QWidget*>(other);
            // sibling < widget compares addresses, so each overlapping pair is reported once.
            if (sibling && sibling < widget && shown(sibling) &&
                sibling->geometry().intersects(widget->geometry())) {
                problems.append(describe(widget) + " overlaps " + describe(sibling));
            }
        }
    }
    return problems;
}
