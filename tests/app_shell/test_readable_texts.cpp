// Texts as they are drawn on their grounds: each must stand out from its
// ground by at least 3:1, the contrast ratio of relative luminances that
// large and bold text needs to be read.
#include "components/side_menu.h"
#include "components/side_menu_item.h"
#include "screens/main/bottom_bar.h"
#include "screens/main/login_screen.h"
#include "screens/profile/initial_setup_desktop.h"
#include "utils/theme.h"
#include "widgets/loading_screen.h"
#include "widgets/msg_box.h"

#include <QApplication>
#include <QHash>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <cmath>
#include <functional>

using namespace plovar;

namespace {

const QString webId = QStringLiteral("http://localhost:3000/alice/profile/card#me");

double luminance(QRgb rgb) {
    const auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb)) +
           0.0722 * channel(qBlue(rgb));
}

double contrast(QRgb a, QRgb b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

// The ground of a picture (its commonest opaque colour) and the ink that
// stands out most from it (the cores of the letters).
std::pair<QRgb, QRgb> groundAndInk(const QImage &image) {
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (qAlpha(pixel) == 255)
                ++counts[pixel];
        }
    }
    QRgb ground = 0;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            ground = it.key();
        }
    }
    QRgb ink = ground;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (contrast(it.key(), ground) > contrast(ink, ground))
            ink = it.key();
    }
    return {ground, ink};
}

// Where the text stands: the widget to draw and the part of it to look at
// (all of it when none), once laid out.
struct Place {
    QWidget *widget = nullptr;
    std::function<QRect()> area;
};
using Maker = std::function<Place(QWidget *window)>;

} // namespace

Q_DECLARE_METATYPE(Maker)

class TestReadableTexts : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { applyAppTheme(*qApp); }

    void textStandsOutFromItsGround_data() {
        QTest::addColumn<Maker>("make");
        QTest::newRow("loading panel") << Maker([](QWidget *window) {
            auto *panel = loadingScreen(window)->findChild<QWidget *>("loadingPanel");
            return Place{panel, {}};
        });
        for (const char *kind : {"failure", "success", "warning", "help", "acknowledge", "other"}) {
            QTest::addRow("message box, %s", kind) << Maker([kind](QWidget *window) {
                return Place{buildMsgBox(window, QString::fromLatin1(kind), "Your New Solid Pod",
                                         "We need to set up some initial data."),
                             {}};
            });
        }
        QTest::newRow("LOGIN") << Maker([](QWidget *window) {
            return Place{(new LoginScreen(window))->loginButton(), {}};
        });
        QTest::newRow("SUBMIT") << Maker([](QWidget *window) {
            models::MissingResources missing;
            missing.folders = {QStringLiteral("http://localhost:3000/alice/solid-health/logs")};
            missing.folderNames = {QStringLiteral("solid-health/logs")};
            auto *form = new InitialSetupDesktop(missing, nullptr, webId, nullptr, window);
            return Place{form->findChild<QPushButton *>("submitButton"), {}};
        });
        QTest::newRow("bottom bar, other items") << Maker([](QWidget *window) {
            auto *bar = new BottomBar(0, window);
            BottomBarItem *other = bar->findChildren<BottomBarItem *>().last();
            return Place{bar, [other] {
                             return other->geometry();
                         }};
        });
        QTest::newRow("side menu, inactive entry") << Maker([](QWidget *window) {
            auto *menu = new SideMenu(nullptr, webId, "initialSetup", false, nullptr, window);
            SideMenuItem *entry = menu->item(SideMenuController::Entry::Medical);
            return Place{menu, [menu, entry] {
                             return QRect(entry->mapTo(menu, QPoint()), entry->size());
                         }};
        });
    }
    void textStandsOutFromItsGround() {
        QFETCH(Maker, make);
        QWidget window;
        window.resize(414, 873);
        auto *layout = new QVBoxLayout(&window);
        const Place place = make(&window);
        QWidget *top = place.widget;
        while (top->parentWidget() != &window)
            top = top->parentWidget();
        layout->addWidget(top);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCoreApplication::processEvents();

        const QPixmap picture =
            place.area ? place.widget->grab(place.area()) : place.widget->grab();
        const QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32);
        const auto [ground, ink] = groundAndInk(image);
        const double ratio = contrast(ground, ink);
        QVERIFY2(ratio >= 3.0, qPrintable(QStringLiteral("%1 on %2: %3:1")
                                              .arg(QColor(ink).name(), QColor(ground).name())
                                              .arg(ratio, 0, 'f', 2)));
    }
};

QTEST_MAIN(TestReadableTexts)
#include "test_readable_texts.moc"
