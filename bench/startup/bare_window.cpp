// The yardstick of the start-up benchmark: a bare Qt window with one label,
// the app's size and title.
#include <QApplication>
#include <QLabel>

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    QLabel label(QStringLiteral("PLOVAR Patient"));
    label.setWindowTitle(QStringLiteral("PLOVAR Patient"));
    label.resize(414, 873);
    label.show();
    return QApplication::exec();
}
