/*
 * Tests the Qt message boxes by letting each box open for real and answering it from a zero-delay
 * timer that fires inside the box's own modal loop. The timer is queued before the blocking call.
 * When it fires, it reads the active modal box, records what it shows and then answers it. The
 * test checks that record once the call returns. Data-driven rows repeat this flow for each kind
 * of box and each way of closing it.
 */
#include "os/system/qt_message_boxes.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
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
    void answeredWhileTheBoxIsUp_data();
    void answeredWhileTheBoxIsUp();
};

namespace {

// Filled by the timer callback while the box is up and read after the call returns; answered stays
// false if the callback never reached the box.
struct Seen {
    QWidget *parent = nullptr;
    Qt::WindowModality modality = Qt::NonModal;
    QString title;
    QStringList pictureNames; // the accessible names of the box's pictures
    bool answered = false;
};

// Looks at the box once it is up, then answers it with Enter.
void answerWithEnter(Seen &seen) {
    // Must be armed before the blocking call: a zero delay fires only once the modal loop is
    // running, so the active modal widget is the box itself.
    QTimer::singleShot(0, [&seen] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        seen.parent = box->parentWidget();
        seen.modality = box->windowModality();
        seen.title = box->windowTitle();
        for (QLabel *label : box->findChildren<QLabel *>()) {
            // Only labels holding a pixmap are counted, so the text label is skipped and just the
            // icon's accessible name is collected.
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
    // Activating another window first shows that focus really moves back to the owner rather than
    // simply staying there.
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
    // Kinds 0, 1 and 2 match the inform, refuse and ask rows of the data table.
    if (kind == 0)
        boxes.inform(nullptr, text);
    else if (kind == 1)
        boxes.refuse(nullptr, text);
    else
        boxes.ask(nullptr, text);
    QVERIFY(seen.answered);
    QCOMPARE(seen.pictureNames, QStringList{name});
}

// What the answer starts runs once, while the box is still on the screen when a button answers
// it, else once it has gone.
void MessageBoxesTest::answeredWhileTheBoxIsUp_data() {
    // Any nonzero key is clicked on the box, while 0 makes the callback call close() instead.
    QTest::addColumn<int>("key"); // 0: closed by the window manager
    QTest::addColumn<bool>("boxUp");
    QTest::newRow("Enter") << int(Qt::Key_Return) << true;
    QTest::newRow("Escape") << int(Qt::Key_Escape) << true;
    QTest::newRow("closed") << 0 << false;
}

void MessageBoxesTest::answeredWhileTheBoxIsUp() {
    QFETCH(int, key);
    QFETCH(bool, boxUp);
    QtMessageBoxes boxes;
    QPointer<QMessageBox> box;
    QTimer::singleShot(0, [&] {
        box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        if (key)
            QTest::keyClick(box, Qt::Key(key));
        else
            box->close();
    });
    int answers = 0;
    bool upAtAnswer = false;
    boxes.inform(nullptr, QStringLiteral("Application is already running"), [&] {
        ++answers;
        // The QPointer reads null once the box is deleted, so it is checked before isVisible is
        // called.
        upAtAnswer = box && box->isVisible();
    });
    QCOMPARE(answers, 1);
    QCOMPARE(upAtAnswer, boxUp);
    // By the time inform returns, the box must already be destroyed, which the null QPointer
    // shows.
    QVERIFY(!box);
}

QTEST_MAIN(MessageBoxesTest)
#include "test_message_boxes.moc"
