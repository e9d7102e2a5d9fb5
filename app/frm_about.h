#pragma once

#include "assets/image_list.h"
#include "ui/ui_kit.h"

#include <QDialog>

class QPushButton;

namespace kojiban {

class modHelp;

// The About box: fixed content, two links, OK.
class frmAbout : public QDialog {
    Q_OBJECT
public:
    frmAbout(modHelp &help, const SharedPictures &pictures);

    QPushButton *cmdOK;
    PictureBox *picIcon;
    QLabel *Label1;
    QLabel *Label2;
    LinkLabel *lblCoBrand;
    QLabel *Label3;
    LinkLabel *lblHomePage;
    QFrame *Line2;
};

} // namespace kojiban
