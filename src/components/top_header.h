#pragma once

#include <QWidget>

namespace plovar {

// The desktop app bar: a white bar with a shadow holding the client's logo
// (a tap opens the community web site) and the display name "Haverly".
class TopHeader : public QWidget {
    Q_OBJECT
public:
    // The preferred height; the width follows the parent.
    explicit TopHeader(int preferredHeight = 90, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace plovar
