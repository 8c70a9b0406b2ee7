#pragma once

#include <QColor>
#include <QWidget>

class QHBoxLayout;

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
    QHBoxLayout *m_row;
};

ErrCard *buildErrCard(QWidget *context, const QString &iconName, const QColor &iconColour,
                      const QString &title, const QString &message);

} // namespace plovar
