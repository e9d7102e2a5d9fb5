#include "os/system/user_instance_lock.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <filesystem>
#include <memory>
#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace kojiban;

// The instance lock on a made-up root: <root>/run/user/<uid> is the runtime folder the system
// makes at login, <root>/tmp the shared temporary folder; the home is private too.
class InstanceLockTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void secondLockIsRefused();
    void lockOfAKilledCopyIsTakenOver();
    void programsStartedByTheHolderDoNotKeepTheLock();
    void neverTwoHoldersWhileCopiesComeAndGo();
    void everyEnvironmentMeetsTheSameLock_data();
    void everyEnvironmentMeetsTheSameLock();
    void placesThatCannotBeUsed_data();
    void placesThatCannotBeUsed();
    void runtimeFolderComesAndGoes_data();
    void runtimeFolderComesAndGoes();
    void anotherUserSquatsTheSharedFolder_data();
    void anotherUserSquatsTheSharedFolder();
    void oddThingsAtTheLockPath_data();
    void oddThingsAtTheLockPath();
    void foldersNamedInAnotherEncoding_data();
    void foldersNamedInAnotherEncoding();
    void noPlaceForALockIsExplained_data();
    void noPlaceForALockIsExplained();

private:
    std::unique_ptr<QTemporaryDir> temp;
    QString root() const { return temp->filePath(QStringLiteral("root")); }
    QString uid() const { return QString::number(geteuid()); }
    QString runtimeFolder() const { return root() + QStringLiteral("/run/user/") + uid(); }
    QString sharedFolder() const { return root() + QStringLiteral("/tmp/kojiban-") + uid(); }
    QString fallbackFolder() const { return temp->filePath(QStringLiteral("home/.cache/kojiban")); }
    std::unique_ptr<UserInstanceLock> newLock() const {
        return std::make_unique<UserInstanceLock>(QStringLiteral("kojiban"),
                                                  QFile::encodeName(root()));
    }
    // '@' stands for the temporary folder, UID for the user id.
    QByteArray expand(QByteArray value) const {
        return value.replace('@', QFile::encodeName(temp->path())).replace("UID", uid().toLatin1());
    }
    void makeFolder(const QString &path, int mode) const {
        QVERIFY(QDir().mkpath(path));
        QCOMPARE(chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);
    }
};

void InstanceLockTest::init() {
    temp = std::make_unique<QTemporaryDir>();
    QVERIFY(temp->isValid());
    makeFolder(runtimeFolder(), 0700);
    makeFolder(root() + QStringLiteral("/tmp"), 01777);
    makeFolder(temp->filePath(QStringLiteral("home")), 0700);
    qputenv("HOME", QFile::encodeName(temp->filePath(QStringLiteral("home"))));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeFolder()));
    qunsetenv("XDG_CACHE_HOME");
}

void InstanceLockTest::secondLockIsRefused() {
    auto first = newLock();
    auto second = newLock();
    QCOMPARE(first->tryAcquire(), InstanceLock::Result::Acquired);
    QCOMPARE(first->path(), QFile::encodeName(runtimeFolder() + QStringLiteral("/kojiban.lock")));
    QVERIFY(QFile::exists(sharedFolder() + QStringLiteral("/kojiban.lock")));
    QCOMPARE(second->tryAcquire(), InstanceLock::Result::HeldByCopy);
    // Where it met the running copy, and so where that one listens.
    QCOMPARE(second->ownFolders(), QByteArrayList{QFile::encodeName(runtimeFolder())});
    first->release();
    // Nothing left behind.
    QVERIFY(QDir(runtimeFolder())
                .isEmpty(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot));
    QVERIFY(QDir(sharedFolder())
                .isEmpty(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot));
    QCOMPARE(second->tryAcquire(), InstanceLock::Result::Acquired);
}

