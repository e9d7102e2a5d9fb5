/*
 * Chooses and builds the texts of the closing screen's two panels. A draw picks one of four
 * appeals, and each appeal has the publisher's site name spliced in. A fixed text describes the
 * publisher's other programs. appealIndexFor and appealText are meant to be chained, with the
 * index from the first feeding the second.
 */
#include "appeal.h"

#include "links/page_catalogue.h"

#include <cmath>

namespace kojiban {

// Scales the draw into four equal bands and rounds down. For example, r = 0.6 gives 2.4, so 2; r =
// 0.99 gives 3.96, so 3; r = 0 gives 0. An r of exactly 1 would give 4, and appealText answers
// that with an empty text.
int appealIndexFor(float r) {
    const float scaled = 4.0f * r;
    return static_cast<int>(std::floor(scaled));
}

// The site name is fetched once and spliced in wherever an appeal names it; all but case 0 use it
// more than once.
QString appealText(int k) {
    const QString site = publisherSiteName();
    switch (k) {
    case 0:
        return QStringLiteral("Velmora Softwares, such as this can be created and maintained only "
                              "with your support. The best way to support Orbelune is to visit ") +
               site +
               QStringLiteral(" regularly and take part in the discussions and other activities on "
                              "the board.");
    case 1:
        return QStringLiteral("Visit ") + site + QStringLiteral(" regularly. Support ") + site +
               QStringLiteral(" by taking part in the discussions and other activities. These "
                              "softwares cannot be supported and maintained, without you "
                              "regularly visiting ") +
               site;
    case 2:
        return site +
               QStringLiteral(
                   " is a FREE online discussion forum for all things velmora. To help ") +
               site +
               QStringLiteral(" develop and maintain this software visit Orbelune regularly.");
    case 3:
        // "activites" (sic): the appeal is shown letter for letter, slip included.
        return site + QStringLiteral(" needs your help. All you need to do is visit ") + site +
               QStringLiteral(
                   " regularly and take part in the various discussions and activites to "
                   "help us maintain and develop more Velmora Softwares.");
    default:
        return QString();
    }
}

QString otherSoftwaresText() {
    // The long run of blanks makes the label's word wrap start the second paragraph on a new
    // line.
    const QString paragraphBreak(61, QLatin1Char(' '));
    // The apostrophe of "world's" is U+2019, the typographic quotation mark, added as a character
    // between the two literals.
    return QStringLiteral("If you have enjoyed this software you will surely be interested in our "
                          "other Velmora Softwares. From a single software, we have now grown to "
                          "become the world") +
           QChar(0x2019) +
           QStringLiteral(
               "s largest resource of velmora softwares. Be it astrology, psychic, tarot, "
               "numerology or occult, we have programs in all fields thus giving our "
               "users a wide choice depending on their interests.") +
           paragraphBreak +
           QStringLiteral("All the programs in the Velmora Softwares suite are simple and easy to "
                          "use. They are not only fun to use but also very informative. Try them "
                          "out today and share your experience with your friends and family. ");
}

} // namespace kojiban
