/*
 * Turns a random draw into a banner decision and supplies the banner texts. coBrandNumberFor
 * scales the draw to 1..7 with its own half-to-even rounding. bannerActionFor then sends 1, 3 and
 * 5 to the co-brand banner and 2, 4 and 6 to the full-brand banner, and leaves 7 or any other
 * value unchanged. The captions are fixed text; only the forum caption adds the site name from the
 * page catalogue.
 */
#include "banner_choice.h"

#include "links/page_catalogue.h"

#include <cmath>

namespace kojiban {

namespace {

// Round half to even, whatever rounding mode the floating-point environment is in.
float roundHalfToEven(float x) {
    const float below = std::floor(x);
    const float fraction = x - below;
    if (fraction > 0.5f)
        return below + 1.0f;
    if (fraction < 0.5f)
        return below;
    // An exact half goes to whichever neighbour is even: 2.5 gives 2, 5.5 gives 6. fmod of a
    // negative odd floor is -1, so it goes up as well.
    return std::fmod(below, 2.0f) == 0.0f ? below : below + 1.0f;
}

} // namespace

// Worked: r = 0 gives 1.0 and value 1, so co-brand. r = 0.25 gives 2.5, rounded to 2, so full
// brand. r = 0.75 gives 5.5, rounded to 6, so full brand. r near 1 gives 7, so unchanged.
qint16 coBrandNumberFor(float r) {
    // Kept in float on purpose: the boundaries between values follow single-precision rounding.
    const float scaled = r * 6.0f;
    const float shifted = scaled + 1.0f;
    return static_cast<qint16>(roundHalfToEven(shifted));
}

BannerAction bannerActionFor(qint16 value) {
    switch (value) {
    case 1:
    case 3:
    case 5:
        return BannerAction::CoBrandToFront;
    case 2:
    case 4:
    case 6:
        return BannerAction::FullBrandToFront;
    default:
        return BannerAction::Unchanged;
    }
}

QString coBrandCaption() {
    return QStringLiteral("Co-brand this software for your site.  Increase loyalty and traffic to "
                          "your site. Put your site's name &  link here. See \"Help\" for "
                          "details.    Click Here for more info on co-branding.");
}

QString fullBrandCaption() {
    return QStringLiteral("Home Business Opportunity. Start your own Internet business and make "
                          "money online. Get this software fully branded for your website. Click "
                          "here for more details.");
}

QString forumBannerCaption() {
    return QStringLiteral("The Most Popular Online Velmora Discussion Board. Best Resource For "
                          "Everything Velmora. Visit ") +
           publisherSiteName() + QStringLiteral(" Now");
}

} // namespace kojiban