void InstanceLockTest::lockOfAKilledCopyIsTakenOver() {
    const pid_t child = fork();
    if (child == 0) {
        auto lock = newLock();
        _exit(lock->tryAcquire() == InstanceLock::Result::Acquired ? 0 : 1); // dies holding it
    }
    int status = 0;
    QCOMPARE(waitpid(child, &status, 0), child);
    QCOMPARE(WEXITSTATUS(status), 0);
    QVERIFY(QFile::exists(runtimeFolder() + QStringLiteral("/kojiban.lock")));
    QCOMPARE(newLock()->tryAcquire(), InstanceLock::Result::Acquired);
}

// A browser that the running copy opened, still open after the copy ended, must not hold the
// lock: the next start would say that it is already running.
void InstanceLockTest::programsStartedByTheHolderDoNotKeepTheLock() {
    auto first = newLock();
    QCOMPARE(first->tryAcquire(), InstanceLock::Result::Acquired);
    const pid_t browser = fork();
    if (browser == 0) {
        execl("/bin/sleep", "sleep", "60", static_cast<char *>(nullptr));
        _exit(127);
    }
    QVERIFY(browser > 0);
    const auto endBrowser = qScopeGuard([browser] {
        kill(browser, SIGKILL);
        waitpid(browser, nullptr, 0);
    });
    // Wait until it runs the program, past the point where it shares our descriptors unchanged.
    const QString exe = QStringLiteral("/proc/%1/exe").arg(browser);
    QTRY_COMPARE(QFileInfo(exe).symLinkTarget(),
                 QFileInfo(QStringLiteral("/bin/sleep")).canonicalFilePath());
    first.reset(); // ends as a killed copy would: the file stays
    QCOMPARE(newLock()->tryAcquire(), InstanceLock::Result::Acquired);
}

// Copies that start and quit over and over, each removing the lock file as it quits, while
// others are between opening it and locking it: a lock taken on a file that was removed in
// between is no lock, and at no moment do two copies hold one.
void InstanceLockTest::neverTwoHoldersWhileCopiesComeAndGo() {
    // One place only, so that each start turns on the one file.
    QVERIFY(QDir(runtimeFolder()).removeRecursively());
    struct Shared {
        std::atomic<int> holders;
        std::atomic<int> overlaps;
        std::atomic<int> ready;
        std::atomic<int> refused;
        std::atomic<int> held;
    };
    void *memory =
        mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    QVERIFY(memory != MAP_FAILED);
    const auto unmap = qScopeGuard([memory] { munmap(memory, sizeof(Shared)); });
    auto *shared = new (memory) Shared{};
    constexpr int copies = 4;
    constexpr int maxStarts = 20000;
    constexpr int holds = 2000;
    std::vector<pid_t> children;
    for (int i = 0; i < copies; ++i) {
        const pid_t child = fork();
        if (child == 0) {
            // All at once, or the first may be done before the last has begun.
            shared->ready.fetch_add(1);
            while (shared->ready.load() < copies)
                sched_yield();
            for (int start = 0; start < maxStarts && shared->held.load() < holds; ++start) {
                auto lock = newLock();
                if (lock->tryAcquire() != InstanceLock::Result::Acquired) {
                    shared->refused.fetch_add(1);
                    continue;
                }
                shared->held.fetch_add(1);
                if (shared->holders.fetch_add(1) != 0)
                    shared->overlaps.fetch_add(1);
                sched_yield();
                shared->holders.fetch_sub(1);
                lock->release();
            }
            _exit(0);
        }
        QVERIFY(child > 0);
        children.push_back(child);
    }
    for (const pid_t child : children) {
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
    }
    QVERIFY(shared->held.load() > 0);
    // The copies kept each other out: they did run at the same time.
    QVERIFY(shared->refused.load() > 0);
    QCOMPARE(shared->overlaps.load(), 0);
}

