/*
 * Checks the table of fifty stones and the mapping from a random float in [0, 1) to a stone
 * number. The table tests check the numbering, the texts of a few chosen rows and the allowed
 * characters. The mapping tests pin `stoneNumberFor` to the floor of r × 50 plus one, both at
 * chosen values and by walking floats across every boundary. A fine grid confirms that each stone
 * gets an equal share. The draw tests feed `drawStone` scripted random values and confirm that it
 * takes exactly one value, never reseeds, and returns a reference into the table itself.
 */
#include "oracle/kanji_table.h"

#include "doubles/doubles.h"

#include <QTest>

#include <cmath>
#include <limits>
#include <set>

using namespace kojiban;

namespace {

// The largest float below 1; scaled by 50, it is the value that sits closest to overflowing into a
// 51st stone.
const float belowOne = std::nextafter(1.0f, 0.0f);

} // namespace

class TestKanjiTable : public QObject {
    Q_OBJECT

private slots:
    void tableIsNumberedAndFilled();
    void stoneTexts_data();
    void stoneTexts();
    void stoneNumber_data();
    void stoneNumber();
    void stoneNumberStaysInRangeAtEveryBoundary();
    void everyStoneIsReachableWithEqualShare();
    void draw_data();
    void draw();
    void drawsInARowMayRepeat();
};

void TestKanjiTable::tableIsNumberedAndFilled() {
    const auto &stones = kanjiStones();
    std::set<QString> englishNames;
    for (std::size_t i = 0; i < stones.size(); ++i) {
        const KanjiStone &stone = stones[i];
        // Numbers are 1-based and follow table order: entry i holds number i + 1.
        QCOMPARE(stone.number, qint16(i + 1));
        QVERIFY(!stone.englishName.isEmpty());
        QVERIFY(!stone.japaneseName.isEmpty());
        QVERIFY(!stone.description.isEmpty());
        for (const QString &text : {stone.englishName, stone.japaneseName, stone.description})
            for (QChar c : text)
                QVERIFY2(c.unicode() >= 0x20 && c.unicode() < 0x7f, qPrintable(text));
        englishNames.insert(stone.englishName);
    }
    // Inserting into the set drops duplicates, so a size of 50 proves there are fifty distinct
    // English names.
    QCOMPARE(englishNames.size(), std::size_t(50));
}

void TestKanjiTable::stoneTexts_data() {
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("japanese");
    QTest::addColumn<QString>("description");

    QTest::newRow("first") << 1 << "Actor"
                           << "Haiyuu"
                           << "You are a good performer. Even if you are in trouble, you can fool "
                              "people with your acting and not let them know about your worries.";
    QTest::newRow("two-letter name") << 35 << "It"
                                     << "Oni"
                                     << "You may be the target for someone's wrath.";
    // The final blank is part of the text.
    QTest::newRow("trailing blank 37") << 37 << "Pirate"
                                       << "Kaizoku"
                                       << "Someone may be out to rob you with their sweet talks. ";
    QTest::newRow("trailing blank 41") << 41 << "Role Model"
                                       << "Mohan"
                                       << "You will be the role model for many people. ";
    QTest::newRow("last") << 50 << "Worth"
                          << "Kachi"
                          << "This is the stone of merit. You will get something of value today.";
}

void TestKanjiTable::stoneTexts() {
    QFETCH(int, number);
    QFETCH(QString, english);
    QFETCH(QString, japanese);
    QFETCH(QString, description);

    // The table is indexed from zero, while stone numbers start at 1.
    const KanjiStone &stone = kanjiStones().at(std::size_t(number - 1));
    QCOMPARE(stone.englishName, english);
    QCOMPARE(stone.japaneseName, japanese);
    QCOMPARE(stone.description, description);
}

void TestKanjiTable::stoneNumber_data() {
    QTest::addColumn<float>("r");
    QTest::addColumn<int>("expected");

    QTest::newRow("zero") << 0.0f << 1;
    QTest::newRow("smallest positive") << std::numeric_limits<float>::denorm_min() << 1;
    QTest::newRow("middle of stone 1") << 0.01f << 1;
    // 0.5 × 50 = 25, and floor(25) + 1 = 26.
    QTest::newRow("middle") << 0.5f << 26;
    // float(0.98) lies just above 0.98, the float before it just below.
    QTest::newRow("0.98") << 0.98f << 50;
    QTest::newRow("just below 0.98") << std::nextafter(0.98f, 0.0f) << 49;
    QTest::newRow("0.99") << 0.99f << 50;
    // Rounding to the nearest instead of the floor would give 51 here.
    QTest::newRow("largest below one") << belowOne << 50;
}

