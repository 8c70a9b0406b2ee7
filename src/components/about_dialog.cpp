/*
 * Builds the modal About dialog: a fixed heading with icon, name and version, a scrolling middle
 * part and a Close button. The texts are put together as HTML from escaped pieces, and a clicked
 * link goes through the shell services instead of being opened by the label. aboutDialog only
 * builds and sizes the dialog; showing it is left to the caller. Text and background colours are
 * set explicitly as black on white, so the two have to be changed together.
 */
#include "components/about_dialog.h"

#include "constants/app_texts.h"
#include "constants/colours.h"
#include "shell/shell_services.h"
#include "utils/icons.h"

#include <plovar/settings.h>

#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace plovar {

namespace {

// Escapes both the address and the text, so a quote or an ampersand in them cannot break the tag.
// The three values go into one arg() call, which fills all places in one pass; with chained calls,
// a %2F in the address would be taken for place 2.
QString link(const QString &text, const char *address) {
    return QStringLiteral("<a href=\"%1\" style=\"color:%2; text-decoration:none;\">%3</a>")
        .arg(QString::fromUtf8(address).toHtmlEscaped(), colour(argb::linkBlue).name(),
             text.toHtmlEscaped());
}

// Escapes first and inserts the tags afterwards; the other way round, the <br> would be escaped
// too and appear as text. Two line breaks in a row give a blank line.
QString paragraphs(const QString &text) {
    return text.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"));
}

// Returns finished HTML, so it must not pass through paragraphs() again. The spaces around the
// links are part of the neighbouring pieces.
QString aboutText() {
    const QString acknowledgement = QStringLiteral(
        "We acknowledge the Traditional Custodians of the lands on which this app was made, "
        "and pay our respects to their Elders past and present. We thank the community for "
        "the part it played in creating this app.");
    return paragraphs(acknowledgement) +
           paragraphs(QStringLiteral("\n\nThis app was created by ")) +
           link(QString::fromUtf8(settings::clientServiceName), settings::clientSite) +
           paragraphs(QStringLiteral(" and ")) +
           link(QString::fromUtf8(settings::makerName), settings::makerSite) +
           paragraphs(QStringLiteral(" for patient care and management of chronic disease.")) +
           paragraphs(QStringLiteral(
               "\n\nAfter consenting to participate in the PLOVAR Patient App Trial and logging "
               "into the Morvane Patient App, you have created a secure and private Solid POD "
               "which is owned by you. Your health data is shared from the PLOVAR Clinic to "
               "your secure and private Solid POD, where you can view it in the PLOVAR Patient "
               "App.")) +
           paragraphs(QStringLiteral(
               "\n\nIn the PLOVAR Patient App, you can view your data and useful features like "
               "upcoming appointments and how your health is changing.")) +
           paragraphs(QStringLiteral(
               "\n\nYou can also add to your data, which will be stored securely and privately "
               "in your POD. Only you can see the data which you record in the PLOVAR Patient "
               "App, unless you add permission for others to view it. Through the app, you can "
               "share your data with the PLOVAR Clinic, if you wish to share it with your "
               "doctor."));
}

QLabel *richText(const QString &html, QWidget *parent) {
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::RichText);
    label->setText(html);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // linkActivated is emitted only while the label does not open links itself, so the connection
    // below depends on this.
    label->setOpenExternalLinks(false);
    // Links can be reached by mouse and by keyboard; the text itself cannot be selected, as no
    // selection flag is set.
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(palette);
    // The label is also the context object, so the connection ends with it.
    QObject::connect(label, &QLabel::linkActivated, label,
                     [](const QString &address) { shellServices().openUrl(QUrl(address)); });
    return label;
}

} // namespace

