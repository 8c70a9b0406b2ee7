/*
 * Builds the health diary page: cards with a picture, a tick box and follow-up questions, and a
 * button that saves the answers. The answers live in AppState, not in the page. Controls write the
 * user's changes there, and the state's change signals bring ticks, frequencies and purposes back
 * in line through the sync methods. The form is built at once when the state already holds this
 * web ID's diary or there is no auth data; otherwise the stored record is read first, with a
 * loading screen or an error page in the form's place.
 */
#include "screens/diary/diary_entry.h"

#include "constants/app_texts.h"
#include "constants/colours.h"
#include "screens/diary/diary_state.h"
#include "screens/diary/picture_dialog.h"
#include "screens/lifestyle/page_title.h"
#include "shell/moves.h"
#include "shell/shell_services.h"
#include "utils/read_failure.h"
#include "utils/save_failure.h"
#include "utils/shell_log.h"
#include "widgets/choice_box.h"
#include "widgets/err_card.h"
#include "widgets/filled_button.h"
#include "widgets/image_button.h"
#include "widgets/loading_screen.h"
#include "widgets/msg_box.h"
#include "widgets/plain_label.h"
#include "widgets/show_popup.h"

#include <models/common/diary_requests.h>
#include <models/common/lasting_context.h>
#include <models/common/pod_error.h>
#include <models/main/secure_key.h>
#include <models/providers/app_state.h>
#include <plovar/settings.h>
#include <rdf_graph/error.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace plovar {

using diary::itemsOf;
using diary::otherOf;
using diary::Section;
using diary::SectionKind;
using diary::setItemsOf;
using diary::setOtherOf;
using models::AppState;
using models::OrderedMap;

namespace {

// Object names of the form's controls: by the section's category and the item.
QString nameOf(const char *kind, const Section &section, const QString &item) {
    // Joins the three with underscores: kind "tick", category "a" and item "b" give "tick_a_b".
    return QLatin1String(kind) + u'_' + section.category + u'_' + item;
}

// The marker after the names of the traditional foods.
constexpr const char *traditionalMarker = "(traditional)";

QString ackText() {
    return QStringLiteral(
               "Some of the foods and bush medicines in this diary, and how they are used, were "
               "shared with us by a respected member of our community: a Traditional Owner, "
               "archaeologist, cultural heritage specialist and cultural advisor to %1.")
        .arg(QString::fromUtf8(settings::clientServiceName));
}

} // namespace

// A question with a drop-down whose answer is kept in the app state under two keys, first the
// lower-case item name and then the part word. The box is filled before sync() picks the stored
// answer, as the answer is looked up among the entries.
DropDownQuestion::DropDownQuestion(const QString &question, const QString &lowerCaseName,
                                   const QString &partWord, QWidget *parent)
    : QWidget(parent)
    , m_name(lowerCaseName)
    , m_part(partWord)
    , m_box(new ChoiceBox(this)) {
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 4);
    QLabel *label = plainLabel(question, 14, QFont::Normal, Qt::black, this, {},
                               Qt::AlignLeft | Qt::AlignVCenter);
    label->setWordWrap(false);
    row->addWidget(label);
    m_box->setObjectName(QStringLiteral("purpose_") + lowerCaseName + u'_' + partWord);
    m_box->setPlaceholderText(QStringLiteral("Select Option"));
    m_box->addItems(diary::purposes());
    m_box->setMinimumWidth(120);
    row->addWidget(m_box);
    row->addStretch(1);
    sync();
    // The activated signal comes from the user's choice and not from setCurrentIndex, so sync()
    // does not write back what it has just read.
    connect(m_box, &QComboBox::activated, this, [this](int index) {
        OrderedMap<OrderedMap<QString>> options = AppState::instance().bushMedOption();
        options[m_name].insert(m_part, m_box->itemText(index));
        AppState::instance().setBushMedOption(options);
    });
}

// An answer that is not among the entries gives index -1, which clears the selection and lets the
// placeholder text show.
void DropDownQuestion::sync() {
    const QString stored = AppState::instance().bushMedOption().value(m_name).value(m_part);
    m_box->setCurrentIndex(m_box->findText(stored));
}

