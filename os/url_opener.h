#pragma once

#include <QUrl>

namespace kojiban {

// Hands a URL to the user's default handler. Fire and forget: no result, nothing shown.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    virtual void open(const QUrl &url) = 0;
};

} // namespace kojiban
