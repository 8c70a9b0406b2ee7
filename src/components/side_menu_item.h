#pragma once

#include <QAbstractButton>

namespace plovar {

// One entry of the side menu: an icon, a 15 gap and a bold title. Active
// entries are black at 87% and react to a tap; inactive ones are grey-blue
// and ignore taps. A highlighted entry sits in a sand box with rounded corners.
class SideMenuItem : public QAbstractButton {
    Q_OBJECT
public:
    SideMenuItem(bool active, const QString &title, const QString &iconName,
                 QWidget *parent = nullptr);

    bool isActive() const { return m_active; }
    void setHighlighted(bool highlighted);
    bool isHighlighted() const { return m_highlighted; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_active;
    bool m_highlighted = false;
    QString m_iconName;
};

} // namespace plovar