// Starts of one user with any XDG_RUNTIME_DIR, HOME or cache folder (after su, sudo -u, from
// ssh or cron) meet the same lock, in the same place.
void InstanceLockTest::everyEnvironmentMeetsTheSameLock_data() {
    QTest::addColumn<QByteArray>("firstRuntime"); // "-": unset
    QTest::addColumn<QByteArray>("secondRuntime");
    QTest::addColumn<QByteArray>("secondHome");
    QTest::addColumn<QByteArray>("secondCache");
    const QByteArray desktop("@/root/run/user/UID");
    const QByteArray home("@/home");
    QTest::newRow("desktop, then unset") << desktop << QByteArray("-") << home << QByteArray("-");
    QTest::newRow("unset, then desktop") << QByteArray("-") << desktop << home << QByteArray("-");
    QTest::newRow("desktop, then relative")
        << desktop << QByteArray("run/user/UID") << home << QByteArray("-");
    QTest::newRow("desktop, then elsewhere")
        << desktop << QByteArray("@/elsewhere") << home << QByteArray("-");
    QTest::newRow("elsewhere, then desktop")
        << QByteArray("@/elsewhere") << desktop << home << QByteArray("-");
    QTest::newRow("desktop, then open to others")
        << desktop << QByteArray("@/open") << home << QByteArray("-");
    QTest::newRow("desktop, then another home and cache")
        << desktop << QByteArray("-") << QByteArray("@/other") << QByteArray("@/other/cache");
    QTest::newRow("desktop, then no home")
        << desktop << QByteArray("-") << QByteArray("-") << QByteArray("-");
    if (geteuid() == 0)
        QTest::newRow("desktop, then another user's")
            << desktop << QByteArray("@/theirs") << home << QByteArray("-");
}

void InstanceLockTest::everyEnvironmentMeetsTheSameLock() {
    QFETCH(QByteArray, firstRuntime);
    QFETCH(QByteArray, secondRuntime);
    QFETCH(QByteArray, secondHome);
    QFETCH(QByteArray, secondCache);
    makeFolder(temp->filePath(QStringLiteral("elsewhere")), 0700);
    makeFolder(temp->filePath(QStringLiteral("open")), 0755);
    makeFolder(temp->filePath(QStringLiteral("other")), 0700);
    makeFolder(temp->filePath(QStringLiteral("theirs")), 0700);
    QCOMPARE(chown(QFile::encodeName(temp->filePath(QStringLiteral("theirs"))).constData(), 65534,
                   65534) == 0,
             geteuid() == 0);
    const auto setOrUnset = [this](const char *variable, const QByteArray &value) {
        if (value == "-")
            qunsetenv(variable);
        else
            qputenv(variable, expand(value));
    };
    const QByteArray expected =
        QFile::encodeName(runtimeFolder() + QStringLiteral("/kojiban.lock"));

    setOrUnset("XDG_RUNTIME_DIR", firstRuntime);
    auto first = newLock();
    QCOMPARE(first->tryAcquire(), InstanceLock::Result::Acquired);
    QCOMPARE(first->path(), expected);

    setOrUnset("XDG_RUNTIME_DIR", secondRuntime);
    setOrUnset("HOME", secondHome);
    setOrUnset("XDG_CACHE_HOME", secondCache);
    auto second = newLock();
    QCOMPARE(second->tryAcquire(), InstanceLock::Result::HeldByCopy);
    first->release();
    QCOMPARE(second->tryAcquire(), InstanceLock::Result::Acquired);
    QCOMPARE(second->path(), expected);
    // Nothing was made where the environment points.
    for (const char *folder : {"elsewhere", "open", "other", "theirs"})
        QVERIFY2(QDir(temp->filePath(QLatin1String(folder))).isEmpty(), folder);
}

