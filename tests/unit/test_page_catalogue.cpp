/*
 * Checks the site root URL and the mapping from each `Page` value to its query key. Each row opens
 * the page through a `PageOpener` that wraps a recording URL opener. The test expects exactly one
 * URL: the site root, then `/kojiban/ssd.php?page=`, then the key.
 */
#include "links/page_catalogue.h"

#include "doubles/doubles.h"

#include <QTest>

using namespace kojiban;

// Registering `Page` as a metatype lets it be used as a `QTest` data column.
Q_DECLARE_METATYPE(kojiban::Page)

class TestPageCatalogue : public QObject {
    Q_OBJECT

private slots:
    void siteRootHasNoTrailingSlash();
    void openers_data();
    void openers();
};

void TestPageCatalogue::siteRootHasNoTrailingSlash() {
    const QUrl root(siteRootUrl());
    QVERIFY(root.isValid());
    QVERIFY(!root.host().isEmpty());
    QVERIFY(root.scheme() == QLatin1String("https") || root.scheme() == QLatin1String("http"));
    // Callers append paths that begin with `/`, so a trailing slash on the root would produce
    // `//`.
    QVERIFY(!siteRootUrl().endsWith(QLatin1Char('/')));
    QVERIFY(!publisherSiteName().isEmpty());
}

void TestPageCatalogue::openers_data() {
    QTest::addColumn<Page>("page");
    QTest::addColumn<QString>("key");

    QTest::newRow("help") << Page::HelpWebPage << "help-web-page";
    QTest::newRow("home") << Page::HomePage << "home-page";
    QTest::newRow("download") << Page::DownloadWebPage << "download-web-page";
    QTest::newRow("co-brand") << Page::CoBrand << "co-brand";
    QTest::newRow("fully branded") << Page::FullyBranded << "fully-branded";
    // The key does not follow the row's name, so it is checked literally.
    QTest::newRow("softwares") << Page::Softwares << "velmorasoftwares";
}

void TestPageCatalogue::openers() {
    QFETCH(Page, page);
    QFETCH(QString, key);

    QCOMPARE(pageKey(page), key);

    test::RecordingUrlOpener urls;
    PageOpener pages(urls);
    pages.open(page);

    QCOMPARE(urls.opened.size(), 1);
    const QUrl url = urls.opened.front();
    QVERIFY(url.isValid());
    // The fully encoded form is compared, so the key must need no percent-encoding.
    QCOMPARE(url.toString(QUrl::FullyEncoded),
             siteRootUrl() + QStringLiteral("/kojiban/ssd.php?page=") + key);
}

QTEST_APPLESS_MAIN(TestPageCatalogue)
#include "test_page_catalogue.moc"