void TestKanjiTable::stoneNumber() {
    QFETCH(float, r);
    QFETCH(int, expected);
    QCOMPARE(int(stoneNumberFor(r)), expected);
}

void TestKanjiTable::stoneNumberStaysInRangeAtEveryBoundary() {
    // Walk a few floats either side of every k/50: the number never leaves 1..50, never falls,
    // and steps up by exactly one across each boundary.
    for (int k = 1; k < 50; ++k) {
        // `k / 50.0` is computed in double and then rounded to float, so `r` may start on either
        // side of the exact boundary. The eight steps back make sure the walk begins below it.
        float r = float(k / 50.0);
        for (int i = 0; i < 8; ++i)
            r = std::nextafter(r, 0.0f);
        int previous = stoneNumberFor(r);
        // Eight floats below boundary k still belong to stone k.
        QCOMPARE(previous, k);
        for (int i = 0; i < 16; ++i) {
            r = std::nextafter(r, 1.0f);
            const int number = stoneNumberFor(r);
            QVERIFY(number == previous || number == previous + 1);
            previous = number;
        }
        // Sixteen single-float steps cross exactly one boundary, and the walk ends in stone k + 1.
        QCOMPARE(previous, k + 1);
    }
}

void TestKanjiTable::everyStoneIsReachableWithEqualShare() {
    // An even grid over [0, 1): each stone must own exactly a fiftieth of it.
    constexpr int steps = 50 * 1024;
    // Indexing by stone number directly leaves slots 0 and 51 unused. The range check above keeps
    // every increment inside the array.
    std::array<int, 52> counts{};
    for (int i = 0; i < steps; ++i) {
        // Cell midpoints, so that no sample sits on a boundary.
        const int number = stoneNumberFor(float((i + 0.5) / steps));
        QVERIFY(number >= 1 && number <= 50);
        ++counts[std::size_t(number)];
    }
    for (int n = 1; n <= 50; ++n)
        QCOMPARE(counts[std::size_t(n)], 1024);
}

void TestKanjiTable::draw_data() {
    QTest::addColumn<float>("r");
    QTest::addColumn<int>("expected");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("japanese");

    QTest::newRow("zero") << 0.0f << 1 << "Actor"
                          << "Haiyuu";
    QTest::newRow("largest below one") << belowOne << 50 << "Worth"
                                       << "Kachi";
    // 0.69 × 50 = 34.5, whose floor 34 plus one gives 35.
    QTest::newRow("stone 35") << 0.69f << 35 << "It"
                              << "Oni";
}

void TestKanjiTable::draw() {
    QFETCH(float, r);
    QFETCH(int, expected);
    QFETCH(QString, english);
    QFETCH(QString, japanese);

    test::ScriptedRandom random;
    random.values = {r};
    const KanjiStone &stone = drawStone(random);

    QCOMPARE(int(stone.number), expected);
    QCOMPARE(stone.englishName, english);
    QCOMPARE(stone.japaneseName, japanese);
    // Comparing addresses shows that `drawStone` returns a reference to the table entry rather
    // than a copy.
    QCOMPARE(&stone, &kanjiStones().at(std::size_t(expected - 1)));
    QCOMPARE(random.draws, 1);
    // A draw consumes exactly one scripted value and never reseeds the generator.
    QCOMPARE(random.seeds, 0);
}

void TestKanjiTable::drawsInARowMayRepeat() {
    test::ScriptedRandom random;
    random.values = {0.5f, 0.5f, 0.0f};

    // There is no memory between draws: two equal values give the same stone twice in a row.
    QCOMPARE(drawStone(random).number, qint16(26));
    const KanjiStone &again = drawStone(random);
    QCOMPARE(again.number, qint16(26));
    QCOMPARE(again.englishName, QStringLiteral("Leadership"));

    const KanjiStone &first = drawStone(random);
    QCOMPARE(first.number, qint16(1));
    QCOMPARE(first.englishName, QStringLiteral("Actor"));
    QCOMPARE(first.japaneseName, QStringLiteral("Haiyuu"));
    QCOMPARE(first.description, kanjiStones().front().description);
    QCOMPARE(random.draws, 3);
    QCOMPARE(random.seeds, 0);
}

QTEST_APPLESS_MAIN(TestKanjiTable)
#include "test_kanji_table.moc"
