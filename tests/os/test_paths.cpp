/*
 * Checks folderOf, which returns the parent folder of a byte path. The root stays the root,
 * trailing and doubled slashes are ignored, and a bare name or empty path has no folder. Bytes
 * that are not valid text come back unchanged.
 */
#include "os/system/paths.h"

#include <QtTest>

using namespace kojiban;

// The lock, the settings file and the socket all find their folder with folderOf().
class PathsTest : public QObject {
    Q_OBJECT
private slots:
    void folderOfAPath_data();
    void folderOfAPath();
};

void PathsTest::folderOfAPath_data() {
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("folder");
    QTest::newRow("name in the root") << QByteArray("/x") << QByteArray("/");
    QTest::newRow("absolute") << QByteArray("/a/b") << QByteArray("/a");
    QTest::newRow("deeper") << QByteArray("/run/user/1000/kojiban.lock")
                            << QByteArray("/run/user/1000");
    // A name without a slash gives an empty folder, not ".".
    QTest::newRow("bare name") << QByteArray("a") << QByteArray();
    QTest::newRow("relative") << QByteArray("a/b") << QByteArray("a");
    QTest::newRow("root") << QByteArray("/") << QByteArray("/");
    QTest::newRow("empty") << QByteArray() << QByteArray();
    QTest::newRow("trailing slash") << QByteArray("/a/b/") << QByteArray("/a");
    QTest::newRow("trailing slash in the root") << QByteArray("/x/") << QByteArray("/");
    QTest::newRow("doubled slash") << QByteArray("/a//b") << QByteArray("/a");
    QTest::newRow("doubled slash in the root") << QByteArray("//x") << QByteArray("/");
    // The bytes are compared as they are, with no text decoding in between.
    QTest::newRow("bytes that are not text") << QByteArray("/h\xe9/b") << QByteArray("/h\xe9");
}

void PathsTest::folderOfAPath() {
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, folder);
    QCOMPARE(folderOf(path), folder);
}

QTEST_APPLESS_MAIN(PathsTest)
#include "test_paths.moc"
