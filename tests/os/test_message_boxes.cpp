#include "os/system/qt_message_boxes.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>

using namespace kojiban;

// The real boxes, answered from inside their own modal loop.
class MessageBoxesTest : public QObject {
    Q_OBJECT
private slots:
    void boxBelongsToTheWindowThatRaisedIt();
    void boxWithoutOwnerStandsAlone();
    void boxPictureIsNamed_data();
    void boxPictureIsNamed();
};

namespace {

struct Seen {
    QWidget *parent = nullptr;
    Qt::WindowModality modality = Qt::NonModal;
    QString title;
    QStringList pictureNames; // the accessible names of the box's pictures
    bool answered = false;
};

// Looks at the box once it is up, then answers it with Enter.
void answerWithEnter(Seen &seen) {
    QTimer::singleShot(0, [&seen] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        seen.parent = box->parentWidget();
        seen.modality = box->windowModality();
        seen.title = box->windowTitle();
        for (QLabel *label : box->findChildren<QLabel *>()) {
            if (!label->pixmap().isNull())
                seen.pictureNames << QAccessible::queryAccessibleInterface(label)->text(
                    QAccessible::Name);
        }
        seen.answered = true;
        QTest::keyClick(box, Qt::Key_Return);
    });
}

} // namespace

void MessageBoxesTest::boxBelongsToTheWindowThatRaisedIt() {
    QWidget owner;
    owner.show();
    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));

    QtMessageBoxes boxes;
    Seen seen;
    answerWithEnter(seen);
    boxes.refuse(&owner, QStringLiteral("Please Enter Your Name"));
    QVERIFY(seen.answered);
    QCOMPARE(seen.parent, &owner);
    QCOMPARE(seen.modality, Qt::WindowModal);
    QCOMPARE(seen.title, QStringLiteral("Kojiban"));
    // The keyboard goes back to the window that raised the box.
    QVERIFY(QTest::qWaitForWindowActive(&owner));
}

void MessageBoxesTest::boxWithoutOwnerStandsAlone() {
    QtMessageBoxes boxes;
    Seen seen;
    answerWithEnter(seen);
    QVERIFY(boxes.ask(nullptr, QStringLiteral("Question")));
    QVERIFY(seen.answered);
    QCOMPARE(seen.parent, nullptr);
    QCOMPARE(seen.modality, Qt::ApplicationModal);
}

void MessageBoxesTest::boxPictureIsNamed_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("name");
    QTest::newRow("inform") << 0 << "Information";
    QTest::newRow("refuse") << 1 << "Error";
    QTest::newRow("ask") << 2 << "Information";
}

void MessageBoxesTest::boxPictureIsNamed() {
    QFETCH(int, kind);
    QFETCH(QString, name);
    QtMessageBoxes boxes;
    Seen seen;
    answerWithEnter(seen);
    const QString text = QStringLiteral("Text");
    if (kind == 0)
        boxes.inform(nullptr, text);
    else if (kind == 1)
        boxes.refuse(nullptr, text);
    else
        boxes.ask(nullptr, text);
    QVERIFY(seen.answered);
    QCOMPARE(seen.pictureNames, QStringList{name});
}

QTEST_MAIN(MessageBoxesTest)
#include "test_message_boxes.moc"
