#include "closing_screen.h"

#include "closing/appeal.h"
#include "closing/referral.h"
#include "links/page_catalogue.h"
#include "os/message_boxes.h"
#include "os/random_source.h"
#include "ui/colours.h"
#include "ui/fonts.h"
#include "ui/identity.h"
#include "ui/labels.h"
#include "ui/link_label.h"
#include "ui/palette.h"
#include "ui/placement.h"
#include "ui/twips.h"
#include "ui/window_setup.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace kojiban {

namespace layout {

constexpr QSize client = pixelSize(11115, 4725);
constexpr Twips exitButton{6000, 2760, 1245, 375};
constexpr Twips visitButton{30, 2040, 7185, 555};
constexpr Twips iconLabel{360, 120, 540, 540};
constexpr Twips titleLabel{1080, 240, 0, 0};
constexpr Twips appealLabel{120, 840, 6975, 1095};
constexpr Twips referralBox{120, 3240, 7065, 1455};
constexpr Twips nameField{85, 360, 3375, 285};
constexpr Twips referButton{1920, 1080, 3375, 285};
constexpr Twips emailField{3600, 360, 3375, 285};
constexpr Twips friendEmailField{3600, 720, 3375, 285};
constexpr Twips friendNameField{85, 720, 3375, 285};
constexpr Twips messageField{4800, 3600, 1815, 495}; // below the frame's bottom edge: never seen
constexpr Twips softwaresBox{7320, 120, 3735, 4575};
constexpr Twips softwaresText{120, 360, 3495, 3855};
constexpr Twips softwaresLink{75, 4250, 0, 0};

} // namespace layout

namespace {

const QString title = QStringLiteral(KOJIBAN_TITLE);

QGroupBox *addFrame(QWidget *parent, const char *name, const QString &caption, const Twips &where) {
    auto *frame = new QGroupBox(caption, parent);
    place(frame, name, where);
    frame->setFont(verdana(9.75, true));
    frame->setFlat(true);
    setBackground(frame, colours::panelNavy);
    setTextColor(frame, Qt::white);
    return frame;
}

QLineEdit *addField(QWidget *parent, const char *name, const QString &text, const Twips &where) {
    auto *field = new QLineEdit(text, parent);
    place(field, name, where);
    field->setFont(sansSerif(8.25));
    QPalette palette = field->palette();
    palette.setColor(QPalette::Text, Qt::black);
    field->setPalette(palette);
    return field;
}

} // namespace

