#pragma once

#include <QLabel>
#include <QStringList>

namespace plovar {

// The sentence that tells where the first-run setup creates the pod's
// resources, in black 20-point medium text: centred as a block, its lines
// aligned left.
class ResourceCreationTextWidget : public QLabel {
    Q_OBJECT
public:
    explicit ResourceCreationTextWidget(QStringList resources, QWidget *parent = nullptr);

    // "Resources that will be created within " and the first five
    // "/"-separated pieces of the first address joined by "/", or
    // "No resources specified" for an empty list.
    QString getResourceCreationMessage() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QStringList m_resources;
};

} // namespace plovar
