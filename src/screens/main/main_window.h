#pragma once

#include <QMainWindow>

namespace plovar {

// The app's one top-level window.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
};

} // namespace plovar
