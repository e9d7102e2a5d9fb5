#include "qt_message_boxes.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>

#include <utility>

namespace kojiban {

namespace {

const QString title = QStringLiteral("Kojiban");

// The texts break their lines with a carriage return, alone or before a line feed; a Qt box
// breaks them only at \n.
QString shown(QString text) {
    return text.replace(QLatin1String("\r\n"), QLatin1String("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

int run(const QIcon &windowIcon, QWidget *owner, QMessageBox::Icon icon, const QString &text,
        QMessageBox::StandardButtons buttons, QMessageBox::StandardButton preferred,
        const std::function<void()> &answered = {}) {
    // Transient for its owner and modal to it. On the heap: should the owner go while the box is
    // open, it takes the box with it.
    const QPointer<QWidget> raisedBy = owner;
    QPointer<QMessageBox> box = new QMessageBox(icon, title, shown(text), buttons, owner);
    box->setDefaultButton(preferred);
    if (!windowIcon.isNull())
        box->setWindowIcon(windowIcon);
    // The icon is the one picture in the box; unnamed, a reader says only "image".
    for (QLabel *label : box->findChildren<QLabel *>()) {
        if (!label->pixmap().isNull())
            label->setAccessibleName(icon == QMessageBox::Critical ? QStringLiteral("Error")
                                                                   : QStringLiteral("Information"));
    }
    if (owner)
        box->setWindowModality(Qt::WindowModal);
    // A button's click comes before the box hides: what the answer starts happens while the
    // window manager still has the box to give the keyboard to.
    bool done = !answered;
    QObject::connect(box, &QMessageBox::buttonClicked, box, [&] {
        if (!std::exchange(done, true))
            answered();
    });
    const int answer = box->exec();
    delete box.data();
    if (!std::exchange(done, true))
        answered();
    // The keyboard goes back to the window that raised the box, also where no window manager
    // would hand it back.
    if (raisedBy && raisedBy->isVisible())
        raisedBy->activateWindow();
    return answer;
}

} // namespace

QtMessageBoxes::QtMessageBoxes(std::function<QIcon()> programIcon)
    : programIcon_(std::move(programIcon)) {}

const QIcon &QtMessageBoxes::windowIcon() {
    if (icon_.isNull() && programIcon_)
        icon_ = programIcon_();
    return icon_;
}

void QtMessageBoxes::inform(QWidget *owner, const QString &text) {
    run(windowIcon(), owner, QMessageBox::Information, text, QMessageBox::Ok, QMessageBox::Ok);
}

void QtMessageBoxes::inform(QWidget *owner, const QString &text,
                            const std::function<void()> &answered) {
    run(windowIcon(), owner, QMessageBox::Information, text, QMessageBox::Ok, QMessageBox::Ok,
        answered);
}

void QtMessageBoxes::refuse(QWidget *owner, const QString &text) {
    run(windowIcon(), owner, QMessageBox::Critical, text, QMessageBox::Ok, QMessageBox::Ok);
}

bool QtMessageBoxes::ask(QWidget *owner, const QString &text) {
    return run(windowIcon(), owner, QMessageBox::Information, text,
               QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) == QMessageBox::Yes;
}

} // namespace kojiban
