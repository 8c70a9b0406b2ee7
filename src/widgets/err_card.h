#pragma once

#include <QColor>
#include <QWidget>

#include <functional>

class QHBoxLayout;
class QPushButton;

namespace plovar {

// The empty-state card: a row holding one beige card with the icon in a white
// circle, a title and a message. The card takes 10 flex shares of the row on
// desktop widths and 8 otherwise; callers put the row in a column.
class ErrCard : public QWidget {
    Q_OBJECT
public:
    ErrCard(const QString &iconName, const QColor &iconColour, const QString &title,
            const QString &message, QWidget *parent = nullptr);

    int flex() const;

private:
    friend class ReadErrorCard;
    QHBoxLayout *m_row;
    QWidget *m_card;
};

ErrCard *buildErrCard(QWidget *context, const QString &iconName, const QColor &iconColour,
                      const QString &title, const QString &message);

// The card a page shows in place of what it could not read: the empty-state
// card with a red error icon, the title, the reason and a "Try again" button
// (object name "tryAgainButton") that runs retry once and disables itself.
// The card itself is named "readErrorCard".
class ReadErrorCard : public ErrCard {
    Q_OBJECT
public:
    ReadErrorCard(const QString &title, const QString &reason, std::function<void()> retry,
                  QWidget *parent = nullptr);

    QPushButton *tryAgainButton() const { return m_tryAgain; }
    QString reason() const { return m_reason; }

    // The title most pages show.
    static QString defaultTitle();

private:
    QPushButton *m_tryAgain;
    QString m_reason;
};

// A ReadErrorCard centred in a page of its own (a stretch above and below).
QWidget *readErrorPage(const QString &title, const QString &reason, std::function<void()> retry,
                       QWidget *parent = nullptr);

} // namespace plovar
