/*
 * Builds the result window and fills it with a reading. The constructor lays out three black
 * panels: a forum banner at the top, the stone picture with its headings, names and description in
 * the middle, and banners with Back and Exit at the bottom. It also adds a menu bar whose Back and
 * Exit items call the same slots as the buttons, and a Copy shortcut. showReading puts in a
 * picture and three texts, recentres the name labels on a fixed vertical axis and gives the same
 * texts to screen readers. keyPressEvent sends Esc and a bare Enter to Exit, while readingText and
 * spokenReading turn the shown reading into plain text for the clipboard and for speech.
 */
#include "frm_display.h"

#include "ui/colours.h"
#include "ui/white_button.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QPushButton>
#include <QShortcut>

namespace kojiban {

namespace layout {

constexpr QSize client = pixelSize(8625, 6615);
constexpr Twips Frame2{0, 0, 8655, 615};
constexpr Twips Label61{120, 120, 8400, 585};
constexpr Twips Frame1{0, 600, 8655, 5055};
constexpr Twips picResult{2662, 600, 3300, 1230};
constexpr Twips Label2{3652, 2160, 0, 0};
constexpr Twips lblEnglishName{3562, 2400, 0, 0};
constexpr Twips Label3{3547, 2880, 0, 0};
constexpr Twips lblJapaneseNme{3517, 3120, 0, 0};
constexpr Twips Label4{3480, 3600, 0, 0};
constexpr Twips lblDescription{285, 3960, 8055, 915};
constexpr Twips Frame5{0, 5640, 8655, 975};
constexpr Twips banners{120, 240, 5985, 615};
constexpr Twips cmdOK{6480, 280, 1020, 465};
constexpr Twips cmdExit{7560, 280, 1020, 465};
// Headings, names, picture and description are centred on this line of Frame1.
constexpr double axis = 4312.0 / 15.0;

} // namespace layout

namespace {

// Used for the bottom panel's buttons; where neither button has the focus, keyPressEvent sends
// Enter to Exit instead.
QPushButton *addButton(QWidget *parent, const char *name, const QString &caption,
                       const Twips &where) {
    QPushButton *button = addWhiteButton(parent, name, caption, where);
    button->setAutoDefault(true); // Enter presses the button that has the focus
    return button;
}

} // namespace

frmDisplay::frmDisplay(modHelp &helpPages, const SharedPictures &pictures) {
    identifyWindow(this, "frmDisplay", pictures.programIcon());
    QWidget *client = addBlackClientArea(this, layout::client);

    Frame2 = addPanel(client, "Frame2", layout::Frame2, Qt::black);
    Label61 = addForumBanner(Frame2, layout::Label61, helpPages, pictures);

    Frame1 = addPanel(client, "Frame1", layout::Frame1, Qt::black);
    picResult = new PictureBox(Frame1);
    place(picResult, "picResult", layout::picResult);
    // With StrongFocus the picture can be reached by Tab, so a screen reader can speak the name
    // showReading gives it.
    picResult->setFocusPolicy(Qt::StrongFocus);
    // Shown until the first showReading replaces it.
    picResult->setPicture(stonePictures().ListImages(4));

    const QFont heading = verdana(8.25, true, true);
    const QFont value = verdana(8.25, true);
    Label2 = addLabel(Frame1, "Label2", QStringLiteral("English Name"), layout::Label2, heading,
                      Qt::white);
    // Each value label shows its own name as text until showReading sets the reading.
    lblEnglishName = addLabel(Frame1, "lblEnglishName", QStringLiteral("lblEnglishName"),
                              layout::lblEnglishName, value, colours::linkPink);
    Label3 = addLabel(Frame1, "Label3", QStringLiteral("Japanese Name"), layout::Label3, heading,
                      Qt::white);
    lblJapaneseNme = addLabel(Frame1, "lblJapaneseNme", QStringLiteral("lblJapaneseNme"),
                              layout::lblJapaneseNme, value, colours::linkPink);
    Label4 = addLabel(Frame1, "Label4", QStringLiteral("More About Kanji"), layout::Label4, heading,
                      Qt::white);
    lblDescription = addLabel(Frame1, "lblDescription", QStringLiteral("lblDescription"),
                              layout::lblDescription, value, colours::linkPink);
    lblDescription->setWordWrap(true);
    lblDescription->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // Headings are centred once, since their text is fixed; the two name labels are centred again
    // in showReading, because their width changes with each reading.
    for (QLabel *label : {Label2, lblEnglishName, Label3, lblJapaneseNme, Label4})
        centreOnAxis(label);

    Frame5 = addPanel(client, "Frame5", layout::Frame5, Qt::black);
    banners = addBanners(Frame5, layout::banners, Qt::AlignLeft, helpPages, pictures);
    cmdOK = addButton(Frame5, "cmdOK", QStringLiteral("&Back"), layout::cmdOK);
    cmdExit = addButton(Frame5, "cmdExit", QStringLiteral("&Exit"), layout::cmdExit);
    connect(cmdOK, &QPushButton::clicked, this, &frmDisplay::cmdOK_Click);
    connect(cmdExit, &QPushButton::clicked, this, &frmDisplay::cmdExit_Click);
    // Tab runs Back, Exit, the picture, the forum banner, then the two banner links.
    setTabOrder(cmdOK, cmdExit);
    setTabOrder(cmdExit, picResult);
    setTabOrder(picResult, Label61);
    setTabOrder(Label61, banners.lblFullBrand);
    setTabOrder(banners.lblFullBrand, banners.lblCobrand);

    // The order of the file entries matters: Back and Exit are read back by index as file[0] and
    // file[1] just below.
    const MenuBar menus = addMenuBar(
        this, helpPages,
        {.file = {{"mnuFileBack", QStringLiteral("&Back")}, {"mnuExit", QStringLiteral("E&xit")}},
         .updateCaption = QStringLiteral("&Check for Software Update"),
         .firstSeparator = "mnuFileSep1",
         .secondSeparator = "mnuFileSep2"});
    mnuFile = menus.mnuFile;
    mnuFileBack = menus.file[0];
    mnuExit = menus.file[1];
    help = menus.help;
    mkmoney = menus.mkmoney;
    // The menu's Back and Exit call the same slots as the buttons, so both ways behave alike.
    connect(mnuFileBack, &QAction::triggered, this, &frmDisplay::cmdOK_Click);
    connect(mnuExit, &QAction::triggered, this, &frmDisplay::cmdExit_Click);
    connect(help.mnuAbout, &QAction::triggered, this, &frmDisplay::mnuAbout_Click);

    // The Copy shortcut acts anywhere in the window and puts the texts of the shown reading on the
    // clipboard.
    auto *copy = new QShortcut(QKeySequence::Copy, this);
    connect(copy, &QShortcut::activated, this,
            [this] { QApplication::clipboard()->setText(readingText()); });

    makeFixedWindow(this);
    cmdOK->setFocus();
}

void frmDisplay::showReading(const QPixmap &picture, const QString &englishName,
                             const QString &japaneseName, const QString &description) {
    picResult->setPicture(picture);
    lblEnglishName->setText(englishName);
    lblJapaneseNme->setText(japaneseName);
    lblDescription->setText(description);
    // Recentred after setText, because centreOnAxis sizes each label to its current text.
    centreOnAxis(lblEnglishName);
    centreOnAxis(lblJapaneseNme);
    // For example, the names A and B give the accessible name "A (B)".
    picResult->setAccessibleName(englishName + QStringLiteral(" (") + japaneseName +
                                 QLatin1Char(')'));
    lblDescription->setAccessibleName(description);
    // The window opens with the focus on Back: a screen reader says the reading right after the
    // window's title and the button, without the user looking for it.
    cmdOK->setAccessibleDescription(spokenReading(englishName, japaneseName, description));
}

// Only the description is trimmed: names A and B with the description " text " give "A, B. text".
QString spokenReading(const QString &englishName, const QString &japaneseName,
                      const QString &description) {
    return englishName + QStringLiteral(", ") + japaneseName + QStringLiteral(". ") +
           description.trimmed();
}

// The three texts are joined on separate lines, with no newline after the last.
QString frmDisplay::readingText() const {
    return lblEnglishName->text() + QLatin1Char('\n') + lblJapaneseNme->text() + QLatin1Char('\n') +
           lblDescription->text();
}

void frmDisplay::keyPressEvent(QKeyEvent *event) {
    // Exit is both the default and the cancel button: Esc, and Enter where no button has the focus.
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Only a bare key or the keypad's Enter counts; with Shift or Ctrl the key goes on to
        // QMainWindow. A focused autoDefault button takes Enter itself, so it never reaches this
        // handler.
        if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
            cmdExit->click();
            return;
        }
        break;
    default:
        break;
    }
    // All other keys, and modified ones, get the base behaviour.
    QMainWindow::keyPressEvent(event);
}

// adjustSize fits the label to its text, then its left edge becomes the axis minus half its width,
// keeping its height on the panel. For example, a label 100 pixels wide gives qRound(287.47 - 50),
// so its left edge is at 237.
void frmDisplay::centreOnAxis(QLabel *label) {
    label->adjustSize();
    label->move(qRound(layout::axis - label->width() / 2.0), label->y());
}

} // namespace kojiban