DiaryEntry::DiaryEntry(AuthDataPtr authData, QString webId, SecureKeyHolder secureKeyObject,
                       QWidget *parent)
    : QWidget(parent)
    , m_authData(std::move(authData))
    , m_webId(std::move(webId))
    , m_holder(std::move(secureKeyObject)) {
    setObjectName(QStringLiteral("diaryEntry"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 20, 16, 20);
    column->setSpacing(12);
    column->addWidget(
        lockedTitleRow(QStringLiteral("Health Diary"), QStringLiteral("diaryTitle"), this));

    auto *heading = new QLabel(this);
    heading->setObjectName(QStringLiteral("diaryHeading"));
    heading->setTextFormat(Qt::MarkdownText);
    heading->setText(QStringLiteral("### Please enter your diet intake here."));
    column->addWidget(heading);

    column->addWidget(buildMsgBox(this, QStringLiteral("acknowledge"),
                                  QStringLiteral("Acknowledgement"), ackText()));
    // Kept because the form, or what stands in for it, is added below the acknowledgement later,
    // possibly after the constructor has returned.
    m_column = column;

    // Without auth data there is neither a log entry nor a read from the pod; the form then shows
    // what the app state holds.
    if (m_authData)
        shellServices().writeLogData(m_webId, *m_authData, QStringLiteral("Lifestyle"),
                                     QStringLiteral("Diary"), userActivityList().at(0));

    // The answers of this run stand; else the form shows what the pod holds,
    // so that a save changes only what the patient changes.
    if (!m_authData || AppState::instance().diaryReadFor() == m_webId)
        buildForm();
    else
        readStoredAnswers();
}

void DiaryEntry::dropPlaceholder() {
    // Later: its "Try again" may be the button being pressed.
    if (m_placeholder) {
        // Taking the widget out of the layout and hiding it work at once, so its successor gets
        // the space although the deletion waits for the event loop.
        m_column->removeWidget(m_placeholder);
        m_placeholder->hide();
        m_placeholder->deleteLater();
        // Cleared so that a second call finds nothing to drop.
        m_placeholder = nullptr;
    }
}

void DiaryEntry::showInPlaceOfForm(QWidget *widget) {
    dropPlaceholder();
    m_placeholder = widget;
    m_column->addWidget(widget, 1);
}

// Runs as a chain: get the key, fetch the record's text with it, parse the text into the app
// state, then build the form. An exception in one of these steps skips the rest and ends in the
// failure handler, which shows the reason with a way to try again.
void DiaryEntry::readStoredAnswers() {
    showInPlaceOfForm(loadingScreen(this));
    // Copies for the continuations, which may run after this page has been destroyed and so must
    // not reach for its members.
    const AuthDataPtr authData = m_authData;
    const QString webId = m_webId;
    // The key comes from the shell service if one is set, else from the holder; without a holder
    // it is an empty string.
    QFuture<QString> key =
        shellServices().getSecureKeyPlain
            ? shellServices().getSecureKeyPlain(m_holder, webId)
            : QtFuture::makeReadyFuture(m_holder ? m_holder->secureKeyStr : QString());
    // The context is not this page, because Qt drops a continuation whose context object has been
    // destroyed, and the answers are to reach the app state even then.
    key.then(models::lastingContext(),
             [authData, webId](const QString &securityKey) {
                 return models::readDiaryRecordText(*authData, webId, securityKey);
             })
        .unwrap()
        .then(models::lastingContext(),
              [this, webId, self = QPointer<QObject>(this)](const QString &record) {
                  // Into the app state also when the page has gone meanwhile, once.
                  if (AppState::instance().diaryReadFor() != webId) {
                      QList<models::StoredIntake> intakes;
                      try {
                          intakes = models::readDiaryRecord(record);
                      } catch (const rdf::ParseError &error) {
                          // Where, not what: the text is the patient's.
                          qCWarning(lcShell) << "the stored diary is not Turtle at line"
                                             << error.line() << "column" << error.column();
                          // Thrown anew as a ReaderError so that the failure handler shows these
                          // words in place of the parser's.
                          throw models::ReaderError(QStringLiteral(
                              "Your stored diary is in a form the app cannot read."));
                      }
                      // The answers go in before the web ID is noted. If a step before that
                      // throws, the diary does not count as read, and the next attempt fetches it
                      // again.
                      diary::showStoredAnswers(diary::storedAnswers(intakes));
                      AppState::instance().setDiaryReadFor(webId);
                  }
                  // The captured this may dangle by now; the QPointer turns null when the page is
                  // destroyed, so it is asked first.
                  if (self)
                      buildForm();
              })
        .onFailed(models::lastingContext(), [this, self = QPointer<QObject>(this)] {
            // The handler takes no argument and so receives failures of every type. The exception
            // is kept and thrown again below to sort it by type; types not named there keep the
            // general reason found here.
            const std::exception_ptr failure = std::current_exception();
            QString reason = failureReason(failure);
            try {
                std::rethrow_exception(failure);
            } catch (const models::KeyError &error) {
                // The diary's own words: which record the key does not open.
                reason = error.message();
            } catch (const models::ReaderError &error) {
                reason = error.message();
            } catch (...) {
            }
            qCWarning(lcShell).noquote() << "the diary could not be read:" << reason;
            if (self)
                showReadFailure(reason);
        });
}

// Trying again calls readStoredAnswers, which puts the loading screen in place of this error page
// while its button is still handling the click.
void DiaryEntry::showReadFailure(const QString &reason) {
    showInPlaceOfForm(readErrorPage(QString::fromLatin1(diary_text::readFailedTitle), reason,
                                    [this] { readStoredAnswers(); }, this));
}

// Expects the app state to hold the answers already, since the free-text fields read it just once,
// when they are created. The controls come first, then the connections, then a first sync.
void DiaryEntry::buildForm() {
    dropPlaceholder();
    QVBoxLayout *column = m_column;
    for (const Section &section : diary::sections())
        column->addWidget(buildCheckboxList(section, this));

    m_save = filledButton(QStringLiteral("SAVE"), QStringLiteral("saveButton"),
                          QStringLiteral("background: %1; color: white; font-size: 16px; "
                                         "font-weight: bold;")
                              .arg(colour(argb::sandForText).name()),
                          8, this);
    m_save->setMinimumHeight(44);
    connect(m_save, &QPushButton::clicked, this, &DiaryEntry::savFile);
    column->addSpacing(8);
    column->addWidget(m_save);
    column->addStretch(1);

    AppState &state = AppState::instance();
    connect(&state, &AppState::mainlandMeatsChanged, this,
            [this] { syncTicks(SectionKind::MainlandMeats); });
    connect(&state, &AppState::seafoodTypesChanged, this,
            [this] { syncTicks(SectionKind::Seafood); });
    connect(&state, &AppState::fruitVegTypesChanged, this,
            [this] { syncTicks(SectionKind::FruitVeg); });
    connect(&state, &AppState::bushMedTypesChanged, this,
            [this] { syncTicks(SectionKind::BushMedicines); });
    connect(&state, &AppState::selectedFrequencyChanged, this, &DiaryEntry::syncFrequencies);
    connect(&state, &AppState::bushMedOptionChanged, this, &DiaryEntry::syncPurposes);
    // Connecting does not replay earlier changes, so the state is applied once by hand. The
    // purpose boxes need no call here because they sync in their own constructor.
    for (const Section &section : diary::sections())
        syncTicks(section.kind);
    syncFrequencies();
    // Sent last, when the controls match the state.
    emit formShown();
}

QWidget *DiaryEntry::buildCheckboxList(const Section &section, QWidget *parent) {
    auto *box = new QWidget(parent);
    box->setObjectName(QStringLiteral("section_") + section.category);
    auto *list = new QVBoxLayout(box);
    list->setContentsMargins(0, 12, 0, 0);
    list->setSpacing(8);
    list->addWidget(plainLabel(section.title, 18, QFont::Bold, Qt::black, box,
                               QStringLiteral("sectionTitle_") + section.category,
                               Qt::AlignLeft | Qt::AlignVCenter));
    // The section's map in the app state decides which cards there are. The tick value is left
    // aside here, as syncTicks sets it once all the cards exist.
    for (const auto &[item, ticked] : itemsOf(section.kind))
        list->addWidget(buildItemCard(section, item, box));
    return box;
}

// Builds one card and registers it in m_cards, through which syncTicks later finds its tick box
// and follow-up. The widgets themselves belong to their Qt parents.
QWidget *DiaryEntry::buildItemCard(const Section &section, const QString &item, QWidget *parent) {
    auto *card = new QFrame(parent);
    card->setObjectName(QStringLiteral("diaryCard"));
    card->setStyleSheet(QStringLiteral(
        "#diaryCard { background: white; border: 1px solid #E8DCC4; border-radius: 6px; }"));
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(12);

    const QString resource = diary::picturePath(item);
    auto *image = new ImageButton(resource, QSize(100, 100), item, card);
    image->setObjectName(nameOf("picture", section, item));
    connect(image, &QAbstractButton::clicked, this,
            [this, resource] { showPictureDialog(this, resource); });
    row->addWidget(image, 0, Qt::AlignTop);

    auto *body = new QVBoxLayout;
    body->setSpacing(4);
    // The marker goes into the shown title alone; the state and the object names keep using the
    // bare item name as their key.
    QString title = item;
    if (diary::hasTraditionalMarker(item))
        title += u' ' + QLatin1String(traditionalMarker);
    auto *tick = new QCheckBox(title, card);
    tick->setObjectName(nameOf("tick", section, item));
    QFont font = tick->font();
    font.setPixelSize(15);
    tick->setFont(font);
    tick->setStyleSheet(QStringLiteral("QCheckBox { spacing: 10px; }"
                                       "QCheckBox::indicator { width: 20px; height: 20px; }"));
    body->addWidget(tick);
    const QString example = diary::exampleSubTitle(item);
    if (!example.isEmpty())
        body->addWidget(plainLabel(example, 13, QFont::Normal, QColor(0x61, 0x61, 0x61), card, {},
                                   Qt::AlignLeft | Qt::AlignTop));

    // The "other" item is answered in free text, the rest by frequency questions. Either way the
    // widget is shown or hidden with the tick.
    QWidget *followUp = item == QLatin1String(diary::otherItem)
                            ? static_cast<QWidget *>(buildOtherField(section, card))
                            : buildFrequencyOptions(section, item, card);
    body->addWidget(followUp);
    row->addLayout(body, 1);

    const SectionKind kind = section.kind;
    // Writes the tick to the state and leaves the follow-up alone: syncTicks shows or hides it
    // when the state reports the change. The kind and item are captured by value, so the handler
    // does not depend on the section reference.
    connect(tick, &QCheckBox::toggled, this, [kind, item](bool checked) {
        OrderedMap<bool> items = itemsOf(kind);
        items.insert(item, checked);
        setItemsOf(kind, items);
    });
    m_cards.append({kind, item, tick, followUp});
    return card;
}

QPlainTextEdit *DiaryEntry::buildOtherField(const Section &section, QWidget *parent) {
    auto *field = new QPlainTextEdit(parent);
    field->setObjectName(QStringLiteral("other_") + section.category);
    field->setPlaceholderText(
        QStringLiteral("Please list any additional items (not listed) that you may often have?"));
    field->setStyleSheet(QStringLiteral(
        "QPlainTextEdit { border: 1px solid #9E9E9E; border-radius: 4px; padding: 4px; }"
        "QPlainTextEdit:focus { border: 2px solid #DBBA78; }"));
    field->setMinimumHeight(90);
    // Set before the connection below, so filling the field does not write to the state. No sync
    // method covers these fields; a later change of the state does not reach them.
    field->setPlainText(otherOf(section.kind));
    const SectionKind kind = section.kind;
    connect(field, &QPlainTextEdit::textChanged, this,
            [kind, field] { setOtherOf(kind, field->toPlainText()); });
    return field;
}

// Adds a label and a group of radio buttons for each follow-up question, and a drop-down where the
// question also asks for a purpose. An item with several questions keeps their answers apart by
// the part word.
QWidget *DiaryEntry::buildFrequencyOptions(const Section &section, const QString &item,
                                           QWidget *parent) {
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 4, 0, 0);
    column->setSpacing(2);
    // The lower-case name finds the questions and is the key for purposes, while frequencies are
    // keyed from the item as it is written. Mixing the two up would miss the stored answers.
    const QString name = diary::lowerCaseName(item);
    for (const diary::FollowUpQuestion &question : diary::followUpQuestions(name, section.kind)) {
        const QString key = diary::frequencyKey(item, question.partWord);
        column->addWidget(plainLabel(question.text, 14, QFont::DemiBold, Qt::black, box,
                                     nameOf("question", section, key),
                                     Qt::AlignLeft | Qt::AlignVCenter));
        column->addWidget(
            buildRadioOptions(item, question.partWord, nameOf("frequency", section, key), box));
        if (question.asksPurpose) {
            auto *purpose = new DropDownQuestion(QStringLiteral("I have this for "), name,
                                                 question.partWord, box);
            column->addWidget(purpose);
            // Remembered so that syncPurposes can reach it.
            m_purposeBoxes.append(purpose);
        }
    }
    return box;
}