// A place that is not private to the user, or not where the system would put it, is skipped
// without being touched; whatever is left, both copies meet there.
void InstanceLockTest::placesThatCannotBeUsed_data() {
    QTest::addColumn<QString>("runtime");
    QTest::addColumn<QString>("shared");
    QTest::addColumn<QString>("expected"); // where the first lock lies: runtime, shared, fallback
    const bool root = geteuid() == 0;
    QTest::newRow("both usable") << "private"
                                 << "made"
                                 << "runtime";
    QTest::newRow("no runtime folder (no session)") << "missing"
                                                    << "made"
                                                    << "shared";
    QTest::newRow("runtime folder open to others") << "open"
                                                   << "made"
                                                   << "shared";
    // Enough to reach a socket inside, with group rights none.
    QTest::newRow("runtime folder that others may enter") << "enterable"
                                                          << "made"
                                                          << "shared";
    QTest::newRow("runtime folder is a file") << "file"
                                              << "made"
                                              << "shared";
    QTest::newRow("runtime folder is a link") << "link"
                                              << "made"
                                              << "shared";
    QTest::newRow("shared folder taken: a file") << "private"
                                                 << "file"
                                                 << "runtime";
    QTest::newRow("shared folder taken: a link") << "missing"
                                                 << "link"
                                                 << "fallback";
    QTest::newRow("shared folder open to others") << "missing"
                                                  << "open"
                                                  << "fallback";
    QTest::newRow("/tmp without its sticky bit") << "missing"
                                                 << "unsafe parent"
                                                 << "fallback";
    QTest::newRow("no /tmp") << "missing"
                             << "no parent"
                             << "fallback";
    if (root) {
        QTest::newRow("runtime folder of another user") << "theirs"
                                                        << "made"
                                                        << "shared";
        QTest::newRow("shared folder taken by another user") << "missing"
                                                             << "theirs"
                                                             << "fallback";
    }
}

void InstanceLockTest::placesThatCannotBeUsed() {
    QFETCH(QString, runtime);
    QFETCH(QString, shared);
    QFETCH(QString, expected);
    const QString linked = temp->filePath(QStringLiteral("linked"));
    makeFolder(linked, 0700);
    const auto plant = [&](const QString &path, const QString &what) {
        const QByteArray native = QFile::encodeName(path);
        if (what == "missing" || what == "made" || what == "private")
            return;
        if (what == "no parent") {
            QVERIFY(QDir(QFileInfo(path).path()).removeRecursively());
        } else if (what == "unsafe parent") {
            QCOMPARE(chmod(QFile::encodeName(QFileInfo(path).path()).constData(), 0777), 0);
        } else if (what == "open" || what == "enterable" || what == "theirs") {
            makeFolder(path, what == "open" ? 0755 : what == "enterable" ? 0701 : 0700);
            if (what == "theirs")
                QCOMPARE(chown(native.constData(), 65534, 65534), 0);
        } else if (what == "file") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else if (what == "link") {
            QVERIFY(QFile::link(linked, path));
        }
    };
    if (runtime != "private")
        QVERIFY(QDir(runtimeFolder()).removeRecursively());
    plant(runtimeFolder(), runtime);
    plant(sharedFolder(), shared);

    auto first = newLock();
    auto second = newLock();
    QCOMPARE(first->tryAcquire(), InstanceLock::Result::Acquired);
    const QString folder = expected == "runtime"  ? runtimeFolder()
                           : expected == "shared" ? sharedFolder()
                                                  : fallbackFolder();
    QCOMPARE(first->path(), QFile::encodeName(folder + QStringLiteral("/kojiban.lock")));
    QCOMPARE(second->tryAcquire(), InstanceLock::Result::HeldByCopy);
    QCOMPARE(second->ownFolders().value(0), QFile::encodeName(folder));
    // Nothing of ours in a folder that is not ours, nor through a link.
    QVERIFY(QDir(linked).isEmpty());
    if (runtime == "open" || runtime == "enterable" || runtime == "theirs")
        QVERIFY(QDir(runtimeFolder()).isEmpty());
    if (shared == "open" || shared == "theirs")
        QVERIFY(QDir(sharedFolder()).isEmpty());
    if (shared == "file")
        QVERIFY(QFileInfo(sharedFolder()).isFile());
    struct stat made {};
    QCOMPARE(stat(QFile::encodeName(folder).constData(), &made), 0);
    QCOMPARE(made.st_mode & 0777, 0700u);
}

