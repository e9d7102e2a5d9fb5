#pragma once

#include "assets/image_list.h"
#include "ui/press_once_button.h"

#include <QWidget>

#include <array>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace kojiban {

class MessageBoxes;
class RandomSource;
class PageOpener;
class Referral;

// The closing screen: an appeal, the publisher's other programs and a refer-a-friend form.
class ClosingScreen : public QWidget {
    Q_OBJECT
public:
    ClosingScreen(PageOpener &pages, const SharedPictures &pictures, Referral &referral,
                  MessageBoxes &messages, RandomSource &random);

    // Prepares the window, without showing it.
    void prepare();
    // Shown and raised above the program's other windows; whoever shows it decides whether it
    // takes the keyboard.
    void showTopmost();
    void submitReferral();
    // The hidden message field's text with its line breaks as carriage return and line feed.
    QString messageText() const;

signals:
    void exitRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // A referral field and what it shows while nothing has been entered in it.
    struct Field {
        QLineEdit *line = nullptr; // a line, or else the message
        QPlainTextEdit *message = nullptr;
        QString prompt;
        bool refusesSpaces = false;
        QWidget *widget() const;
    };

    void visitPressed(bool ticked);
    const Field *fieldOf(QObject *watched) const;
    QString textOf(const Field &field) const;
    void setTextOf(const Field &field, const QString &text);
    void enterPendingField(const Field *field);

    PressOnceButton *visitButton_;
    QLabel *iconLabel_;
    QLabel *titleLabel_;
    QLabel *appealLabel_;
    QPushButton *referButton_;
    QLineEdit *nameField_;
    QLineEdit *emailField_;
    QLineEdit *friendEmailField_;
    QLineEdit *friendNameField_;
    QPlainTextEdit *messageField_;
    std::array<Field, 5> fields_;
    const Field *enteredField_ = nullptr; // the field whose entering rule ran last
    const Field *pendingEntry_ = nullptr; // entered, its prompt not yet emptied
    PageOpener &pages_;
    Referral &referral_;
    MessageBoxes &messages_;
    RandomSource &random_;
};

} // namespace kojiban
