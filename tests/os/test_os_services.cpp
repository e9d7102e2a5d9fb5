#include "os/instance_lock.h"
#include "os/random_source.h"
#include "os/settings_store.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/wait.h>
#include <unistd.h>

using namespace kojiban;

// The real services, each in a private temporary home.
class OsServicesTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void randomValuesStayBelowOne();
    void seedsFromTheClockDiffer();
    void settingsRoundTrip();
    void foreignSettingsFileIsLeftAlone_data();
    void foreignSettingsFileIsLeftAlone();
    void secondLockIsRefused();
    void lockOfAKilledCopyIsTakenOver();

private:
    std::unique_ptr<QTemporaryDir> home;
    QString configFile() const {
        return home->path() + QStringLiteral("/config/kojiban/kojiban.conf");
    }
};

void OsServicesTest::init() {
    home = std::make_unique<QTemporaryDir>();
    QVERIFY(home->isValid());
    qputenv("XDG_CONFIG_HOME", (home->path() + QStringLiteral("/config")).toLocal8Bit());
    QDir(home->path()).mkpath(QStringLiteral("runtime"));
    QFile::setPermissions(home->path() + QStringLiteral("/runtime"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", (home->path() + QStringLiteral("/runtime")).toLocal8Bit());
}

void OsServicesTest::randomValuesStayBelowOne() {
    MersenneRandomSource random;
    float largest = 0.0f;
    for (std::uint64_t seed = 0; seed < 200; ++seed) {
        random.seed(seed);
        for (int draw = 0; draw < 5000; ++draw) {
            const float r = random.next();
            QVERIFY(r >= 0.0f && r < 1.0f);
            largest = std::max(largest, r);
        }
    }
    QVERIFY(largest > 0.999f); // the whole range is used
}

void OsServicesTest::seedsFromTheClockDiffer() {
    MersenneRandomSource first;
    MersenneRandomSource second;
    first.seedFromTimeOfDay();
    second.seedFromTimeOfDay();
    QVERIFY(first.next() != second.next() || first.next() != second.next());
}

void OsServicesTest::settingsRoundTrip() {
    QtSettingsStore store(QStringLiteral("kojiban"));
    QCOMPARE(store.fileName(), configFile());
    QCOMPARE(store.read("Settings", "Duration"), std::optional<QString>(QString()));
    QVERIFY(store.write("Settings", "Duration", QStringLiteral("2026-12-13T10:11:12")));
    QCOMPARE(QtSettingsStore(QStringLiteral("kojiban")).read("Settings", "Duration"),
             std::optional<QString>(QStringLiteral("2026-12-13T10:11:12")));
}

void OsServicesTest::foreignSettingsFileIsLeftAlone_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("binary garbage") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xfe", 18);
    QTest::newRow("not UTF-8") << QByteArray("[Settings]\nDuration=\xe9t\xe9\n");
    QTest::newRow("too large to be ours") << QByteArray(200 * 1024, 'x');
}

void OsServicesTest::foreignSettingsFileIsLeftAlone() {
    QFETCH(QByteArray, content);
    QDir().mkpath(QFileInfo(configFile()).path());
    QFile file(configFile());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();

    QtSettingsStore store(QStringLiteral("kojiban"));
    QCOMPARE(store.read("Settings", "Duration"), std::nullopt);
    QVERIFY(!store.write("Settings", "Duration", QStringLiteral("2026-12-13T10:11:12")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), content);
}

void OsServicesTest::secondLockIsRefused() {
    RuntimeDirInstanceLock first(QStringLiteral("kojiban"));
    RuntimeDirInstanceLock second(QStringLiteral("kojiban"));
    QVERIFY(first.tryAcquire());
    QVERIFY(!second.tryAcquire());
    first.release();
    QVERIFY(second.tryAcquire());
}

void OsServicesTest::lockOfAKilledCopyIsTakenOver() {
    const pid_t child = fork();
    if (child == 0) {
        RuntimeDirInstanceLock lock(QStringLiteral("kojiban"));
        _exit(lock.tryAcquire() ? 0 : 1); // dies holding the lock
    }
    int status = 0;
    QCOMPARE(waitpid(child, &status, 0), child);
    QCOMPARE(WEXITSTATUS(status), 0);
    QVERIFY(QFile::exists(home->path() + QStringLiteral("/runtime/kojiban.lock")));
    RuntimeDirInstanceLock next(QStringLiteral("kojiban"));
    QVERIFY(next.tryAcquire());
}

QTEST_GUILESS_MAIN(OsServicesTest)
#include "test_os_services.moc"
