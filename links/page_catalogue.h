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

// The page openers. Fire and forget: nothing is checked or reported.
class modHelp {
public:
    explicit modHelp(UrlOpener &urls);

    void OpenHelpWebPage();
    void OpenHomePage();
    void OpenDownloadWebPage();
    void OpenCoBrandPage();
    void OpenFullyBrandedPage();
    void OpenSoftwaresPage();

    void open(Page page);
    // The one hand-over to the browser, shared with the referral.
    void openUrl(const QUrl &url);

private:
    UrlOpener &urls_;
};

} // namespace kojiban
