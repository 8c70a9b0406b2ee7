#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

namespace plovar {

// A box whose height follows the window's height, by a rule (the window's
// height less a margin, or a share of it), for a page that stands in a
// vertical scroll view. It never cuts what it holds: where the content needs
// more height than the rule gives, the box takes that height and the scroll
// view scrolls.
class WindowHeightBox : public QWidget {
    Q_OBJECT
public:
    enum class Fit {
        Exactly, // the rule's height, though the view beneath be higher
        AtLeast, // the rule's height at least, else as high as the view
    };

    WindowHeightBox(std::function<int(int windowHeight)> rule, Fit fit, QWidget *parent = nullptr);

    // Takes the content, and deletes the one before (once back in the event loop).
    void setContent(QWidget *content);
    QWidget *content() const { return m_content; }
    // The height the rule gives for the window now.
    int ruledHeight() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void follow();

    std::function<int(int)> m_rule;
    Fit m_fit;
    QPointer<QWidget> m_content;
    int m_followedWidth = -1;
};

} // namespace plovar
