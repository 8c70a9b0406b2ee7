/*
 * A label that composes its sentence once, from the first resource in the list, and chooses its
 * alignment anew on each resize.
 */
#include "widgets/resource_creation_text.h"

namespace plovar {

ResourceCreationTextWidget::ResourceCreationTextWidget(QStringList resources, QWidget *parent)
    : QLabel(parent)
    , m_resources(std::move(resources)) {
    setObjectName(QStringLiteral("resourceCreationText"));
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QFont font = this->font();
    font.setPixelSize(20);
    font.setWeight(QFont::Medium);
    setFont(font);
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    setPalette(palette);
    // The message reads m_resources, so the list has to be stored before this call.
    setText(getResourceCreationMessage());
}

void ResourceCreationTextWidget::resizeEvent(QResizeEvent *event) {
    QLabel::resizeEvent(event);
    // A sentence on one line stands in the middle; a wrapped one fills the
    // width, so its lines start at the left.
    const bool oneLine = fontMetrics().horizontalAdvance(text()) <= contentsRect().width();
    // Both cases keep AlignVCenter, because setAlignment replaces the horizontal and vertical
    // flags together.
    setAlignment((oneLine ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter);
}

QString ResourceCreationTextWidget::getResourceCreationMessage() const {
    if (m_resources.isEmpty())
        return QStringLiteral("No resources specified");
    // "a/b/c/d/e/f" becomes "a/b/c/d/e", and shorter addresses stay whole. The "//" after a scheme
    // yields an empty piece that counts as one of the five.
    return QStringLiteral("Resources that will be created within ") +
           m_resources.first().split(QLatin1Char('/')).mid(0, 5).join(QLatin1Char('/'));
}

} // namespace plovar