// The runtime folder comes with the user's first session and goes with the last. A copy that
// started on either side of that still keeps the other out; one that is refused keeps nothing.
void InstanceLockTest::runtimeFolderComesAndGoes_data() {
    QTest::addColumn<bool>("comes");
    QTest::newRow("made after the first start") << true;
    QTest::newRow("removed after the first start") << false;
}

void InstanceLockTest::runtimeFolderComesAndGoes() {
    QFETCH(bool, comes);
    if (comes)
        QVERIFY(QDir(runtimeFolder()).removeRecursively());
    auto first = newLock();
    QCOMPARE(first->tryAcquire(), InstanceLock::Result::Acquired);
    if (comes)
        makeFolder(runtimeFolder(), 0700);
    else
        QVERIFY(QDir(runtimeFolder()).removeRecursively());

    auto second = newLock();
    QCOMPARE(second->tryAcquire(), InstanceLock::Result::HeldByCopy);
    QCOMPARE(second->ownFolders().value(0), QFile::encodeName(sharedFolder()));
    auto third = newLock();
    QCOMPARE(third->tryAcquire(), InstanceLock::Result::HeldByCopy);
    first->release();
    // The refused ones gave back what they had taken on the way.
    QCOMPARE(third->tryAcquire(), InstanceLock::Result::Acquired);
    QCOMPARE(second->tryAcquire(), InstanceLock::Result::HeldByCopy);
}

// Another user (or their program) takes /tmp/kojiban-<uid> before us: whatever they put there
// and whether the runtime folder is there at either start, only one copy runs. As root the
// squat is theirs; otherwise it is unusable by its kind or by being open to others.
void InstanceLockTest::anotherUserSquatsTheSharedFolder_data() {
    QTest::addColumn<QString>("squat");
    QTest::addColumn<QString>("runtime");  // there, appears, goes: between the first two starts
    QTest::addColumn<bool>("squatLeaves"); // taken away between the first two starts
    for (const char *squat : {"folder", "link", "file", "FIFO"})
        for (const char *runtime : {"there", "appears", "goes"})
            QTest::addRow("%s, runtime folder %s", squat, runtime)
                << QString::fromLatin1(squat) << QString::fromLatin1(runtime) << false;
    QTest::newRow("folder taken away, runtime folder appears") << "folder"
                                                               << "appears" << true;
    QTest::newRow("file taken away, runtime folder goes") << "file"
                                                          << "goes" << true;
}

