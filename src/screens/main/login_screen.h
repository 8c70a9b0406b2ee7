#pragma once

#include "screens/main/login_road.h"

#include <QPointer>
#include <QWidget>

class QBoxLayout;
class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QSpacerItem;
class QSvgRenderer;

namespace plovar {

class ImageButton;

// The app's first screen and the one every logout leads back to: a card with
// the client's logo, the server field (preset to the default Solid server),
// "GET A POD" and "LOGIN", the acknowledgement and the culturally safe care
// picture, over the background picture, and the version in a footer strip.
// GET A POD opens the server's sign-up page in the browser. LOGIN runs the
// login road (LoginRoad) behind a busy dialog with Cancel and opens the main
// screen on the page that fits; a failure closes the busy dialog and shows the
// "Error" dialog. The screen keeps nothing of a login.
class LoginScreen : public QWidget {
    Q_OBJECT
public:
    explicit LoginScreen(QWidget *parent = nullptr);

    LoginRoad *road() const { return m_road; }
    QLineEdit *serverField() const { return m_server; }
    QPushButton *loginButton() const { return m_login; }
    QPushButton *getPodButton() const { return m_getPod; }
    QString footerText() const;

public slots:
    void login();
    void getAPod();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QWidget *makeCard();
    void initPackageInfo();
    void relayout();
    void updateState();
    void onFinished(const Move &move);
    void onFailed(const QString &text);
    void closeBusyDialog();

    LoginRoad *m_road;
    QPointer<QDialog> m_busy;
    QSvgRenderer *m_background = nullptr; // the background picture, read at the first paint
    QBoxLayout *m_row = nullptr;
    QWidget *m_picturePanel = nullptr;
    QWidget *m_column = nullptr;
    QBoxLayout *m_columnLayout = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_card = nullptr;
    QLineEdit *m_server = nullptr;
    QSpacerItem *m_fieldGap = nullptr;
    QPushButton *m_getPod = nullptr;
    QPushButton *m_login = nullptr;
    ImageButton *m_logo = nullptr;
    ImageButton *m_careImage = nullptr;
    QLabel *m_footer = nullptr;
    bool m_wide = false;
};

} // namespace plovar