// The parent, if there is one, owns the dialog; without one the caller has to delete it. Closing
// only hides it, since no delete-on-close attribute is set here, so a caller that builds a new one
// each time keeps the old ones until the parent goes.
QDialog *aboutDialog(QWidget *parent) {
    auto *dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("aboutDialog"));
    dialog->setWindowTitle(QStringLiteral("About PLOVAR Patient"));
    dialog->setModal(true);
    dialog->setAutoFillBackground(true);
    QPalette background = dialog->palette();
    background.setColor(QPalette::Window, Qt::white);
    dialog->setPalette(background);

    auto *layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(24, 24, 24, 12);

    // Heading: icon, name and version.
    auto *heading = new QHBoxLayout;
    auto *icon = new QLabel(dialog);
    icon->setObjectName(QStringLiteral("aboutIcon"));
    // The screen's pixel ratio is read once, while the dialog is built.
    icon->setPixmap(picture(QStringLiteral(":/assets/images/plovar_logo_small.png"), QSize(65, 65),
                            dialog->devicePixelRatioF()));
    icon->setFixedSize(65, 65);
    heading->addWidget(icon, 0, Qt::AlignTop);
    heading->addSpacing(24);
    auto *names = new QVBoxLayout;
    auto *name = new QLabel(QStringLiteral("PLOVAR Patient"), dialog);
    name->setObjectName(QStringLiteral("aboutName"));
    QFont nameFont = name->font();
    nameFont.setPixelSize(22);
    nameFont.setWeight(QFont::Bold);
    name->setFont(nameFont);
    auto *version = new QLabel(applicationVersion(), dialog);
    version->setObjectName(QStringLiteral("aboutVersion"));
    // Keeps the label from guessing at markup in the version string.
    version->setTextFormat(Qt::PlainText);
    names->addWidget(name);
    names->addWidget(version);
    names->addStretch(1);
    heading->addLayout(names, 1);
    layout->addLayout(heading);
    layout->addSpacing(16);

    // Content, scrolling when the window is low.
    auto *scroll = new QScrollArea(dialog);
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the content follow the width of the viewport, so that the wrapped labels can reflow
    // when the dialog is resized.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget(scroll);
    content->setAutoFillBackground(true);
    content->setPalette(background);
    auto *column = new QVBoxLayout(content);
    // The 8 pixels on the right keep the text off the vertical scroll bar.
    column->setContentsMargins(0, 0, 8, 0);
    column->setSpacing(0);
    auto *care = new QLabel(content);
    care->setObjectName(QStringLiteral("aboutCareImage"));
    const QPixmap carePixmap = picture(QStringLiteral(":/assets/images/culturally_safe_care.png"),
                                       QSize(600, 80), dialog->devicePixelRatioF());
    care->setPixmap(carePixmap);
    care->setFixedHeight(80);
    // The label shows only a picture, so this name is what a screen reader can announce.
    care->setAccessibleName(QStringLiteral("Culturally safe care"));
    column->addWidget(care, 0, Qt::AlignLeft);
    column->addSpacing(20);
    auto *text = richText(aboutText(), content);
    text->setObjectName(QStringLiteral("aboutText"));
    column->addWidget(text);
    column->addSpacing(20);
    auto *more = richText(paragraphs(QStringLiteral("For more information see the ")) +
                              link(QStringLiteral("PLOVAR Patient"), settings::communitySite) +
                              paragraphs(QStringLiteral(" website.")),
                          content);
    more->setObjectName(QStringLiteral("aboutMore"));
    column->addWidget(more);
    column->addSpacing(40);
    // Takes up spare height, so the texts stay together at the top when the viewport is taller
    // than they are.
    column->addStretch(1);
    // Comes after the layout is set, as QScrollArea requires, and hands the content over to the
    // scroll area.
    scroll->setWidget(content);
    layout->addWidget(scroll, 1);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, dialog);
    buttons->button(QDialogButtonBox::Close)->setObjectName(QStringLiteral("aboutClose"));
    // Close has the reject role, so a click emits rejected and not accepted. Escape ends in the
    // same reject().
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);

    // Measures the whole window even when the parent is a widget deep inside it. A window of 400
    // by 700 gives 360 by 620, one of 1000 by 900 the upper limits 560 by 720, and one of 320 by
    // 400 the lower limits 300 by 360. Without a parent the size is 480 by 640.
    QWidget *window = parent ? parent->window() : nullptr;
    const int width = window ? qBound(300, window->width() - 40, 560) : 480;
    const int height = window ? qBound(360, window->height() - 80, 720) : 640;
    dialog->resize(width, height);
    return dialog;
}

} // namespace plovar
