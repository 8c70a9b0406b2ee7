#pragma once

class QDialog;
class QWidget;

namespace plovar {

// The About dialog: the app's name, version and icon, the culturally safe care
// picture and the texts about the app, with links that open in the browser.
// Ready to be shown with Navigator::showDialog (or QDialog::open).
QDialog *aboutDialog(QWidget *parent = nullptr);

} // namespace plovar