ClosingScreen::ClosingScreen(PageOpener &pages, const SharedPictures &pictures, Referral &referral,
                             MessageBoxes &messages, RandomSource &random)
    : pages_(pages)
    , referral_(referral)
    , messages_(messages)
    , random_(random) {
    identifyWindow(this, "closingScreen", pictures.programIcon());
    makeClientArea(this, layout::client, Qt::white);
    setTextColor(this, Qt::black);
    setFont(sansSerif(8.25));

    auto *exitButton = new QPushButton(QStringLiteral("E&xit"), this);
    place(exitButton, "exitButton", layout::exitButton);
    exitButton->setAutoDefault(true);
    connect(exitButton, &QPushButton::clicked, this, &ClosingScreen::exitRequested);

    visitButton_ = new PressOnceButton(QStringLiteral("Click Here To Visit ") +
                                           publisherSiteName() + QStringLiteral(" Now"),
                                       this);
    place(visitButton_, "visitButton", layout::visitButton);
    visitButton_->setFont(verdana(14.25));
    setTextColor(visitButton_, colours::visitBlue);
    visitButton_->setCursor(pictures.hand(HandCursor::Shaded));
    connect(visitButton_, &QPushButton::clicked, this, &ClosingScreen::visitPressed);

    iconLabel_ = new QLabel(this);
    place(iconLabel_, "iconLabel", layout::iconLabel);
    iconLabel_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    iconLabel_->setAccessibleName(QStringLiteral("Kojiban icon"));

    titleLabel_ =
        addLabel(this, "titleLabel", QString(), layout::titleLabel, sansSerif(18), Qt::black);
    appealLabel_ = addLabel(this, "appealLabel", QString(), layout::appealLabel,
                            verdana(9.75, true), Qt::black);
    appealLabel_->setWordWrap(true);
    appealLabel_->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    QGroupBox *referralBox =
        addFrame(this, "referralBox", QStringLiteral("Refer A Friend"), layout::referralBox);
    nameField_ = addField(referralBox, "nameField", prompts::name, layout::nameField);
    referButton_ = new QPushButton(QStringLiteral("Refer A Friend &Now"), referralBox);
    place(referButton_, "referButton", layout::referButton);
    referButton_->setFont(verdana(8.25, true));
    setTextColor(referButton_, Qt::black);
    referButton_->setAutoDefault(true);
    connect(referButton_, &QPushButton::clicked, this, &ClosingScreen::submitReferral);
    emailField_ = addField(referralBox, "emailField", prompts::email, layout::emailField);
    friendEmailField_ =
        addField(referralBox, "friendEmailField", prompts::friendEmail, layout::friendEmailField);
    friendNameField_ =
        addField(referralBox, "friendNameField", prompts::friendName, layout::friendNameField);
    messageField_ = new QPlainTextEdit(referralBox);
    place(messageField_, "messageField", layout::messageField);
    messageField_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    messageField_->setTabChangesFocus(true);

    QGroupBox *softwaresBox = addFrame(
        this, "softwaresBox", QStringLiteral("Download Velmora Softwares"), layout::softwaresBox);
    // A paragraph, so that arriving here reads the appeal and not this text as well.
    Paragraph *softwaresText = addParagraph(softwaresBox, "softwaresText", otherSoftwaresText(),
                                            layout::softwaresText, verdana(9), Qt::white);
    LinkLabel *softwaresLink = addLink(softwaresBox, "softwaresLink",
                                       QStringLiteral("Click Here To Visit Velmora Softwares"),
                                       layout::softwaresLink, verdana(9, true, true),
                                       colours::panelLinkYellow, pictures.hand(HandCursor::Shaded));
    shrinkToFit(softwaresText, softwaresText->size());
    shrinkToFit(softwaresLink,
                QSize(softwaresBox->width() - softwaresLink->x(), softwaresLink->height()));
    connect(softwaresLink, &LinkLabel::clicked, [&pages] { pages.open(Page::Softwares); });

    fields_ = {{{.line = nameField_, .prompt = prompts::name},
                {.line = emailField_, .prompt = prompts::email, .refusesSpaces = true},
                {.line = friendNameField_, .prompt = prompts::friendName},
                {.line = friendEmailField_, .prompt = prompts::friendEmail, .refusesSpaces = true},
                {.message = messageField_, .prompt = prompts::message}}};
    setTextOf(fields_.back(), initialMessageText());
    for (const Field &field : fields_) {
        field.widget()->installEventFilter(this);
        // A prompt vanishes on entry and the frame's title is the same for all five: each field
        // is named for what it asks.
        field.widget()->setAccessibleName(field.prompt);
    }

    setTabOrder(exitButton, visitButton_);
    setTabOrder(visitButton_, nameField_);
    setTabOrder(nameField_, referButton_);
    setTabOrder(referButton_, emailField_);
    setTabOrder(emailField_, friendEmailField_);
    setTabOrder(friendEmailField_, friendNameField_);
    setTabOrder(friendNameField_, messageField_);
    setTabOrder(messageField_, softwaresLink);

    makeFixedWindow(this, Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_ShowWithoutActivating);
    exitButton->setFocus();
}

