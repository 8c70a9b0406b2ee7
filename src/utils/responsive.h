#pragma once

#include <QWidget>

namespace plovar {

// The logical width and height of the window that holds the widget
// (0 when there is no widget).
double screenWidth(const QWidget *context);
double screenHeight(const QWidget *context);

// The width classes of the app, and a switch between a narrow and a wide child.
// The class tests read the whole window's width; the switch reads its own width,
// the width its parent gives it.
class Responsive : public QWidget {
    Q_OBJECT
public:
    static constexpr double smallMobileBelow = 500;
    static constexpr double desktopFrom = 1030;
    static constexpr double largeDesktopFrom = 1200;

    static bool isSmallMobile(double width) { return width < smallMobileBelow; }
    static bool isMobile(double width) { return width < desktopFrom; }
    static bool isDesktop(double width) { return width >= desktopFrom; }
    static bool isLargeDesktop(double width) { return width >= largeDesktopFrom; }

    static bool isSmallMobile(const QWidget *context) {
        return isSmallMobile(screenWidth(context));
    }
    static bool isMobile(const QWidget *context) { return isMobile(screenWidth(context)); }
    static bool isDesktop(const QWidget *context) { return isDesktop(screenWidth(context)); }
    static bool isLargeDesktop(const QWidget *context) {
        return isLargeDesktop(screenWidth(context));
    }

    // Takes both children.
    Responsive(QWidget *mobile, QWidget *desktop, QWidget *parent = nullptr);

    QWidget *mobile() const { return m_mobile; }
    QWidget *desktop() const { return m_desktop; }
    // The child shown for the current width.
    QWidget *current() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void choose(int width);

    QWidget *m_mobile;
    QWidget *m_desktop;
};

} // namespace plovar
