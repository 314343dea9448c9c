// The program's modal message boxes.
#pragma once

#include <QMessageBox>
#include <QString>
#include <QWidget>

namespace fanjian {

// Shows a modal box with `caption`, centred on the screen and transient for
// `owner` (the main window), so that it stands above the always-on-top
// window, with `buttons`; Return takes `default_button`, and Escape Cancel
// where there is one. Returns the button the user chose.
QMessageBox::StandardButton RunMessageBox(QWidget* owner, const QString& caption, QMessageBox::Icon icon,
                                          const QString& text,
                                          QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                          QMessageBox::StandardButton default_button = QMessageBox::Ok);

}  // namespace fanjian