void InstanceLockTest::anotherUserSquatsTheSharedFolder() {
    QFETCH(QString, squat);
    QFETCH(QString, runtime);
    QFETCH(bool, squatLeaves);
    const bool root = geteuid() == 0;
    const QString linked = temp->filePath(QStringLiteral("linked"));
    makeFolder(linked, 0700);
    const QByteArray path = QFile::encodeName(sharedFolder());
    if (squat == "folder") {
        makeFolder(sharedFolder(), root ? 0700 : 0755);
    } else if (squat == "link") {
        QVERIFY(QFile::link(linked, sharedFolder()));
    } else if (squat == "file") {
        QFile file(sharedFolder());
        QVERIFY(file.open(QIODevice::WriteOnly));
    } else {
        QCOMPARE(mkfifo(path.constData(), 0666), 0);
    }
    if (root)
        QCOMPARE(lchown(path.constData(), 65534, 65534), 0);
    struct stat before {};
    QCOMPARE(lstat(path.constData(), &before), 0);
    if (runtime == "appears")
        QVERIFY(QDir(runtimeFolder()).removeRecursively());

    auto first = newLock();
    QCOMPARE(first->tryAcquire(), InstanceLock::Result::Acquired);
    if (runtime == "appears")
        makeFolder(runtimeFolder(), 0700);
    else if (runtime == "goes")
        QVERIFY(QDir(runtimeFolder()).removeRecursively());
    if (squatLeaves)
        QVERIFY(squat == "folder" ? QDir(sharedFolder()).removeRecursively()
                                  : QFile::remove(sharedFolder()));

    auto second = newLock();
    QCOMPARE(second->tryAcquire(), InstanceLock::Result::HeldByCopy);
    auto third = newLock();
    QCOMPARE(third->tryAcquire(), InstanceLock::Result::HeldByCopy);
    first->release();
    QCOMPARE(second->tryAcquire(), InstanceLock::Result::Acquired);
    QCOMPARE(third->tryAcquire(), InstanceLock::Result::HeldByCopy);
    QCOMPARE(first->tryAcquire(), InstanceLock::Result::HeldByCopy);

    // What the other user put there is left as it was, and nothing of ours went through it.
    QVERIFY(QDir(linked).isEmpty());
    if (!squatLeaves) {
        struct stat after {};
        QCOMPARE(lstat(path.constData(), &after), 0);
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(after.st_mode, before.st_mode);
        QCOMPARE(after.st_uid, before.st_uid);
        if (squat == "folder")
            QVERIFY(QDir(sharedFolder()).isEmpty());
    }
}

// Whatever lies at the lock path, every copy still finds the one that runs, none waits, and
// the thing in the way stays as it was.
void InstanceLockTest::oddThingsAtTheLockPath_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("usedAsLock");
    QTest::newRow("empty file") << "empty" << true;
    QTest::newRow("garbage file") << "garbage" << true;
    QTest::newRow("folder") << "folder" << false;
    QTest::newRow("FIFO") << "fifo" << false;
    QTest::newRow("link to a file") << "link" << false;
    QTest::newRow("dangling link") << "dangling" << false;
    if (geteuid() == 0)
        QTest::newRow("file of another user") << "foreign" << false;
}

void InstanceLockTest::oddThingsAtTheLockPath() {
    QFETCH(QString, kind);
    QFETCH(bool, usedAsLock);
    const QString target = temp->filePath(QStringLiteral("target"));
    makeFolder(sharedFolder(), 0700);
    QList<QByteArray> paths;
    QList<struct stat> before;
    // The same thing in both system places.
    for (const QString &folder : {runtimeFolder(), sharedFolder()}) {
        const QString lockPath = folder + QStringLiteral("/kojiban.lock");
        const QByteArray path = QFile::encodeName(lockPath);
        if (kind == "empty" || kind == "garbage" || kind == "foreign") {
            QFile file(lockPath);
            QVERIFY(file.open(QIODevice::WriteOnly));
            if (kind == "garbage")
                file.write("\xff\0pid 99999\nhost\n", 16);
            file.close();
            if (kind == "foreign")
                QCOMPARE(chown(path.constData(), 65534, 65534), 0);
        } else if (kind == "folder") {
            QVERIFY(QDir().mkdir(lockPath));
        } else if (kind == "fifo") {
            QCOMPARE(mkfifo(path.constData(), 0600), 0);
        } else {
            if (kind == "link") {
                QFile file(target);
                QVERIFY(file.open(QIODevice::WriteOnly));
            }
            QVERIFY(QFile::link(target, lockPath));
        }
        struct stat info {};
        QCOMPARE(lstat(path.constData(), &info), 0);
        paths << path;
        before << info;
    }

    auto first = newLock();
    auto second = newLock();
    QCOMPARE(first->tryAcquire(), InstanceLock::Result::Acquired);
    QCOMPARE(first->path(), QFile::encodeName((usedAsLock ? runtimeFolder() : fallbackFolder()) +
                                              QStringLiteral("/kojiban.lock")));
    QCOMPARE(second->tryAcquire(), InstanceLock::Result::HeldByCopy);
    if (!usedAsLock) {
        for (qsizetype i = 0; i < paths.size(); ++i) {
            struct stat after {};
            QCOMPARE(lstat(paths[i].constData(), &after), 0);
            QCOMPARE(after.st_ino, before[i].st_ino);
            QCOMPARE(after.st_mode, before[i].st_mode);
            QCOMPARE(after.st_size, before[i].st_size);
        }
        struct stat folder {};
        QCOMPARE(stat(QFile::encodeName(fallbackFolder()).constData(), &folder), 0);
        QCOMPARE(folder.st_mode & 0777, 0700u);
    }
    if (kind == "link")
        QCOMPARE(QFileInfo(target).size(), 0);
    if (kind == "dangling") // followed, the link would have made its target
        QVERIFY(!QFileInfo::exists(target));
}

