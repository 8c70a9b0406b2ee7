#include "screens/main/main_window.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("plovar-patient");
    plovar::MainWindow window;
    window.show();
    return QApplication::exec();
}
