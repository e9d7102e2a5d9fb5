/*
 * Builds the result window: a forum banner on top, a reading panel with the stone picture and its
 * names and description, and a bottom panel with banners, Back and Exit. The File menu's Back and
 * Exit emit the same signals as the buttons. showReading fills the labels and centres the names
 * again, since their widths follow their text. It also sets the accessible names and gives Back a
 * spoken summary. The copy shortcut puts readingText on the clipboard, and Esc or a bare Enter
 * clicks Exit.
 */
#include "result_window.h"

#include "banners.h"
#include "menu_bar.h"
#include "ui/colours.h"
#include "ui/fonts.h"
#include "ui/labels.h"
#include "ui/link_label.h"
#include "ui/panel.h"
#include "ui/placement.h"
#include "ui/twips.h"
#include "ui/white_button.h"
#include "ui/window_setup.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QPushButton>
#include <QShortcut>

namespace kojiban {

namespace layout {

constexpr QSize client = pixelSize(8625, 6615);
constexpr Twips forumPanel{0, 0, 8655, 615};
constexpr Twips forumBanner{120, 120, 8400, 585};
constexpr Twips readingPanel{0, 600, 8655, 5055};
constexpr Twips stonePicture{2662, 600, 3300, 1230};
constexpr Twips englishNameHeading{3652, 2160, 0, 0};
constexpr Twips englishNameLabel{3562, 2400, 0, 0};
constexpr Twips japaneseNameHeading{3547, 2880, 0, 0};
constexpr Twips japaneseNameLabel{3517, 3120, 0, 0};
constexpr Twips descriptionHeading{3480, 3600, 0, 0};
constexpr Twips descriptionLabel{285, 3960, 8055, 915};
constexpr Twips bannerPanel{0, 5640, 8655, 975};
constexpr Twips banners{120, 240, 5985, 615};
constexpr Twips backButton{6480, 280, 1020, 465};
constexpr Twips exitButton{7560, 280, 1020, 465};
// Headings, names, picture and description are centred on this line of readingPanel.
constexpr double axis = 4312.0 / 15.0;

} // namespace layout

namespace {

QPushButton *addButton(QWidget *parent, const char *name, const QString &caption,
                       const Twips &where) {
    QPushButton *button = addWhiteButton(parent, name, caption, where);
    button->setAutoDefault(true); // Enter presses the button that has the focus
    return button;
}

} // namespace

ResultWindow::ResultWindow(PageOpener &pages, const SharedPictures &pictures) {
    identifyWindow(this, "resultWindow", pictures.programIcon());
    QWidget *client = addBlackClientArea(this, layout::client);

    QFrame *forumPanel = addPanel(client, "forumPanel", layout::forumPanel, Qt::black);
    LinkLabel *forumBanner = addForumBanner(forumPanel, layout::forumBanner, pages, pictures);

    QFrame *readingPanel = addPanel(client, "readingPanel", layout::readingPanel, Qt::black);
    stonePicture_ = new PictureBox(readingPanel);
    place(stonePicture_, "stonePicture", layout::stonePicture);
    // StrongFocus lets Tab and a click reach the picture, so a screen reader can say the name that
    // showReading gives it.
    stonePicture_->setFocusPolicy(Qt::StrongFocus);
    // A starting picture, shown until the first showReading replaces it.
    stonePicture_->setPicture(pictures.stonePicture(4));

    const QFont heading = verdana(8.25, true, true);
    const QFont value = verdana(8.25, true);
    QLabel *englishNameHeading =
        addLabel(readingPanel, "englishNameHeading", QStringLiteral("English Name"),
                 layout::englishNameHeading, heading, Qt::white);
    // The value labels start empty and are filled only by showReading.
    englishNameLabel_ = addLabel(readingPanel, "englishNameLabel", QString(),
                                 layout::englishNameLabel, value, colours::linkPink);
    QLabel *japaneseNameHeading =
        addLabel(readingPanel, "japaneseNameHeading", QStringLiteral("Japanese Name"),
                 layout::japaneseNameHeading, heading, Qt::white);
    japaneseNameLabel_ = addLabel(readingPanel, "japaneseNameLabel", QString(),
                                  layout::japaneseNameLabel, value, colours::linkPink);
    QLabel *descriptionHeading =
        addLabel(readingPanel, "descriptionHeading", QStringLiteral("More About Kanji"),
                 layout::descriptionHeading, heading, Qt::white);
    descriptionLabel_ = addLabel(readingPanel, "descriptionLabel", QString(),
                                 layout::descriptionLabel, value, colours::linkPink);
    // The description wraps within its fixed layout width and is centred inside it, so it is not
    // moved onto the axis like the others.
    descriptionLabel_->setWordWrap(true);
    descriptionLabel_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // Headings are centred once here, their text never changing; the two name labels are centred
    // again in showReading.
    for (QLabel *label : {englishNameHeading, englishNameLabel_, japaneseNameHeading,
                          japaneseNameLabel_, descriptionHeading})
        centreOnAxis(label);

    QFrame *bannerPanel = addPanel(client, "bannerPanel", layout::bannerPanel, Qt::black);
    const BannerPair banners =
        addBanners(bannerPanel, layout::banners, Qt::AlignLeft, pages, pictures);
    backButton_ = addButton(bannerPanel, "backButton", QStringLiteral("&Back"), layout::backButton);
    exitButton_ = addButton(bannerPanel, "exitButton", QStringLiteral("&Exit"), layout::exitButton);
    connect(backButton_, &QPushButton::clicked, this, &ResultWindow::backRequested);
    connect(exitButton_, &QPushButton::clicked, this, &ResultWindow::exitRequested);
    // Tab runs Back, Exit, picture, forum link, then the two banners.
    setTabOrder(backButton_, exitButton_);
    setTabOrder(exitButton_, stonePicture_);
    setTabOrder(stonePicture_, forumBanner);
    setTabOrder(forumBanner, banners.fullBrandBanner);
    setTabOrder(banners.fullBrandBanner, banners.coBrandBanner);

    const MenuBar menus = addMenuBar(
        this, pages,
        {.file = {{"backAction", QStringLiteral("&Back")}, {"exitAction", QStringLiteral("E&xit")}},
         .updateCaption = QStringLiteral("&Check for Software Update"),
         .firstSeparator = "updateSeparator",
         .secondSeparator = "aboutSeparator"});
    // Index 0 is Back and index 1 is Exit, following the order of the file list above.
    connect(menus.file[0], &QAction::triggered, this, &ResultWindow::backRequested);
    connect(menus.file[1], &QAction::triggered, this, &ResultWindow::exitRequested);
    connect(menus.help.aboutAction, &QAction::triggered, this, &ResultWindow::aboutRequested);

    // QKeySequence::Copy is the platform's copy keys; the shortcut works while this window is
    // active.
    auto *copy = new QShortcut(QKeySequence::Copy, this);
    connect(copy, &QShortcut::activated, this,
            [this] { QApplication::clipboard()->setText(readingText()); });

    makeFixedWindow(this);
    backButton_->setFocus();
}

QWidget *ResultWindow::initialFocus() const {
    return backButton_;
}

void ResultWindow::showReading(const QPixmap &picture, const KanjiStone &stone) {
    const QString &englishName = stone.englishName;
    const QString &japaneseName = stone.japaneseName;
    const QString &description = stone.description;
    stonePicture_->setPicture(picture);
    englishNameLabel_->setText(englishName);
    japaneseNameLabel_->setText(japaneseName);
    descriptionLabel_->setText(description);
    // Centred only after the text is set, because centreOnAxis measures the label's current text.
    centreOnAxis(englishNameLabel_);
    centreOnAxis(japaneseNameLabel_);
    // With "Water" and "Mizu" the picture is named "Water (Mizu)".
    stonePicture_->setAccessibleName(englishName + QStringLiteral(" (") + japaneseName +
                                     QLatin1Char(')'));
    descriptionLabel_->setAccessibleName(description);
    // The window opens with the focus on Back: a screen reader says the reading right after the
    // window's title and the button, without the user looking for it.
    backButton_->setAccessibleDescription(spokenReading(englishName, japaneseName, description));
}

QString spokenReading(const QString &englishName, const QString &japaneseName,
                      const QString &description) {
    // Only the description is trimmed: "Water", "Mizu" and " Calm. " give "Water, Mizu. Calm.".
    return englishName + QStringLiteral(", ") + japaneseName + QStringLiteral(". ") +
           description.trimmed();
}

QString ResultWindow::readingText() const {
    // Read back from the labels, so it holds the last reading shown; before any reading it is just
    // two line breaks.
    return englishNameLabel_->text() + QLatin1Char('\n') + japaneseNameLabel_->text() +
           QLatin1Char('\n') + descriptionLabel_->text();
}

void ResultWindow::keyPressEvent(QKeyEvent *event) {
    // Exit is both the default and the cancel button: Esc, and Enter where no button has the focus.
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Only the bare key, or Enter on the keypad, counts; with Ctrl or Shift held the key goes
        // on to QMainWindow.
        if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
            // click emits clicked, so the key takes the same path to exitRequested as a mouse
            // press.
            exitButton_->click();
            return;
        }
        break;
    default:
        break;
    }
    QMainWindow::keyPressEvent(event);
}

void ResultWindow::centreOnAxis(QLabel *label) {
    label->adjustSize();
    // The axis is 4312 / 15, about 287.47 pixels: a label 100 pixels wide moves to round(237.47),
    // x 237. Its y stays as placed.
    label->move(qRound(layout::axis - label->width() / 2.0), label->y());
}

} // namespace kojiban
