#include "banners.h"

#include "links/page_catalogue.h"
#include "ui/colours.h"
#include "ui/fonts.h"
#include "ui/palette.h"
#include "ui/placement.h"

#include <algorithm>

namespace kojiban {

LinkLabel *addForumBanner(QWidget *forumPanel, const Twips &where, PageOpener &pages,
                          const SharedPictures &pictures) {
    auto *label =
        addLink(forumPanel, "forumBanner", forumBannerCaption(), where, verdana(8.25, true, true),
                colours::linkPink, pictures.hand(HandCursor::Plain));
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setWordWrap(true);
    // The line is a little wider than its strip on the main window; wrapped within the strip, no
    // word is cut off at the edge.
    label->resize(std::min(label->width(), forumPanel->width() - label->x()), label->height());
    QObject::connect(label, &LinkLabel::clicked, [&pages] { pages.open(Page::HomePage); });
    return label;
}

void BannerPair::bringToFront(LinkLabel *banner) {
    LinkLabel *other = banner == fullBrandBanner ? coBrandBanner : fullBrandBanner;
    banner->show();
    banner->raise();
    other->hide();
}

void BannerPair::apply(BannerAction action) {
    if (action == BannerAction::CoBrandToFront)
        bringToFront(coBrandBanner);
    else if (action == BannerAction::FullBrandToFront)
        bringToFront(fullBrandBanner);
}

BannerPair addBanners(QWidget *bannerPanel, const Twips &where, Qt::Alignment alignment,
                      PageOpener &pages, const SharedPictures &pictures) {
    // Opaque, so that the banner in front hides the one behind. Their ground is the menu text
    // colour of the light palette, dark like the frame around them, whatever the desktop's menus
    // look like.
    const QColor ground = designPalette().color(QPalette::Text);
    auto make = [&](const char *name, const QString &caption, HandCursor cursor) {
        auto *label = addLink(bannerPanel, name, caption, where, verdana(8.25, true, true),
                              colours::linkPink, pictures.hand(cursor));
        label->setAlignment(alignment | Qt::AlignTop);
        label->setWordWrap(true);
        setBackground(label, ground);
        return label;
    };
    BannerPair pair{make("fullBrandBanner", fullBrandCaption(), HandCursor::Shaded),
                    make("coBrandBanner", coBrandCaption(), HandCursor::Plain)};
    QObject::connect(pair.fullBrandBanner, &LinkLabel::clicked,
                     [&pages] { pages.open(Page::FullyBranded); });
    QObject::connect(pair.coBrandBanner, &LinkLabel::clicked,
                     [&pages] { pages.open(Page::CoBrand); });
    pair.bringToFront(pair.fullBrandBanner);
    return pair;
}

} // namespace kojiban
