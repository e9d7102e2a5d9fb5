#pragma once

#include "assets/image_list.h"
#include "oracle/kanji_table.h"
#include "ui/picture_box.h"

#include <QMainWindow>

class QPushButton;

namespace kojiban {

class PageOpener;

// The result window: one reading, with its picture, two names and description.
class ResultWindow : public QMainWindow {
    Q_OBJECT
public:
    ResultWindow(PageOpener &pages, const SharedPictures &pictures);

    void showReading(const QPixmap &picture, const KanjiStone &stone);
    // The reading as plain text: English name, Japanese name, description.
    QString readingText() const;

    // Where the keyboard goes when the window comes forward: Back.
    QWidget *initialFocus() const;

signals:
    void backRequested();
    void exitRequested();
    void aboutRequested();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void centreOnAxis(QLabel *label);

    PictureBox *stonePicture_;
    QLabel *englishNameLabel_;
    QLabel *japaneseNameLabel_;
    QLabel *descriptionLabel_;
    QPushButton *backButton_;
    QPushButton *exitButton_;
};

// The reading as a screen reader says it: "English name, Japanese name. Description."
QString spokenReading(const QString &englishName, const QString &japaneseName,
                      const QString &description);

} // namespace kojiban
