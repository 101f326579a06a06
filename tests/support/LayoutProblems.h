#pragma once

#include <QStringList>

class QWidget;

// What is wrong with the layout under root as shown, one line per fault naming the widget, its text
// and its geometry: a widget over a sibling, a widget reaching out of its parent, a widget squeezed
// below its least size, a label whose text is cut (an ElidedLabel that elides, a WrappingLabel that
// leaves text out or is lower than its lines, a one-line QLabel narrower than its text, a wrapping
// QLabel lower than its text needs). Pages of a scroll area are left out of the first two checks
// (they are meant to run past their viewport).
QStringList layoutProblems(const QWidget* root);
