/*
 * Tests the banner choice. coBrandNumberFor turns a random value in [0, 1) into a number from 1 to
 * 7, and bannerActionFor turns that number into which banner goes to the front. Three functions
 * give the exact captions. The value table pins the float rounding, so the ends 1 and 7 each get a
 * twelfth of the range and 2 to 6 a sixth each.
 */
#include "links/banner_choice.h"
#include "links/site.h"

#include <QRegularExpression>
#include <QTest>

#include <array>
#include <cmath>

using namespace kojiban;

// Registered so BannerAction can be a QTest data column.
Q_DECLARE_METATYPE(kojiban::BannerAction)

namespace {

// Steps `count` representable floats toward zero, to reach values a few steps below a boundary.
float floatsBelow(float x, int count) {
    for (int i = 0; i < count; ++i)
        x = std::nextafter(x, 0.0f);
    return x;
}

} // namespace

class TestBannerChoice : public QObject {
    Q_OBJECT

private slots:
    void value_data();
    void value();
    void valuesFollowTheirShares();
    void action_data();
    void action();
    void coBrandCaptionAsShown();
    void fullBrandCaption();
    void forumCaption();
};

void TestBannerChoice::value_data() {
    QTest::addColumn<float>("r");
    QTest::addColumn<int>("expected");

    const float twelfth = 1.0f / 12.0f;         // 0.083333336, just above 1/12
    const float elevenTwelfths = 11.0f / 12.0f; // 0.91666669, just above 11/12

    QTest::newRow("zero") << 0.0f << 1;
    // In single precision 6r rounds to 0.49999988, and 1.4999999 stays below the half.
    QTest::newRow("three floats below 1/12") << floatsBelow(twelfth, 3) << 1;
    // 6r = 0.49999997 is exact, but 1.49999997 lies within half a float step of 1.5 and rounds
    // up to it; the tie then goes to the even 2. In double precision this would be 1.
    QTest::newRow("one float below 1/12") << floatsBelow(twelfth, 1) << 2;
    QTest::newRow("1/12") << twelfth << 2;
    // These rows follow 1 + 6r rounded half to even. 1 + 6 × 0.25 = 2.5 gives 2, and 1 + 6 × 0.45
    // = 3.7 gives 4.
    QTest::newRow("0.25: 2.5 to even") << 0.25f << 2;
    QTest::newRow("0.4: 3.4 to nearest") << 0.4f << 3;
    QTest::newRow("0.45: 3.7 to nearest, not down") << 0.45f << 4;
    QTest::newRow("0.5") << 0.5f << 4;
    QTest::newRow("0.75: 5.5 to even") << 0.75f << 6;
    // 6r = 5.5000001 rounds to exactly 5.5 in float, so 6.5 goes to the even 6.
    QTest::newRow("11/12") << elevenTwelfths << 6;
    // The next float above 11/12 lands past 6.5 and so gives 7.
    QTest::newRow("one float above 11/12") << std::nextafter(elevenTwelfths, 1.0f) << 7;
    QTest::newRow("largest below one") << std::nextafter(1.0f, 0.0f) << 7;
}

void TestBannerChoice::value() {
    QFETCH(float, r);
    QFETCH(int, expected);
    QCOMPARE(int(coBrandNumberFor(r)), expected);
}

void TestBannerChoice::valuesFollowTheirShares() {
    // Midpoints of an even grid: 1 and 7 get a twelfth each, 2 to 6 a sixth each.
    constexpr int cells = 12 * 1000;
    // Sized 9 so each value serves directly as its index. The QVERIFY below stops any value
    // outside 1 to 7 before it is counted.
    std::array<int, 9> counts{};
    for (int i = 0; i < cells; ++i) {
        const int value = coBrandNumberFor(float((i + 0.5) / cells));
        QVERIFY(value >= 1 && value <= 7);
        ++counts[std::size_t(value)];
    }
    QCOMPARE(counts[1], 1000);
    for (int value = 2; value <= 6; ++value)
        QCOMPARE(counts[std::size_t(value)], 2000);
    QCOMPARE(counts[7], 1000);
}

