/*
 * Names the publisher's site and its pages, and hands those pages to the browser. Each Page has a
 * fixed key, and pageUrl appends that key to the site's page script as the page parameter.
 * PageOpener passes the result to the UrlOpener it holds by reference, so that opener must outlive
 * it. The site root and the site name come from build-time macros.
 */
#include "page_catalogue.h"

#include "links/site.h"

namespace kojiban {

QString siteRootUrl() {
    return QStringLiteral(KOJIBAN_SITE_ROOT_URL);
}

QString publisherSiteName() {
    return QStringLiteral(KOJIBAN_PUBLISHER_SITE_NAME);
}

QString pageKey(Page page) {
    switch (page) {
    case Page::HelpWebPage:
        return QStringLiteral("help-web-page");
    case Page::HomePage:
        return QStringLiteral("home-page");
    case Page::DownloadWebPage:
        return QStringLiteral("download-web-page");
    case Page::CoBrand:
        return QStringLiteral("co-brand");
    case Page::FullyBranded:
        return QStringLiteral("fully-branded");
    case Page::Softwares:
        return QStringLiteral("velmorasoftwares");
    }
    // Every enumerator returns above, so only a value outside Page could get here.
    Q_UNREACHABLE();
}

QUrl pageUrl(Page page) {
    // Keys are plain lower-case words and hyphens, so nothing needs escaping.
    return QUrl(siteRootUrl() + QStringLiteral("/kojiban/ssd.php?page=") + pageKey(page));
}

PageOpener::PageOpener(UrlOpener &urls)
    : urls_(urls) {}

void PageOpener::open(Page page) {
    openUrl(pageUrl(page));
}

void PageOpener::openUrl(const QUrl &url) {
    urls_.open(url);
}

} // namespace kojiban
