#pragma once

#include "assets/image_list.h"
#include "promotions.h"

#include <QMainWindow>

class QPushButton;

namespace kojiban {

class modHelp;

// The result window: one reading, with its picture, two names and description.
class frmDisplay : public QMainWindow {
    Q_OBJECT
public:
    frmDisplay(modHelp &help, const SharedPictures &pictures);

    void showReading(const QPixmap &picture, const QString &englishName,
                     const QString &japaneseName, const QString &description);
    // The reading as plain text: English name, Japanese name, description.
    QString readingText() const;

    QFrame *Frame2;
    LinkLabel *Label61;
    QFrame *Frame1;
    PictureBox *picResult;
    QLabel *Label2;
    QLabel *lblEnglishName;
    QLabel *Label3;
    QLabel *lblJapaneseNme;
    QLabel *Label4;
    QLabel *lblDescription;
    QFrame *Frame5;
    BannerPair banners;
    QPushButton *cmdOK;
    QPushButton *cmdExit;
    QMenu *mnuFile;
    QAction *mnuFileBack;
    QAction *mnuExit;
    HelpMenu help;
    QAction *mkmoney;

signals:
    void cmdOK_Click();
    void cmdExit_Click();
    void mnuAbout_Click();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void centreOnAxis(QLabel *label);
};

// The reading as a screen reader says it: "English name, Japanese name. Description."
QString spokenReading(const QString &englishName, const QString &japaneseName,
                      const QString &description);

} // namespace kojiban