void TestBannerChoice::action_data() {
    QTest::addColumn<int>("value");
    QTest::addColumn<BannerAction>("expected");

    QTest::newRow("1") << 1 << BannerAction::CoBrandToFront;
    QTest::newRow("2") << 2 << BannerAction::FullBrandToFront;
    QTest::newRow("3") << 3 << BannerAction::CoBrandToFront;
    QTest::newRow("4") << 4 << BannerAction::FullBrandToFront;
    QTest::newRow("5") << 5 << BannerAction::CoBrandToFront;
    QTest::newRow("6") << 6 << BannerAction::FullBrandToFront;
    // 7, the top value, leaves the banners stacked as they are.
    QTest::newRow("7 keeps the stacking") << 7 << BannerAction::Unchanged;
    // 0, as before any draw, and 8, past the range, also change nothing.
    QTest::newRow("0, before any draw") << 0 << BannerAction::Unchanged;
    QTest::newRow("8") << 8 << BannerAction::Unchanged;
}

void TestBannerChoice::action() {
    QFETCH(int, value);
    QFETCH(BannerAction, expected);
    // The value is passed as qint16, the type bannerActionFor takes.
    QCOMPARE(bannerActionFor(qint16(value)), expected);
}

void TestBannerChoice::coBrandCaptionAsShown() {
    const QString caption = coBrandCaption();
    QVERIFY(caption.startsWith(QStringLiteral("Co-brand this software for your site.  Increase")));
    QVERIFY(caption.contains(QStringLiteral("Put your site's name &  link here.")));
    QVERIFY(caption.contains(QStringLiteral(" See \"Help\" for details.    Click Here")));
    QVERIFY(caption.endsWith(QStringLiteral("Click Here for more info on co-branding.")));
    // The single ampersand is the one in "&  link".
    QCOMPARE(caption.count(QLatin1Char('&')), 1);
    // Every gap is a single blank except these runs, in this order.
    QList<qsizetype> longRuns;
    const QRegularExpression blankRun(QStringLiteral(" {2,}"));
    for (const auto &match : blankRun.globalMatch(caption))
        longRuns.append(match.capturedLength());
    // Runs of two or more blanks, in order of appearance, must be exactly 2, 2 and 4 long.
    QCOMPARE(longRuns, (QList<qsizetype>{2, 2, 4}));
    // The total length pins every other gap to one blank and rules out added text.
    QCOMPARE(caption.size(), 184);
}

void TestBannerChoice::fullBrandCaption() {
    const QString caption = kojiban::fullBrandCaption();
    QVERIFY(caption.startsWith(QStringLiteral("Home Business Opportunity. Start your own")));
    QVERIFY(caption.endsWith(QStringLiteral("fully branded for your website. Click here for "
                                            "more details.")));
    // Unlike the co-brand caption, this one has no doubled blanks and no ampersand.
    QVERIFY(!caption.contains(QStringLiteral("  ")));
    QVERIFY(!caption.contains(QLatin1Char('&')));
}

// The site named is the one the program was configured for, and the only one.
void TestBannerChoice::forumCaption() {
    const QString caption = forumBannerCaption();
    // The expected name comes from the build macro rather than being written out here.
    const QString site = QStringLiteral(KOJIBAN_PUBLISHER_SITE_NAME);
    QVERIFY(
        caption.startsWith(QStringLiteral("The Most Popular Online Velmora Discussion Board.")));
    QVERIFY(caption.endsWith(QStringLiteral(". Visit ") + site + QStringLiteral(" Now")));
    // The name appears once, only in the closing "Visit ... Now".
    QCOMPARE(caption.count(site), 1);
    QVERIFY(!caption.contains(QStringLiteral("  ")));
    QVERIFY(!caption.contains(QLatin1Char('&')));
}

QTEST_APPLESS_MAIN(TestBannerChoice)
#include "test_banner_choice.moc"