// Folders are the file system's bytes: a root or a home whose name is not valid UTF-8 leads to
// that very folder, and nothing is made under the name it would have as text.
void InstanceLockTest::foldersNamedInAnotherEncoding_data() {
    QTest::addColumn<QByteArray>("rootName"); // below the temporary folder; empty: the usual one
    QTest::addColumn<QByteArray>("homeName");
    QTest::addColumn<QByteArray>("expected"); // the folder of the lock; '@', UID as in expand()
    QTest::newRow("root not valid UTF-8")
        << QByteArray("r\xff\xfe") << QByteArray() << QByteArray("@/r\xff\xfe/run/user/UID");
    QTest::newRow("home not valid UTF-8, no system place")
        << QByteArray() << QByteArray("h\xff\xfe") << QByteArray("@/h\xff\xfe/.cache/kojiban");
}

void InstanceLockTest::foldersNamedInAnotherEncoding() {
    QFETCH(QByteArray, rootName);
    QFETCH(QByteArray, homeName);
    QFETCH(QByteArray, expected);
    const QByteArray temporary = QFile::encodeName(temp->path());
    // QTemporaryDir takes names as text, and would leave these behind.
    const auto removeMade = qScopeGuard([&] {
        std::error_code ignored;
        for (const QByteArray &name : {rootName, homeName})
            if (!name.isEmpty())
                std::filesystem::remove_all((temporary + '/' + name).toStdString(), ignored);
    });
    QByteArray lockRoot = QFile::encodeName(root());
    if (!rootName.isEmpty()) {
        lockRoot = temporary + '/' + rootName;
        const QByteArray run = lockRoot + "/run/user/" + uid().toLatin1();
        for (const QByteArray &folder :
             {lockRoot, lockRoot + "/run", lockRoot + "/run/user", run, lockRoot + "/tmp"})
            QCOMPARE(mkdir(folder.constData(), 0700), 0);
        QCOMPARE(chmod((lockRoot + "/tmp").constData(), 01777), 0);
    }
    if (!homeName.isEmpty()) {
        // Neither system place can be used: only the home is left.
        QVERIFY(QDir(runtimeFolder()).removeRecursively());
        QVERIFY(QDir(root() + QStringLiteral("/tmp")).removeRecursively());
        const QByteArray home = temporary + '/' + homeName;
        QCOMPARE(mkdir(home.constData(), 0700), 0);
        qputenv("HOME", home);
    }
    expected = expand(expected);

    UserInstanceLock first(QStringLiteral("kojiban"), lockRoot);
    UserInstanceLock second(QStringLiteral("kojiban"), lockRoot);
    QCOMPARE(first.tryAcquire(), InstanceLock::Result::Acquired);
    QCOMPARE(first.path(), expected + "/kojiban.lock");
    QCOMPARE(access(first.path().constData(), F_OK), 0);
    QCOMPARE(second.tryAcquire(), InstanceLock::Result::HeldByCopy);
    QCOMPARE(second.ownFolders().value(0), expected);
    first.release();
    QVERIFY(access((expected + "/kojiban.lock").constData(), F_OK) != 0); // nothing left behind
    QCOMPARE(second.tryAcquire(), InstanceLock::Result::Acquired);
    // Taken as text, each of those bytes would have become U+FFFD.
    QByteArray asText = temporary + '/' + (rootName.isEmpty() ? homeName : rootName);
    QVERIFY(access(asText.replace("\xff\xfe", "\xef\xbf\xbd\xef\xbf\xbd").constData(), F_OK) != 0);
}

