#pragma once

#include "assets/image_list.h"
#include "ui/ui_kit.h"

#include <QWidget>

class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace kojiban {

class MessageBoxes;
class RandomSource;
class modHelp;
class modTellAFriend;

// The closing screen: an appeal, the publisher's other programs and a refer-a-friend form.
class frmNagScreen2 : public QWidget {
    Q_OBJECT
public:
    frmNagScreen2(modHelp &help, const SharedPictures &pictures, modTellAFriend &referral,
                  MessageBoxes &messages, RandomSource &random);

    // Prepares the window, without showing it.
    void Form_Load();
    // Shown and raised above the program's other windows; whoever shows it decides whether it
    // takes the keyboard.
    void showTopmost();
    void cmdSubmit_Click();
    // The hidden message field's text with its line breaks as carriage return and line feed.
    QString messageText() const;

    QPushButton *cmdClose;
    PressOnceButton *Check1;
    QLabel *picNagscreen2Icon;
    QLabel *lblNagScreen2Caption;
    QLabel *Label2;
    QGroupBox *Frame2;
    QLineEdit *txtName;
    QPushButton *cmdSubmit;
    QLineEdit *txtEmail;
    QLineEdit *txtFriendEmail;
    QLineEdit *txtFriendName;
    QPlainTextEdit *txtMessage;
    QGroupBox *Frame6;
    Paragraph *Label3;
    LinkLabel *lblGoToHome;

signals:
    void cmdClose_Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Check1_Click(bool ticked);
    QString promptOf(QObject *field) const;
    QString textOf(QObject *field) const;
    void setTextOf(QObject *field, const QString &text);
    void enterPendingField(QObject *field);

    QObject *enteredField_ = nullptr; // the field whose entering rule ran last
    QObject *pendingEntry_ = nullptr; // entered, its prompt not yet emptied
    modHelp &help_;
    modTellAFriend &referral_;
    MessageBoxes &messages_;
    RandomSource &random_;
};

} // namespace kojiban