void ClosingScreen::prepare() {
    titleLabel_->setText(title);
    titleLabel_->adjustSize();
    iconLabel_->setPixmap(iconPictures().picture(1));
    // The one reseed after start-up: the appeal, and every draw after it, follows from the
    // moment this screen is first needed rather than from the draws made before.
    random_.seedFromTimeOfDay();
    appealLabel_->setText(appealText(appealIndexFor(random_.next())));
    shrinkToFit(appealLabel_, appealLabel_->size());
    centreOnScreen(this);
}

void ClosingScreen::showTopmost() {
    show();
    raise();
}

void ClosingScreen::visitPressed(bool ticked) {
    // Drawn as a button that never stays pressed: each press opens the page once.
    if (!ticked)
        return;
    visitButton_->setChecked(false);
    pages_.open(Page::HomePage);
}

void ClosingScreen::submitReferral() {
    // Pressing the button, by mouse or by Alt+N, takes the focus first, so a field left blank
    // shows its prompt again before it is read.
    referButton_->setFocus(Qt::ShortcutFocusReason);
    referral_.submit({nameField_->text(), emailField_->text(), messageText(),
                      friendNameField_->text(), friendEmailField_->text()},
                     this);
}

QString ClosingScreen::messageText() const {
    // The editor keeps paragraphs, not line-break characters; a line break in the message is
    // carriage return and line feed, as the field's text at creation has it.
    return messageField_->toPlainText().replace(QLatin1Char('\n'), QLatin1String("\r\n"));
}

QWidget *ClosingScreen::Field::widget() const {
    if (line)
        return line;
    return message;
}

const ClosingScreen::Field *ClosingScreen::fieldOf(QObject *watched) const {
    for (const Field &field : fields_) {
        if (field.widget() == watched)
            return &field;
    }
    return nullptr;
}

QString ClosingScreen::textOf(const Field &field) const {
    if (field.line)
        return field.line->text();
    return messageText();
}

void ClosingScreen::setTextOf(const Field &field, const QString &text) {
    if (textOf(field) == text)
        return; // leave caret and selection alone when nothing changes
    if (field.line)
        field.line->setText(text);
    else
        field.message->setPlainText(
            QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")));
}

void ClosingScreen::enterPendingField(const Field *field) {
    if (field != pendingEntry_)
        return;
    pendingEntry_ = nullptr;
    setTextOf(*field, textOnFocusGained(textOf(*field), field->prompt));
}

bool ClosingScreen::eventFilter(QObject *watched, QEvent *event) {
    const Field *field = fieldOf(watched);
    if (!field)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::FocusIn:
    case QEvent::FocusOut: {
        // Switching to another program, a message box or a menu is not leaving the field, and
        // coming back is not entering it again. A first click into the screen while it is not
        // active does enter the field, although Qt reports it as an activation.
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        const bool activation =
            reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
        if (event->type() == QEvent::FocusIn && field != enteredField_) {
            enteredField_ = field;
            // The prompt goes once the focus has been announced: a screen reader told of the
            // emptied field first takes it for where it already is, and names nothing.
            pendingEntry_ = field;
            QMetaObject::invokeMethod(
                this, [this, field] { enterPendingField(field); }, Qt::QueuedConnection);
        } else if (event->type() == QEvent::FocusOut && !activation) {
            enteredField_ = nullptr;
            enterPendingField(field); // entered and left at once: both rules, in turn
            setTextOf(*field, textOnFocusLost(textOf(*field), field->prompt));
        }
        break;
    }
    case QEvent::InputMethod:
        enterPendingField(field); // what is typed goes into the emptied field
        break;
    case QEvent::KeyPress: {
        enterPendingField(field);
        if (!field->refusesSpaces)
            break;
        const QString typed = static_cast<QKeyEvent *>(event)->text();
        if (typed.size() != 1 || !refusesTypedCharacter(typed.front()))
            break;
        messages_.refuse(this, spaceInEmailMessage);
        field->widget()->setFocus(Qt::OtherFocusReason);
        return true; // the space never reaches the field
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace kojiban
