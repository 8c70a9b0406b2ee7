/*
 * Sets up a plain main window of 414 by 873, titled with the app's name, with a centred label as
 * its content.
 */
#include "screens/main/main_window.h"

#include <plovar/settings.h>

#include <QLabel>

namespace plovar {

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName("mainWindow");
    setWindowTitle(QString::fromUtf8(settings::appName));
    resize(414, 873);
    auto *placeholder = new QLabel(tr("PLOVAR Patient"), this);
    placeholder->setAlignment(Qt::AlignCenter);
    setCentralWidget(placeholder);
}

} // namespace plovar