QWidget *DiaryEntry::buildRadioOptions(const QString &item, const QString &partWord,
                                       const QString &objectName, QWidget *parent) {
    auto *box = new QWidget(parent);
    box->setObjectName(objectName);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(8, 0, 0, 4);
    column->setSpacing(0);
    auto *group = new QButtonGroup(box);
    const QStringList &frequencies = diary::frequencies();
    for (int i = 0; i < frequencies.size(); ++i) {
        auto *radio = new QRadioButton(frequencies.at(i), box);
        radio->setObjectName(objectName + u'_' + QString::number(i));
        // The button's id is its index in diary::frequencies(). Both the click handler and
        // syncFrequencies translate by that index, so the list must keep its order while the form
        // stands.
        group->addButton(radio, i);
        column->addWidget(radio);
    }
    // The idClicked signal follows a click and not setChecked, so syncFrequencies can set buttons
    // without writing to the state.
    connect(group, &QButtonGroup::idClicked, this, [this, item, partWord](int id) {
        setFrequency(item, partWord, diary::frequencies().at(id));
    });
    m_frequencyGroups.append({diary::frequencyKey(item, partWord), group});
    return box;
}

void DiaryEntry::setFrequency(const QString &item, const QString &partWord,
                              const QString &frequency) {
    // Changes a copy and hands the whole map back through the setter, which leaves the reporting
    // of changes to the state.
    OrderedMap<QString> chosen = AppState::instance().selectedFrequency();
    chosen.insert(diary::frequencyKey(item, partWord), frequency);
    AppState::instance().setSelectedFrequency(chosen);
}

