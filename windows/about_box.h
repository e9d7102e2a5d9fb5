#pragma once

#include "assets/image_list.h"

#include <QDialog>

namespace kojiban {

class PageOpener;

// The About box: fixed content, two links, OK.
class AboutBox : public QDialog {
    Q_OBJECT
public:
    AboutBox(PageOpener &pages, const SharedPictures &pictures);
};

} // namespace kojiban
