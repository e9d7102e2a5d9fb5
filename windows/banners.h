#pragma once

// The banners that the main and the result window share: the forum line at the top and the two
// stacked promotional banners at the bottom.

#include "assets/image_list.h"
#include "links/banner_choice.h"
#include "ui/link_label.h"
#include "ui/twips.h"

namespace kojiban {

class PageOpener;

LinkLabel *addForumBanner(QWidget *forumPanel, const Twips &where, PageOpener &pages,
                          const SharedPictures &pictures);

struct BannerPair {
    LinkLabel *fullBrandBanner;
    LinkLabel *coBrandBanner;

    // Exactly one of the two can be seen and clicked.
    void bringToFront(LinkLabel *banner);
    void apply(BannerAction action);
};

// Both banners at `where`, the full-branding one in front.
BannerPair addBanners(QWidget *bannerPanel, const Twips &where, Qt::Alignment alignment,
                      PageOpener &pages, const SharedPictures &pictures);

} // namespace kojiban