// Brings the cards of one section in line with the state, on its change signal and once when the
// form is built.
void DiaryEntry::syncTicks(SectionKind section) {
    const OrderedMap<bool> &items = itemsOf(section);
    for (const Card &card : std::as_const(m_cards)) {
        if (card.section != section)
            continue;
        const bool ticked = items.value(card.item);
        if (card.tick->isChecked() != ticked) {
            // Without the blocker setChecked would emit toggled, whose handler writes the
            // section's map back into the state while it is being read here.
            const QSignalBlocker blocker(card.tick);
            card.tick->setChecked(ticked);
        }
        // Done even when the tick already matches: a new card starts unticked with its follow-up
        // not yet hidden, and this first pass hides it.
        card.followUp->setVisible(ticked);
    }
}

void DiaryEntry::syncFrequencies() {
    const OrderedMap<QString> &chosen = AppState::instance().selectedFrequency();
    for (const FrequencyGroup &entry : std::as_const(m_frequencyGroups)) {
        // The third frequency gives id 2. A missing or unknown answer gives -1, an id no button
        // has, so button() returns null.
        const int id = int(diary::frequencies().indexOf(chosen.value(entry.key)));
        QAbstractButton *button = entry.group->button(id);
        if (button) {
            button->setChecked(true);
        } else if (QAbstractButton *checked = entry.group->checkedButton()) {
            // An exclusive group refuses to uncheck its checked button, so exclusiveness is lifted
            // for the moment of clearing it.
            entry.group->setExclusive(false);
            checked->setChecked(false);
            entry.group->setExclusive(true);
        }
    }
}

