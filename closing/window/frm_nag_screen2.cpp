#include "frm_nag_screen2.h"

#include "closing/appeal.h"
#include "closing/referral.h"
#include "links/page_catalogue.h"
#include "os/message_boxes.h"
#include "os/random_source.h"
#include "ui/colours.h"
#include "ui/identity.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace kojiban {

namespace layout {

constexpr QSize client = pixelSize(11115, 4725);
constexpr Twips cmdClose{6000, 2760, 1245, 375};
constexpr Twips Check1{30, 2040, 7185, 555};
constexpr Twips picNagscreen2Icon{360, 120, 540, 540};
constexpr Twips lblNagScreen2Caption{1080, 240, 0, 0};
constexpr Twips Label2{120, 840, 6975, 1095};
constexpr Twips Frame2{120, 3240, 7065, 1455};
constexpr Twips txtName{85, 360, 3375, 285};
constexpr Twips cmdSubmit{1920, 1080, 3375, 285};
constexpr Twips txtEmail{3600, 360, 3375, 285};
constexpr Twips txtFriendEmail{3600, 720, 3375, 285};
constexpr Twips txtFriendName{85, 720, 3375, 285};
constexpr Twips txtMessage{4800, 3600, 1815, 495}; // below the frame's bottom edge: never seen
constexpr Twips Frame6{7320, 120, 3735, 4575};
constexpr Twips Label3{120, 360, 3495, 3855};
constexpr Twips lblGoToHome{75, 4250, 0, 0};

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

frmNagScreen2::frmNagScreen2(modHelp &help, const SharedPictures &pictures,
                             modTellAFriend &referral, MessageBoxes &messages, RandomSource &random)
    : help_(help)
    , referral_(referral)
    , messages_(messages)
    , random_(random) {
    identifyWindow(this, "frmNagScreen2", pictures.programIcon());
    makeClientArea(this, layout::client, Qt::white);
    setTextColor(this, Qt::black);
    setFont(sansSerif(8.25));

    cmdClose = new QPushButton(QStringLiteral("E&xit"), this);
    place(cmdClose, "cmdClose", layout::cmdClose);
    cmdClose->setAutoDefault(true);
    connect(cmdClose, &QPushButton::clicked, this, &frmNagScreen2::cmdClose_Click);

    Check1 = new PressOnceButton(QStringLiteral("Click Here To Visit ") + publisherSiteName() +
                                     QStringLiteral(" Now"),
                                 this);
    place(Check1, "Check1", layout::Check1);
    Check1->setFont(verdana(14.25));
    setTextColor(Check1, colours::visitBlue);
    Check1->setCursor(pictures.hand(HandCursor::Shaded));
    connect(Check1, &QPushButton::clicked, this, &frmNagScreen2::Check1_Click);

    picNagscreen2Icon = new QLabel(this);
    place(picNagscreen2Icon, "picNagscreen2Icon", layout::picNagscreen2Icon);
    picNagscreen2Icon->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    picNagscreen2Icon->setAccessibleName(QStringLiteral("Kojiban icon"));

    lblNagScreen2Caption = addLabel(this, "lblNagScreen2Caption", QString(),
                                    layout::lblNagScreen2Caption, sansSerif(18), Qt::black);
    Label2 = addLabel(this, "Label2", QString(), layout::Label2, verdana(9.75, true), Qt::black);
    Label2->setWordWrap(true);
    Label2->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    Frame2 = addFrame(this, "Frame2", QStringLiteral("Refer A Friend"), layout::Frame2);
    txtName = addField(Frame2, "txtName", prompts::name, layout::txtName);
    cmdSubmit = new QPushButton(QStringLiteral("Refer A Friend &Now"), Frame2);
    place(cmdSubmit, "cmdSubmit", layout::cmdSubmit);
    cmdSubmit->setFont(verdana(8.25, true));
    setTextColor(cmdSubmit, Qt::black);
    cmdSubmit->setAutoDefault(true);
    connect(cmdSubmit, &QPushButton::clicked, this, &frmNagScreen2::cmdSubmit_Click);
    txtEmail = addField(Frame2, "txtEmail", prompts::email, layout::txtEmail);
    txtFriendEmail =
        addField(Frame2, "txtFriendEmail", prompts::friendEmail, layout::txtFriendEmail);
    txtFriendName = addField(Frame2, "txtFriendName", prompts::friendName, layout::txtFriendName);
    txtMessage = new QPlainTextEdit(Frame2);
    setTextOf(txtMessage, initialMessageText());
    place(txtMessage, "txtMessage", layout::txtMessage);
    txtMessage->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtMessage->setTabChangesFocus(true);

    Frame6 = addFrame(this, "Frame6", QStringLiteral("Download Velmora Softwares"), layout::Frame6);
    // A paragraph, so that arriving here reads the appeal and not this text as well.
    Label3 =
        addParagraph(Frame6, "Label3", otherSoftwaresText(), layout::Label3, verdana(9), Qt::white);
    lblGoToHome =
        addLink(Frame6, "lblGoToHome", QStringLiteral("Click Here To Visit Velmora Softwares"),
                layout::lblGoToHome, verdana(9, true, true), colours::panelLinkYellow,
                pictures.hand(HandCursor::Shaded));
    shrinkToFit(Label3, Label3->size());
    shrinkToFit(lblGoToHome, QSize(Frame6->width() - lblGoToHome->x(), lblGoToHome->height()));
    connect(lblGoToHome, &LinkLabel::clicked, [&help] { help.OpenSoftwaresPage(); });

    for (QWidget *field :
         {static_cast<QWidget *>(txtName), static_cast<QWidget *>(txtEmail),
          static_cast<QWidget *>(txtFriendName), static_cast<QWidget *>(txtFriendEmail),
          static_cast<QWidget *>(txtMessage)})
        field->installEventFilter(this);

    setTabOrder(cmdClose, Check1);
    setTabOrder(Check1, txtName);
    setTabOrder(txtName, cmdSubmit);
    setTabOrder(cmdSubmit, txtEmail);
    setTabOrder(txtEmail, txtFriendEmail);
    setTabOrder(txtFriendEmail, txtFriendName);
    setTabOrder(txtFriendName, txtMessage);
    setTabOrder(txtMessage, lblGoToHome);
    // A prompt vanishes on entry and the frame's title is the same for all five: each field is
    // named for what it asks.
    txtName->setAccessibleName(prompts::name);
    txtEmail->setAccessibleName(prompts::email);
    txtFriendName->setAccessibleName(prompts::friendName);
    txtFriendEmail->setAccessibleName(prompts::friendEmail);
    txtMessage->setAccessibleName(prompts::message);

    makeFixedWindow(this, Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_ShowWithoutActivating);
    cmdClose->setFocus();
}

void frmNagScreen2::Form_Load() {
    lblNagScreen2Caption->setText(title);
    lblNagScreen2Caption->adjustSize();
    picNagscreen2Icon->setPixmap(iconPictures().ListImages(1));
    // The one reseed after start-up: the appeal, and every draw after it, follows from the
    // moment this screen is first needed rather than from the draws made before.
    random_.seedFromTimeOfDay();
    Label2->setText(appealText(appealIndexFor(random_.next())));
    shrinkToFit(Label2, Label2->size());
    centreOnScreen(this);
}

void frmNagScreen2::showTopmost() {
    show();
    raise();
}

void frmNagScreen2::Check1_Click(bool ticked) {
    // Drawn as a button that never stays pressed: each press opens the page once.
    if (!ticked)
        return;
    Check1->setChecked(false);
    help_.OpenHomePage();
}

void frmNagScreen2::cmdSubmit_Click() {
    // Pressing the button, by mouse or by Alt+N, takes the focus first, so a field left blank
    // shows its prompt again before it is read.
    cmdSubmit->setFocus(Qt::ShortcutFocusReason);
    referral_.submit({txtName->text(), txtEmail->text(), messageText(), txtFriendName->text(),
                      txtFriendEmail->text()},
                     this);
}

QString frmNagScreen2::promptOf(QObject *field) const {
    if (field == txtName)
        return prompts::name;
    if (field == txtEmail)
        return prompts::email;
    if (field == txtFriendName)
        return prompts::friendName;
    if (field == txtFriendEmail)
        return prompts::friendEmail;
    return prompts::message;
}

QString frmNagScreen2::messageText() const {
    // The editor keeps paragraphs, not line-break characters; a line break in the message is
    // carriage return and line feed, as the field's text at creation has it.
    return txtMessage->toPlainText().replace(QLatin1Char('\n'), QLatin1String("\r\n"));
}

QString frmNagScreen2::textOf(QObject *field) const {
    if (field == txtMessage)
        return messageText();
    return static_cast<QLineEdit *>(field)->text();
}

void frmNagScreen2::setTextOf(QObject *field, const QString &text) {
    if (textOf(field) == text)
        return; // leave caret and selection alone when nothing changes
    if (field == txtMessage)
        txtMessage->setPlainText(QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")));
    else
        static_cast<QLineEdit *>(field)->setText(text);
}

void frmNagScreen2::enterPendingField(QObject *field) {
    if (field != pendingEntry_)
        return;
    pendingEntry_ = nullptr;
    setTextOf(field, textOnFocusGained(textOf(field), promptOf(field)));
}

bool frmNagScreen2::eventFilter(QObject *watched, QEvent *event) {
    switch (event->type()) {
    case QEvent::FocusIn:
    case QEvent::FocusOut: {
        // Switching to another program, a message box or a menu is not leaving the field, and
        // coming back is not entering it again. A first click into the screen while it is not
        // active does enter the field, although Qt reports it as an activation.
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        const bool activation =
            reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
        if (event->type() == QEvent::FocusIn && watched != enteredField_) {
            enteredField_ = watched;
            // The prompt goes once the focus has been announced: a screen reader told of the
            // emptied field first takes it for where it already is, and names nothing.
            pendingEntry_ = watched;
            QMetaObject::invokeMethod(
                this, [this, watched] { enterPendingField(watched); }, Qt::QueuedConnection);
        } else if (event->type() == QEvent::FocusOut && !activation) {
            enteredField_ = nullptr;
            enterPendingField(watched); // entered and left at once: both rules, in turn
            setTextOf(watched, textOnFocusLost(textOf(watched), promptOf(watched)));
        }
        break;
    }
    case QEvent::InputMethod:
        enterPendingField(watched); // what is typed goes into the emptied field
        break;
    case QEvent::KeyPress: {
        enterPendingField(watched);
        if (watched != txtEmail && watched != txtFriendEmail)
            break;
        const QString typed = static_cast<QKeyEvent *>(event)->text();
        if (typed.size() != 1 || !refusesTypedCharacter(typed.front()))
            break;
        messages_.refuse(this, spaceInEmailMessage);
        static_cast<QWidget *>(watched)->setFocus(Qt::OtherFocusReason);
        return true; // the space never reaches the field
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace kojiban
