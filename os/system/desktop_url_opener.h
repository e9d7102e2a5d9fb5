/*
 * Declares the UrlOpener that hands each URL to the desktop through QDesktopServices.
 */
#pragma once

#include "os/url_opener.h"

namespace kojiban {

class DesktopUrlOpener final : public UrlOpener {
public:
    void open(const QUrl &url) override;
};

} // namespace kojiban