// With no usable place at all the program is not kept out, and the user is told what is in
// the way and where, and which folder the environment does not name when that matters. What
// another user put in /tmp is named with its owner, once, as worked around: only they or root
// could take it away.
void InstanceLockTest::noPlaceForALockIsExplained_data() {
    QTest::addColumn<QByteArray>("home"); // "-": unset
    QTest::addColumn<bool>("runtimeMissing");
    QTest::addColumn<bool>("sharedTheirs"); // only as root
    QTest::addColumn<QString>("last");      // the last line about the fallback, and the advice
    const QString tryAgain = QStringLiteral("@/home/.cache/kojiban is not a folder\nKojiban "
                                            "starts all the same. Remove what is in the way so "
                                            "that it can tell again.");
    QTest::newRow("things in the way") << QByteArray("@/home") << false << false << tryAgain;
    QTest::newRow("no runtime folder") << QByteArray("@/home") << true << false << tryAgain;
    if (geteuid() == 0)
        QTest::newRow("another user's file in /tmp")
            << QByteArray("@/home") << true << true << tryAgain;
    const QString advice = QStringLiteral("\nKojiban starts all the same. Remove what is in the "
                                          "way, or start it from your desktop session, so that "
                                          "it can tell again.");
    QTest::newRow("no home") << QByteArray("-") << false << false
                             << QStringLiteral("HOME (your home folder) is not set") + advice;
    QTest::newRow("relative home")
        << QByteArray("home") << false << false
        << QStringLiteral("HOME (your home folder) is not an absolute path: home") + advice;
}

void InstanceLockTest::noPlaceForALockIsExplained() {
    QFETCH(QByteArray, home);
    QFETCH(bool, runtimeMissing);
    QFETCH(bool, sharedTheirs);
    QFETCH(QString, last);
    if (runtimeMissing)
        QVERIFY(QDir(runtimeFolder()).removeRecursively());
    else
        QVERIFY(QDir().mkdir(runtimeFolder() + QStringLiteral("/kojiban.lock")));
    QFile squatter(sharedFolder());
    QVERIFY(squatter.open(QIODevice::WriteOnly));
    squatter.close();
    if (sharedTheirs)
        QCOMPARE(chown(QFile::encodeName(sharedFolder()).constData(), 65534, 65534), 0);
    QDir().mkpath(temp->filePath(QStringLiteral("home/.cache")));
    QFile blocker(fallbackFolder());
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    if (home == "-")
        qunsetenv("HOME");
    else
        qputenv("HOME", expand(home));
    // The runtime folder the environment names plays no part, and is not spoken of.
    qunsetenv("XDG_RUNTIME_DIR");

    auto lock = newLock();
    QCOMPARE(lock->tryAcquire(), InstanceLock::Result::Unavailable);
    const QString runtimeLine =
        runtimeFolder() + (runtimeMissing ? QStringLiteral(" is missing\n")
                                          : QStringLiteral("/kojiban.lock is a folder\n"));
    const QString sharedLine =
        sharedFolder() + (sharedTheirs ? QStringLiteral(" is a file of another user, nobody; "
                                                        "Kojiban works around it\n")
                                       : QStringLiteral(" is not a folder\n"));
    QCOMPARE(lock->problem(),
             QStringLiteral("Kojiban cannot tell whether it is already running, because "
                            "something is in the way of its lock file:\n") +
                 runtimeLine + sharedLine + last.replace(QLatin1Char('@'), temp->path()));
}

QTEST_GUILESS_MAIN(InstanceLockTest)
#include "test_instance_lock.moc"
