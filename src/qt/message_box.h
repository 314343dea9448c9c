// The program's modal message boxes.
#pragma once

#include <QMessageBox>
#include <QString>

namespace fanjian {

// Shows a modal box with the application title as caption, centred on the
// screen and transient for the main window, so that it stands above the
// always-on-top window. Returns when the user closes it.
void RunMessageBox(QMessageBox::Icon icon, const QString& text);

}  // namespace fanjian
