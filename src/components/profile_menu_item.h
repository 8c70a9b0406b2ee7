#pragma once

#include <QWidget>

namespace plovar {

// A section heading: the label in small bold grey-blue letters with wide
// letter spacing, then a divider across the rest of the row.
class ProfileMenuItem : public QWidget {
    Q_OBJECT
public:
    explicit ProfileMenuItem(const QString &label, QWidget *parent = nullptr);
};

} // namespace plovar
