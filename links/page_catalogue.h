#pragma once

#include "os/url_opener.h"

#include <QString>
#include <QUrl>

namespace kojiban {

// Scheme and host of the publisher's site, no trailing slash.
QString siteRootUrl();
// The site as named inside the program's texts.
QString publisherSiteName();

enum class Page { HelpWebPage, HomePage, DownloadWebPage, CoBrand, FullyBranded, Softwares };

QString pageKey(Page page);
QUrl pageUrl(Page page);

// Hands pages to the browser. Fire and forget: nothing is checked or reported.
class PageOpener {
public:
    explicit PageOpener(UrlOpener &urls);

    void open(Page page);
    // The one hand-over to the browser, shared with the referral.
    void openUrl(const QUrl &url);

private:
    UrlOpener &urls_;
};

} // namespace kojiban
