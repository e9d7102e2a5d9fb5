#include "desktop_url_opener.h"

#include <QDesktopServices>

namespace kojiban {

void DesktopUrlOpener::open(const QUrl &url) {
    // A missing browser is the desktop's business, not ours to report.
    QDesktopServices::openUrl(url);
}

} // namespace kojiban
