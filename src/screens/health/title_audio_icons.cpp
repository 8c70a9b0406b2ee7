/*
 * Builds two widgets for the health charts page: a centred heading row and a switch between the
 * two HbA1c units. The heading keeps its title label so that a later width report can resize it,
 * and its play button works on an audio object that the heading owns. The unit switch paints its
 * own toggle, copies each change into a flag and then signals it.
 */
#include "screens/health/title_audio_icons.h"

#include "constants/colours.h"
#include "utils/audio_explanation.h"
#include "utils/icons.h"
#include "utils/responsive.h"
#include "widgets/audio_icon_with_tooltip.h"
#include "widgets/plain_label.h"
#include "widgets/shared_controls.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include <cmath>

namespace plovar {

namespace {

// A switch drawn as a rounded track with a round thumb; white when on.
class SwitchButton : public QAbstractButton {
public:
    // The height is rounded and kept to at least 14 pixels, and the width is 1.9 times that, cut
    // to a whole number. A height of 19.2 gives 36 by 19; a height of 9 gives 26 by 14.
    SwitchButton(double height, QWidget *parent)
        : QAbstractButton(parent) {
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        const int h = std::max(14, int(std::lround(height)));
        setFixedSize(int(h * 1.9), h);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The track is inset by one pixel so that its outline is not clipped at the widget's edge.
        const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
        const double r = track.height() / 2;
        painter.setPen(QPen(QColor(0x75, 0x75, 0x75), 1));
        painter.setBrush(isChecked() ? QColor(Qt::white) : QColor(0xE0, 0xE0, 0xE0));
        painter.drawRoundedRect(track, r, r);
        // The thumb keeps 2 pixels from the track's edge. In a 36 by 19 switch the track is 34 by
        // 17, the thumb 13 across, and its left edge moves from x = 3 when off to x = 20 when on.
        const double d = track.height() - 4;
        const double x = isChecked() ? track.right() - 2 - d : track.left() + 2;
        // The grey pen set for the track still applies, and its outline is what shows a white
        // thumb on a white track.
        painter.setBrush(isChecked() ? QColor(Qt::white) : QColor(0x9E, 0x9E, 0x9E));
        painter.drawEllipse(QRectF(x, track.top() + 2, d, d));
    }
};

} // namespace

TitleAudioIcons::TitleAudioIcons(QWidget *parent)
    : QWidget(parent)
    , m_audio(new AudioExplanation(QStringLiteral("overall_chart.m4a"), {}, this)) {
    setObjectName(QStringLiteral("titleAudioIcons"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addStretch(1);
    row->addSpacing(15);
    auto *lock = new QLabel(this);
    lock->setObjectName(QStringLiteral("lockIcon"));
    lock->setPixmap(tintedPixmap(iconPath(QStringLiteral("lock")), QColor::fromRgba(argb::lockIcon),
                                 QSize(24, 24), devicePixelRatioF()));
    row->addWidget(lock);
    row->addSpacing(15);
    m_title = plainLabel(QStringLiteral("Health Charts"), 30, QFont::Bold, Qt::black, this,
                         QStringLiteral("healthChartsTitle"));
    m_title->setWordWrap(false);
    row->addWidget(m_title);
    row->addSpacing(16);
    row->addWidget(touchFingerOval(QStringLiteral("The charts with observations over time\n"
                                                  "include a trend line that should not be taken\n"
                                                  "to inference other unobserved observations."),
                                   this));
    row->addSpacing(16);
    row->addWidget(audioButton(m_audio, 0, this));
    row->addStretch(1);
}

// Changing a copy of the label's own font keeps its weight and family. Until the first call the
// title has the 30 pixels given in the constructor.
void TitleAudioIcons::setWindowWidth(double width) {
    QFont font = m_title->font();
    font.setPixelSize(Responsive::isSmallMobile(width) ? 25 : 30);
    m_title->setFont(font);
}

// Sizes and label styles are worked out once, from the unit and window width passed in.
HbA1cUnitSwitch::HbA1cUnitSwitch(bool percent, double windowWidth, QWidget *parent)
    : QWidget(parent)
    , m_percent(percent) {
    setObjectName(QStringLiteral("hba1cUnitSwitch"));
    // The text grows with the window: at a width of 400 that is not desktop, 0.027 * 400 = 10.8
    // gives 11 pixels. The minimum of 1 is there because a font's pixel size must be above zero.
    const int size = std::max(
        1, int(std::lround((Responsive::isDesktop(windowWidth) ? 0.017 : 0.027) * windowWidth)));
    const auto unit = [&](const QString &text, bool inForce, const QString &name) {
        QLabel *label =
            plainLabel(text, size, inForce ? QFont::Bold : QFont::Normal,
                       inForce ? QColor(Qt::black) : colour(argb::greyOnPanel), this, name);
        label->setWordWrap(false);
        return label;
    };
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addStretch(1);
    row->addWidget(unit(QStringLiteral("mmol/mol"), !percent, QStringLiteral("unitMmol")));
    auto *button = new SwitchButton(0.015 * windowWidth, this);
    button->setObjectName(QStringLiteral("hba1cSwitch"));
    button->setAccessibleName(QStringLiteral("HbA1c in percent"));
    // Set before the connection below, so that the starting state emits no signal.
    button->setChecked(percent);
    connect(button, &QAbstractButton::toggled, this, [this](bool on) {
        // Stored before the signal, so that a slot calling percent() reads the new unit.
        m_percent = on;
        emit toggled(on);
    });
    row->addWidget(button);
    row->addWidget(unit(QStringLiteral("%"), percent, QStringLiteral("unitPercent")));
}

} // namespace plovar
