/*
 * Builds the modal About dialog on a black client area: an OK button that accepts it, the program
 * icon, the title and two wrapped text blocks, two pink links that open pages through the
 * PageOpener, and a one-pixel pink rule. It then fixes the window's border and size and gives OK
 * the focus.
 */
#include "about_box.h"

#include "links/page_catalogue.h"
#include "ui/colours.h"
#include "ui/fonts.h"
#include "ui/identity.h"
#include "ui/labels.h"
#include "ui/link_label.h"
#include "ui/palette.h"
#include "ui/picture_box.h"
#include "ui/placement.h"
#include "ui/twips.h"
#include "ui/white_button.h"
#include "ui/window_setup.h"

namespace kojiban {

namespace layout {

// The client size is converted to pixels here, while each control's rectangle stays in twips until
// place() applies it.
constexpr QSize client = pixelSize(6015, 4095);
constexpr Twips okButton{4680, 3615, 1260, 345};
constexpr Twips iconPicture{150, 150, 510, 510};
constexpr Twips aboutText{120, 960, 5835, 855};
// A width of 0 lets addLabel size the title to its text.
constexpr Twips titleLabel{780, 285, 0, 0};
constexpr Twips detailsLink{3360, 3240, 0, 0};
constexpr Twips businessLabel{120, 2520, 5685, 675};
constexpr Twips homePageLink{1320, 2160, 0, 0};
constexpr Twips separatorLine{0, 3480, 6150, 15};

} // namespace layout

// The link lambdas capture `pages` by reference, so the PageOpener must outlive this dialog.
AboutBox::AboutBox(PageOpener &pages, const SharedPictures &pictures) {
    identifyWindow(this, "aboutBox", pictures.programIcon());
    setModal(true);
    // This comes before any control is made, so that every control sits on the design palette and
    // black ground.
    makeClientArea(this, layout::client, Qt::black);
    const QColor &pink = colours::linkPink;
    const QCursor &hand = pictures.hand(HandCursor::Shaded);

    QPushButton *okButton =
        addWhiteButton(this, "okButton", QStringLiteral("&OK"), layout::okButton);
    // Enter anywhere in the dialog presses OK, while WhiteButton keeps its face white despite
    // being the default.
    okButton->setDefault(true);
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);

    auto *iconPicture = new PictureBox(this);
    place(iconPicture, "iconPicture", layout::iconPicture);
    iconPicture->setAutoFillBackground(true);
    // The icon's box is filled with the palette's Base colour rather than the black ground.
    iconPicture->setBackgroundRole(QPalette::Base);
    iconPicture->setAccessibleName(QStringLiteral("Kojiban icon"));
    iconPicture->setPicture(iconPictures().picture(1));

    QLabel *aboutText =
        addLabel(this, "aboutText",
                 QStringLiteral("Kojiban is an oracle based on the Japanese Kanji Alphabet. The "
                                "Kanji stones have been long used for fortune telling in Japan "
                                "and considered to be very auspicious."),
                 layout::aboutText, verdana(8.25), Qt::white);
    // The text wraps within its fixed rectangle and starts at its top-left corner.
    aboutText->setWordWrap(true);
    aboutText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    addLabel(this, "titleLabel", QStringLiteral(KOJIBAN_TITLE), layout::titleLabel,
             verdana(9.75, true), Qt::white);
    LinkLabel *detailsLink =
        addLink(this, "detailsLink", QStringLiteral("Click here for more details"),
                layout::detailsLink, verdana(8.25, true, true), pink, hand);
    QLabel *businessLabel =
        addLabel(this, "businessLabel",
                 QStringLiteral("Home Business Opportunity. Start your own Internet business "
                                "and make money online. Get this software fully branded for "
                                "your website."),
                 layout::businessLabel, verdana(8.25, true), Qt::white);
    businessLabel->setWordWrap(true);
    businessLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    LinkLabel *homePageLink =
        addLink(this, "homePageLink", QStringLiteral("Click here to visit ") + publisherSiteName(),
                layout::homePageLink, verdana(8.25, true, true), pink, hand);
    // The home page link opens Page::HomePage, and the details link opens Page::FullyBranded.
    connect(homePageLink, &LinkLabel::clicked, [&pages] { pages.open(Page::HomePage); });
    connect(detailsLink, &LinkLabel::clicked, [&pages] { pages.open(Page::FullyBranded); });

    auto *separatorLine = new QFrame(this);
    place(separatorLine, "separatorLine", layout::separatorLine);
    // The rectangle is 15 twips tall, but the line is held to one pixel.
    separatorLine->setFixedHeight(1);
    setBackground(separatorLine, pink);

    // Only the button and the links take the focus; the icon is decoration.
    setTabOrder(okButton, detailsLink);
    // Tab goes from OK to the details link, then to the home page link.
    setTabOrder(detailsLink, homePageLink);

    // This runs after every control is placed, so the fixed size takes in the whole client area.
    makeFixedWindow(this);
    okButton->setFocus();
}

} // namespace kojiban
