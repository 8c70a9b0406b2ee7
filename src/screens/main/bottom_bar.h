#pragma once

#include <QAbstractButton>
#include <QWidget>

namespace plovar {

// One bottom-bar item: icon above label.
class BottomBarItem : public QAbstractButton {
    Q_OBJECT
public:
    BottomBarItem(const QString &label, const QString &iconName, QWidget *parent = nullptr);

    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_iconName;
    bool m_selected = false;
};

// The bottom navigation bar of the narrow main screen: Home, Medical,
// Lifestyle, Privacy and About, the current item in red, the others in sand.
class BottomBar : public QWidget {
    Q_OBJECT
public:
    explicit BottomBar(int currentIndex, QWidget *parent = nullptr);

    int currentIndex() const { return m_current; }
    void setCurrentIndex(int index);
    BottomBarItem *item(int index) const { return m_items.value(index); }

signals:
    void tapped(int index);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_current;
    QList<BottomBarItem *> m_items;
};

} // namespace plovar
