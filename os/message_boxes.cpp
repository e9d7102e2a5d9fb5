#include "message_boxes.h"

#include <QMessageBox>

namespace kojiban {

namespace {

const QString title = QStringLiteral("Kojiban");

// The texts break their lines with a carriage return, alone or before a line feed; a Qt box
// breaks them only at \n.
QString shown(QString text) {
    return text.replace(QLatin1String("\r\n"), QLatin1String("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

int run(QMessageBox::Icon icon, const QString &text, QMessageBox::StandardButtons buttons,
        QMessageBox::StandardButton preferred) {
    QMessageBox box(icon, title, shown(text), buttons);
    box.setDefaultButton(preferred);
    return box.exec();
}

} // namespace

void QtMessageBoxes::inform(const QString &text) {
    run(QMessageBox::Information, text, QMessageBox::Ok, QMessageBox::Ok);
}

void QtMessageBoxes::refuse(const QString &text) {
    run(QMessageBox::Critical, text, QMessageBox::Ok, QMessageBox::Ok);
}

bool QtMessageBoxes::ask(const QString &text) {
    return run(QMessageBox::Information, text, QMessageBox::Yes | QMessageBox::No,
               QMessageBox::Yes) == QMessageBox::Yes;
}

} // namespace kojiban