void DiaryEntry::syncPurposes() {
    for (DropDownQuestion *purpose : std::as_const(m_purposeBoxes))
        purpose->sync();
}

// Reads the app state and not the widgets, which write their changes there as they happen. The
// values are matched to DiaryAnswers by position, so their order matters. The ticks are not among
// them.
models::DiaryAnswers DiaryEntry::currentAnswers() {
    const AppState &state = AppState::instance();
    return {state.selectedFrequency(), state.bushMedOption(), state.mainlandOther(),
            state.seaFoodOther(),      state.fruitVegOther(), state.bushMedOther()};
}

// Hands the current answers to a DiarySave and acts on its outcome: a fresh page if the diary has
// to be read again, a popup if it was not saved, and otherwise just the signal.
void DiaryEntry::savFile() {
    // A further press while a save is set here does nothing, so two saves do not write the diary
    // side by side.
    if (m_running)
        return;
    MainScreenArgs signedIn;
    signedIn.authData = m_authData;
    signedIn.webId = m_webId;
    signedIn.secureKeyObject = m_holder;
    auto *save = new DiarySave(signedIn, shellServices());
    m_running = save;
    // Connected before run(), so that an outcome reported during that call is not missed.
    connect(save, &DiarySave::finished, this, [this](const DiarySaveOutcome &outcome) {
        if (outcome.readAgain) {
            // A new page shows the diary as the pod holds it now.
            AppState::instance().setDiaryReadFor(QString());
            Move move;
            move.args.authData = m_authData;
            move.args.webId = m_webId;
            move.args.page = QStringLiteral("lifestyle");
            move.args.secureKeyObject = m_holder;
            emit saveFinished(outcome);
            moveThenTell(this, move, outcome.title, outcome.message);
            return;
        }
        // A successful save brings up no popup here; listeners learn of it through saveFinished,
        // which is sent for the other outcomes too.
        if (outcome.kind != DiarySaveOutcome::Kind::Saved)
            showPopup(this, outcome.title, outcome.message);
        emit saveFinished(outcome);
    });
    save->run(currentAnswers());
}

} // namespace plovar
