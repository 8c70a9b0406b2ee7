#pragma once

#include <QWidget>

class QLabel;

namespace plovar {

class AudioExplanation;

// The heading of the charts page: a lock icon, "Health Charts", a help icon
// on reading the trend lines, and the overall spoken explanation.
class TitleAudioIcons : public QWidget {
    Q_OBJECT
public:
    explicit TitleAudioIcons(QWidget *parent = nullptr);

    AudioExplanation *audio() const { return m_audio; }
    QLabel *title() const { return m_title; }
    // The title is 25 pixels below the small-mobile width, else 30.
    void setWindowWidth(double width);

private:
    AudioExplanation *m_audio;
    QLabel *m_title;
};

// The HbA1c chart's unit switch: "mmol/mol", a switch, "%". The unit in
// force is black and bold, the other grey.
class HbA1cUnitSwitch : public QWidget {
    Q_OBJECT
public:
    HbA1cUnitSwitch(bool percent, double windowWidth, QWidget *parent = nullptr);
    bool percent() const { return m_percent; }

signals:
    void toggled(bool percent);

private:
    bool m_percent;
};

} // namespace plovar
