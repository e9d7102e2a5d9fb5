/*
 * Builds the About dialog's fixed content on a black client area: an OK button that accepts the
 * dialog, the program icon, three white text labels, two pink links and a one-pixel pink line.
 * Every child is placed from a Twips rectangle in the layout namespace. The links call modHelp,
 * which is captured by reference and so must outlive the dialog. Nothing changes after
 * construction; the caller only shows the dialog and waits for it to close.
 */
#include "frm_about.h"

#include "links/page_catalogue.h"
#include "ui/colours.h"
#include "ui/identity.h"
#include "ui/white_button.h"

namespace kojiban {

namespace layout {

constexpr QSize client = pixelSize(6015, 4095);
constexpr Twips cmdOK{4680, 3615, 1260, 345};
constexpr Twips picIcon{150, 150, 510, 510};
constexpr Twips Label1{120, 960, 5835, 855};
constexpr Twips Label2{780, 285, 0, 0};
constexpr Twips lblCoBrand{3360, 3240, 0, 0};
constexpr Twips Label3{120, 2520, 5685, 675};
constexpr Twips lblHomePage{1320, 2160, 0, 0};
constexpr Twips Line2{0, 3480, 6150, 15};

} // namespace layout

frmAbout::frmAbout(modHelp &help, const SharedPictures &pictures) {
    identifyWindow(this, "frmAbout", pictures.programIcon());
    // Modal, so exec blocks the caller until OK or the close box ends the dialog.
    setModal(true);
    makeClientArea(this, layout::client, Qt::black);
    const QColor &pink = colours::linkPink;
    const QCursor &hand = pictures.hand(HandCursor::Shaded);

    cmdOK = addWhiteButton(this, "cmdOK", QStringLiteral("&OK"), layout::cmdOK);
    // As the default button, OK is pressed by Enter wherever the focus is in the dialog.
    cmdOK->setDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);

    picIcon = new PictureBox(this);
    place(picIcon, "picIcon", layout::picIcon);
    picIcon->setAutoFillBackground(true);
    picIcon->setBackgroundRole(QPalette::Base);
    picIcon->setAccessibleName(QStringLiteral("Kojiban icon"));
    picIcon->setPicture(iconPictures().ListImages(1));

    Label1 =
        addLabel(this, "Label1",
                 QStringLiteral("Kojiban is an oracle based on the Japanese Kanji Alphabet. The "
                                "Kanji stones have been long used for fortune telling in Japan "
                                "and considered to be very auspicious."),
                 layout::Label1, verdana(8.25), Qt::white);
    // Wrapped within its fixed width and aligned to the top left, so long text runs down instead
    // of widening the label.
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label2 = addLabel(this, "Label2", QStringLiteral(KOJIBAN_TITLE), layout::Label2,
                      verdana(9.75, true), Qt::white);
    lblCoBrand = addLink(this, "lblCoBrand", QStringLiteral("Click here for more details"),
                         layout::lblCoBrand, verdana(8.25, true, true), pink, hand);
    Label3 = addLabel(this, "Label3",
                      QStringLiteral("Home Business Opportunity. Start your own Internet business "
                                     "and make money online. Get this software fully branded for "
                                     "your website."),
                      layout::Label3, verdana(8.25, true), Qt::white);
    Label3->setWordWrap(true);
    Label3->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblHomePage =
        addLink(this, "lblHomePage", QStringLiteral("Click here to visit ") + publisherSiteName(),
                layout::lblHomePage, verdana(8.25, true, true), pink, hand);
    // The lambdas capture the help object by reference and have no context object, so each click
    // calls it for as long as the link exists.
    connect(lblHomePage, &LinkLabel::clicked, [&help] { help.OpenHomePage(); });
    connect(lblCoBrand, &LinkLabel::clicked, [&help] { help.OpenFullyBrandedPage(); });

    Line2 = new QFrame(this);
    place(Line2, "Line2", layout::Line2);
    // Held at one pixel whatever height its layout rectangle gives, and painted pink through its
    // background.
    Line2->setFixedHeight(1);
    setBackground(Line2, pink);

    // Only the button and the links take the focus; the icon is decoration.
    setTabOrder(cmdOK, lblCoBrand);
    // The Tab order runs from OK to the co-brand link, then to the home-page link.
    setTabOrder(lblCoBrand, lblHomePage);

    makeFixedWindow(this);
    // The dialog opens with the focus on OK.
    cmdOK->setFocus();
}

} // namespace kojiban
