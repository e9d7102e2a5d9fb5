/*
 * Tests the closing appeal. appealIndexFor turns a random value in [0, 1) into one of four text
 * indexes in equal quarters. appealText and otherSoftwaresText give the exact texts shown, with
 * the site name taken from publisherSiteName.
 */
#include "closing/appeal.h"
#include "links/page_catalogue.h"

#include <QTest>

#include <array>
#include <cmath>

using namespace kojiban;

class TestAppeal : public QObject {
    Q_OBJECT

private slots:
    void index_data();
    void index();
    void indexSharesAreEqual();
    void texts_data();
    void texts();
    void onlyFourTexts();
    void otherSoftwaresText();
};

void TestAppeal::index_data() {
    QTest::addColumn<float>("r");
    QTest::addColumn<int>("expected");

    QTest::newRow("zero") << 0.0f << 0;
    // Each boundary is checked just below it and at it, so the splits fall at exactly 0.25, 0.5
    // and 0.75.
    QTest::newRow("just below 0.25") << std::nextafter(0.25f, 0.0f) << 0;
    QTest::newRow("0.25") << 0.25f << 1;
    QTest::newRow("0.5") << 0.5f << 2;
    QTest::newRow("just below 0.75") << std::nextafter(0.75f, 0.0f) << 2;
    QTest::newRow("0.75") << 0.75f << 3;
    QTest::newRow("largest below one") << std::nextafter(1.0f, 0.0f) << 3;
}

void TestAppeal::index() {
    QFETCH(float, r);
    QFETCH(int, expected);
    QCOMPARE(appealIndexFor(r), expected);
}

void TestAppeal::indexSharesAreEqual() {
    constexpr int cells = 4000;
    std::array<int, 4> counts{};
    for (int i = 0; i < cells; ++i) {
        // The midpoints (i + 0.5) / 4000 sit away from every boundary, so each quarter must get
        // exactly 1000 of the 4000 cells.
        const int k = appealIndexFor(float((i + 0.5) / cells));
        QVERIFY(k >= 0 && k <= 3);
        ++counts[std::size_t(k)];
    }
    for (int count : counts)
        QCOMPARE(count, 1000);
}

void TestAppeal::texts_data() {
    QTest::addColumn<int>("k");
    QTest::addColumn<QString>("expected");

    const QString site = publisherSiteName();
    QTest::newRow("0") << 0
                       << "Velmora Softwares, such as this can be created and maintained only with "
                          "your support. The best way to support Orbelune is to visit " +
                              site +
                              " regularly and take part in the discussions and other activities on "
                              "the board.";
    // Ends on the site name, without a full stop.
    QTest::newRow("1") << 1
                       << "Visit " + site + " regularly. Support " + site +
                              " by taking part in the discussions and other activities. These "
                              "softwares cannot be supported and maintained, without you regularly "
                              "visiting " +
                              site;
    QTest::newRow("2")
        << 2
        << site + " is a FREE online discussion forum for all things velmora. To help " + site +
               " develop and maintain this software visit Orbelune regularly.";
    QTest::newRow("3 keeps \"activites\"")
        << 3
        << site + " needs your help. All you need to do is visit " + site +
               " regularly and take part in the various discussions and activites to help us "
               "maintain and develop more Velmora Softwares.";
}

void TestAppeal::texts() {
    QFETCH(int, k);
    QFETCH(QString, expected);
    const QString text = appealText(k);
    QCOMPARE(text, expected);
    QVERIFY(text.contains(publisherSiteName()));
    // Only text 1 ends without a full stop.
    QCOMPARE(text.endsWith(QLatin1Char('.')), k != 1);
}

void TestAppeal::onlyFourTexts() {
    // Indexes outside 0 to 3 give an empty text instead of failing.
    QVERIFY(appealText(-1).isEmpty());
    QVERIFY(appealText(4).isEmpty());
}

void TestAppeal::otherSoftwaresText() {
    const QString text = kojiban::otherSoftwaresText();
    QVERIFY(text.startsWith(QStringLiteral("If you have enjoyed this software you will surely")));
    QVERIFY(text.contains(QStringLiteral("grown to become the world") + QChar(0x2019) +
                          QStringLiteral("s largest resource of velmora softwares.")));
    // There is exactly one typographic apostrophe (U+2019) and no ASCII one.
    QCOMPARE(text.count(QChar(0x2019)), 1);
    QVERIFY(!text.contains(QLatin1Char('\'')));
    QVERIFY(!text.contains(QChar(0x92)));

    const QString paragraphEnd = QStringLiteral("depending on their interests.");
    const QString nextParagraph = QStringLiteral("All the programs in the Velmora Softwares suite");
    const qsizetype gapStart = text.indexOf(paragraphEnd) + paragraphEnd.size();
    const qsizetype gapEnd = text.indexOf(nextParagraph);
    // indexOf returns -1 when a phrase is missing. The paragraph end is 29 characters, so a
    // missing one gives a gapStart of 28, which fails the first test. The second test demands that
    // the next paragraph comes after it.
    QVERIFY(gapStart > paragraphEnd.size() - 1 && gapEnd > gapStart);
    // The paragraphs are separated by exactly 61 blanks and no line break.
    QCOMPARE(text.mid(gapStart, gapEnd - gapStart), QString(61, QLatin1Char(' ')));

    QVERIFY(text.endsWith(QStringLiteral("with your friends and family. ")));
    // The text ends with one trailing blank, not two.
    QVERIFY(!text.endsWith(QStringLiteral("  ")));
}

QTEST_APPLESS_MAIN(TestAppeal)
#include "test_appeal.moc"
