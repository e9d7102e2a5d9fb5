/*
 * Tests the program's operating-system services against the real kernel and file system: the
 * random source, and the settings file's location, round trip and refusal to touch anything that
 * is not a small plain text file. Each test gets a fresh temporary home. init points
 * XDG_CONFIG_HOME and HOME into it, and cleanup deletes it by its raw bytes. Failure cases that
 * cannot be undone in a process, seccomp filters and a zero file size limit, run in a forked
 * child. The child's exit code reports what the write returned. Attribute flags are set and
 * cleared around a write in the test process itself.
 */
#include "os/system/ini_settings_file.h"
#include "os/system/mersenne_random_source.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <linux/filter.h>
#include <linux/fs.h>
#include <linux/seccomp.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

using namespace kojiban;

namespace {

// Sets an attribute flag (chattr) for as long as it lives; `set` tells whether it could.
struct AttributeFlag {
    // The path is kept as encoded bytes and the flag is recorded, so the destructor clears exactly
    // the bit it set. When setting fails, `set` stays false and the destructor leaves the file's
    // flags as they are.
    AttributeFlag(const QString &path, int flag)
        : path_(QFile::encodeName(path)) {
        set = change(flag, true);
        flag_ = flag;
    }
    ~AttributeFlag() {
        if (set)
            change(flag_, false);
    }
    bool set = false;

private:
    // Reads the flag word, turns one bit on or off and writes it back, all through one descriptor.
    // The comma expression updates `flags` before the second ioctl runs. The && chain skips both
    // ioctls when open failed. Any failure, such as no attribute support or no permission, yields
    // false.
    bool change(int flag, bool on) const {
        const int fd = open(path_.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        int flags = 0;
        const bool done =
            fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
            (flags = on ? flags | flag : flags & ~flag, ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
        // The descriptor is closed whether or not the ioctls succeeded.
        if (fd >= 0)
            close(fd);
        return done;
    }
    QByteArray path_;
    int flag_ = 0;
};

// F_OK asks only whether the name resolves, without checking permissions. access follows links, so
// a dangling link counts as absent.
bool exists(const QByteArray &path) {
    return access(path.constData(), F_OK) == 0;
}

// From here on every rename in this process fails as in an append-only folder: new files may
// be made, but none may take another's name.
// Makes the given system calls fail with `error` in this process, from now on.
bool refuseCallsInThisProcess(std::initializer_list<long> calls, int error) {
    // The classic BPF program first loads the system call number. For each listed call, a jump
    // falls through to an errno return on a match and skips over it otherwise. The last
    // instruction allows everything else. For the three rename calls that makes 1 + 3 × 2 + 1 = 8
    // instructions.
    std::vector<sock_filter> filter = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr))};
    for (const long call : calls) {
        filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __u32(call), 0, 1));
        // SECCOMP_RET_ERRNO carries the error number in its low bits, so a refused call returns -1
        // with errno set to `error` and never runs.
        filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | __u32(error)));
    }
    filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    const sock_fprog program{static_cast<unsigned short>(filter.size()), filter.data()};
    // No-new-privileges must be set first, or an unprivileged process may not install a filter.
    // The filter then stays for the life of the process, which is why these helpers are only
    // called in a forked child.
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// SYS_rename does not exist on every architecture, so it is listed only where defined; renameat
// and renameat2 are listed everywhere.
bool refuseRenamesInThisProcess() {
    return refuseCallsInThisProcess(
        {
#ifdef SYS_rename
            long(SYS_rename),
#endif
            long(SYS_renameat), long(SYS_renameat2)},
        EPERM);
}

// A refused close never runs, so every descriptor the child closes stays open. The child exits
// right after its one write, so none pile up.
bool failClosesInThisProcess() {
    return refuseCallsInThisProcess({long(SYS_close)}, EIO);
}

// A disk that cannot keep what was written: the data would be lost after a crash.
bool failSyncsInThisProcess() {
    // All three flush calls are listed, so none of them can report the data as kept.
    return refuseCallsInThisProcess({long(SYS_fsync), long(SYS_fdatasync), long(SYS_syncfs)}, EIO);
}

} // namespace

// The real services, each in a private temporary home.
class OsServicesTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void randomValuesStayBelowOne();
    void seedsFromTheClockDiffer();
    void settingsRoundTrip();
    void foreignSettingsFileIsLeftAlone_data();
    void foreignSettingsFileIsLeftAlone();
    void linkToARegularFileIsFollowed();
    void failedWriteKeepsTheOldFile_data();
    void failedWriteKeepsTheOldFile();
    void writeKeepsThePermissions_data();
    void writeKeepsThePermissions();
    void settingsLocation_data();
    void settingsLocation();

private:
    std::unique_ptr<QTemporaryDir> home;
    // The path where the settings file lands under init's XDG_CONFIG_HOME. settingsLocation builds
    // its own expected paths instead.
    QString configFile() const {
        return home->path() + QStringLiteral("/config/kojiban/kojiban.conf");
    }
};

void OsServicesTest::init() {
    // A new temporary folder for each test function and data row, so no file from one case is seen
    // by the next.
    home = std::make_unique<QTemporaryDir>();
    QVERIFY(home->isValid());
    qputenv("XDG_CONFIG_HOME", (home->path() + QStringLiteral("/config")).toLocal8Bit());
    QDir(home->path()).mkpath(QStringLiteral("home"));
    qputenv("HOME", (home->path() + QStringLiteral("/home")).toLocal8Bit());
    // Clears XDG_CACHE_HOME so a value from the outer environment does not reach the tests.
    qunsetenv("XDG_CACHE_HOME");
}

// Byte for byte: QTemporaryDir cannot remove a name that is not valid text.
void OsServicesTest::cleanup() {
    // Any attribute flag is already cleared by now, since AttributeFlag goes out of scope inside
    // the test, so nothing here stays immutable or append-only.
    std::filesystem::remove_all(QFile::encodeName(home->path()).toStdString());
}

void OsServicesTest::randomValuesStayBelowOne() {
    MersenneRandomSource random;
    float largest = 0.0f;
    // 200 seeds times 5000 draws gives a million values, each checked to lie in [0, 1).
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
    // Either of the first two pairs differing is enough, so one chance tie between the generators
    // does not fail the test. Both seeds are read back to back, so this shows that nearby clock
    // readings still give different streams.
    QVERIFY(first.next() != second.next() || first.next() != second.next());
}

void OsServicesTest::settingsRoundTrip() {
    IniSettingsFile store(QStringLiteral("kojiban"));
    // The name given to the constructor decides both the folder and the file name below
    // XDG_CONFIG_HOME.
    QCOMPARE(store.fileName(), configFile());
    // A missing file reads as a default StoredEntry, not as foreign.
    QCOMPARE(store.read("Settings", "Duration"), StoredEntry{});
    QVERIFY(store.write("Settings", "Duration", QStringLiteral("2026-12-13T10:11:12")));
    const StoredEntry date{StoredEntry::State::Text, QStringLiteral("2026-12-13T10:11:12")};
    QCOMPARE(IniSettingsFile(QStringLiteral("kojiban")).read("Settings", "Duration"), date);
    // QSettings parses the same file in INI format, so the file is ordinary INI with the key
    // Duration in group Settings.
    QCOMPARE(QSettings(configFile(), QSettings::IniFormat).value("Settings/Duration").toString(),
             date.text);
    // Only the settings file is left in its folder: no temporary or backup file survives a
    // successful write.
    QCOMPARE(
        QDir(QFileInfo(configFile()).path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
        QStringList{QStringLiteral("kojiban.conf")});
}

// Anything at the settings path that is not a regular text file of modest size: read as not
// ours, at once and with a bounded read, and never written through or replaced.
void OsServicesTest::foreignSettingsFileIsLeftAlone_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("content");
    // The explicit lengths keep the embedded NUL bytes, where the plain C-string constructor would
    // stop at the first one. The 32-byte row below relies on the same thing.
    QTest::newRow("binary garbage")
        << "file" << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xfe", 18);
    QTest::newRow("not UTF-8") << "file" << QByteArray("[Settings]\nDuration=\xe9t\xe9\n");
    QTest::newRow("a NUL in good UTF-8")
        << "file" << QByteArray("[Settings]\nDuration=2026-01-01\0\n", 32);
    // A valid entry followed by 64 KiB of padding, so its size alone makes the file foreign.
    QTest::newRow("too large to be ours")
        << "file" << QByteArray("[Settings]\nDuration=2020-01-01\n") + QByteArray(64 * 1024, 'x');
    QTest::newRow("folder") << "folder" << QByteArray();
    QTest::newRow("FIFO") << "fifo" << QByteArray();
    QTest::newRow("socket") << "socket" << QByteArray();
    // Links to character devices that never reach end of file, so an unbounded read of them would
    // not return.
    QTest::newRow("link to /dev/zero") << "link" << QByteArray("/dev/zero");
    QTest::newRow("link to /dev/urandom") << "link" << QByteArray("/dev/urandom");
}

void OsServicesTest::foreignSettingsFileIsLeftAlone() {
    QFETCH(QString, kind);
    QFETCH(QByteArray, content);
    QDir().mkpath(QFileInfo(configFile()).path());
    const QByteArray path = QFile::encodeName(configFile());
    // Kept open until the end, so the bound socket stays live while the store looks at it.
    int socketFd = -1;
    if (kind == "file") {
        QFile file(configFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    } else if (kind == "folder") {
        QVERIFY(QDir().mkdir(configFile()));
    } else if (kind == "fifo") {
        QCOMPARE(mkfifo(path.constData(), 0600), 0);
    } else if (kind == "socket") {
        socketFd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // sun_path must keep a terminating NUL from the zeroed address, so the path has to be
        // strictly shorter than the field.
        QVERIFY(path.size() < qsizetype(sizeof address.sun_path));
        std::memcpy(address.sun_path, path.constData(), path.size());
        QCOMPARE(bind(socketFd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    } else {
        QVERIFY(QFile::link(QString::fromLatin1(content), configFile()));
    }
    struct stat before {};
    // lstat looks at the name itself, not at a link's target. The inode and type bits taken here
    // show whether the store replaced or changed the thing at that name.
    QCOMPARE(lstat(path.constData(), &before), 0);

    IniSettingsFile store(QStringLiteral("kojiban"));
    // Foreign marks a path that exists but is not a file the store will use. An absent file reads
    // as the default state instead.
    QCOMPARE(store.read("Settings", "Duration").state, StoredEntry::State::Foreign);
    QVERIFY(!store.write("Settings", "Duration", QStringLiteral("2026-12-13T10:11:12")));
    struct stat after {};
    QCOMPARE(lstat(path.constData(), &after), 0);
    // The same inode means nothing was renamed over the name. The same mode means neither the type
    // nor the permissions changed.
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_mode, before.st_mode);
    if (kind == "file") {
        QFile file(configFile());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), content);
    }
    // That thing alone, and no file of ours beside it.
    QCOMPARE(QDir(QFileInfo(configFile()).path())
                 .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("kojiban.conf")});
    // Closing the socket leaves its file behind, and cleanup removes it with the rest of the home.
    if (socketFd >= 0)
        close(socketFd);
}

// A settings file kept elsewhere and linked in (as dotfile managers do) is still ours.
void OsServicesTest::linkToARegularFileIsFollowed() {
    const QString elsewhere = home->filePath(QStringLiteral("dotfiles/kojiban.conf"));
    QDir().mkpath(QFileInfo(elsewhere).path());
    QDir().mkpath(QFileInfo(configFile()).path());
    QFile file(elsewhere);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[Settings]\nDuration=2026-01-01\n");
    file.close();
    // Makes configFile a symbolic link to the real file kept elsewhere.
    QVERIFY(QFile::link(elsewhere, configFile()));

    IniSettingsFile store(QStringLiteral("kojiban"));
    QCOMPARE(store.read("Settings", "Duration"),
             (StoredEntry{StoredEntry::State::Text, QStringLiteral("2026-01-01")}));
    QVERIFY(store.write("Settings", "Duration", QStringLiteral("2026-12-13T10:11:12")));
    // The link itself survives, so the store wrote through to the target rather than putting a new
    // file in the link's place.
    QVERIFY(QFileInfo(configFile()).isSymLink());
    // The QFile still names the real file, so reading it shows the new content in the exact layout
    // the store writes.
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("[Settings]\nDuration=2026-12-13T10:11:12\n"));
}

// A write that fails keeps the old file whole, says it failed and leaves nothing new behind:
// the data cut short (a file size limit, as a full disk would), the finished file refused the
// old one's place (renames refused), a disk that cannot say the data is kept (sync fails), a
// folder that keeps every new name (append-only), a file that cannot be replaced (immutable).
void OsServicesTest::failedWriteKeepsTheOldFile_data() {
    QTest::addColumn<QString>("cause");
    QTest::addColumn<bool>("hadFile");
    QTest::newRow("data cut short") << "limit" << true;
    QTest::newRow("rename refused") << "no rename" << true;
    QTest::newRow("sync fails") << "no sync" << true;
    QTest::newRow("sync fails, first write") << "no sync" << false;
    QTest::newRow("close fails") << "no close" << true;
    QTest::newRow("append-only folder") << "append-only" << true;
    QTest::newRow("append-only folder, first write") << "append-only" << false;
    QTest::newRow("immutable file") << "immutable" << true;
}

void OsServicesTest::failedWriteKeepsTheOldFile() {
    QFETCH(QString, cause);
    QFETCH(bool, hadFile);
    const QString folder = QFileInfo(configFile()).path();
    QDir().mkpath(folder);
    const QByteArray old("[Settings]\nDuration=2026-01-01\n");
    QFile file(configFile());
    if (hadFile) {
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(old);
        file.close();
    }
    bool written = true;
    // These causes cannot be undone in this process, so the write runs in a forked child. Exit 2
    // means the filter could not be installed, 1 that the write reported success, and 0 that it
    // reported failure.
    if (cause == "limit" || cause == "no rename" || cause == "no sync" || cause == "no close") {
        const pid_t child = fork();
        if (child == 0) {
            if (cause == "no rename") {
                if (!refuseRenamesInThisProcess())
                    _exit(2);
            } else if (cause == "no sync") {
                if (!failSyncsInThisProcess())
                    _exit(2);
            } else if (cause == "no close") {
                // Network file systems report a failed write only there.
                if (!failClosesInThisProcess())
                    _exit(2);
            } else {
                // Ignoring SIGXFSZ makes a write past the limit fail with an error instead of
                // killing the child. A limit of 0 means no byte can be written to any file.
                signal(SIGXFSZ, SIG_IGN);
                const rlimit none{0, 0};
                setrlimit(RLIMIT_FSIZE, &none);
            }
            IniSettingsFile store(QStringLiteral("kojiban"));
            // _exit skips destructors and the test framework's teardown in the child, so only the
            // parent reports results.
            _exit(store.write("Settings", "Duration", QStringLiteral("2026-12-13T10:11:12")) ? 1
                                                                                             : 0);
        }
        int status = 0;
        // The child must exit normally; a crash or a signal fails the test here.
        QCOMPARE(waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        QVERIFY2(WEXITSTATUS(status) != 2, "system calls could not be refused here");
        written = WEXITSTATUS(status) != 0;
    } else {
        const bool onFolder = cause == "append-only";
        // The flag goes on the folder for the append-only rows and on the file for the immutable
        // row. It is cleared when this block ends, before the checks below run.
        const AttributeFlag flag(onFolder ? folder : configFile(),
                                 onFolder ? FS_APPEND_FL : FS_IMMUTABLE_FL);
        if (!flag.set)
            QSKIP("setting a file attribute needs CAP_LINUX_IMMUTABLE and a file system with them");
        IniSettingsFile store(QStringLiteral("kojiban"));
        written = store.write("Settings", "Duration", QStringLiteral("2026-12-13T10:11:12"));
    }
    // Every cause must make the write report failure.
    QVERIFY(!written);
    // Hidden files are listed too, so a leftover temporary file, dotted or not, fails the
    // comparison. A first write that fails must leave the folder empty.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden),
             hadFile ? QStringList{QStringLiteral("kojiban.conf")} : QStringList());
    if (hadFile) {
        // The old content is still there byte for byte.
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), old);
    }
}

// A settings file that its owner closed to others stays so after a write.
void OsServicesTest::writeKeepsThePermissions_data() {
    QTest::addColumn<int>("mode");
    QTest::newRow("owner only") << 0600;
    QTest::newRow("group may read") << 0640;
}

void OsServicesTest::writeKeepsThePermissions() {
    QFETCH(int, mode);
    QDir().mkpath(QFileInfo(configFile()).path());
    QFile file(configFile());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[Settings]\nDuration=2026-01-01\n");
    file.close();
    const QByteArray path = QFile::encodeName(configFile());
    // The mode is set after the file is written, so it does not depend on the umask.
    QCOMPARE(chmod(path.constData(), mode_t(mode)), 0);
    QVERIFY(IniSettingsFile(QStringLiteral("kojiban"))
                .write("Settings", "Duration", QStringLiteral("2026-12-13T10:11:12")));
    struct stat info {};
    QCOMPARE(stat(path.constData(), &info), 0);
    // 07777 keeps the permission bits plus the set-id and sticky bits, so a change to any of them
    // shows.
    QCOMPARE(int(info.st_mode & 07777), mode);
    QCOMPARE(IniSettingsFile(QStringLiteral("kojiban")).read("Settings", "Duration").text,
             QStringLiteral("2026-12-13T10:11:12"));
}

// A relative XDG_CONFIG_HOME is ignored; the file read is always the file written, and never
// one in the current folder.
void OsServicesTest::settingsLocation_data() {
    QTest::addColumn<QByteArray>("configHome");
    QTest::addColumn<QByteArray>("homeDir");
    QTest::addColumn<QByteArray>("expected"); // below the temporary home; empty: no place
    // settingsLocation replaces each '@' with the temporary root's bytes.
    QTest::newRow("absolute") << QByteArray("@/xdg") << QByteArray("@/home")
                              << QByteArray("/xdg/kojiban/kojiban.conf");
    QTest::newRow("relative") << QByteArray("xdg") << QByteArray("@/home")
                              << QByteArray("/home/.config/kojiban/kojiban.conf");
    QTest::newRow("unset") << QByteArray() << QByteArray("@/home")
                           << QByteArray("/home/.config/kojiban/kojiban.conf");
    // The very folder that the bytes name, not one named after their decoding.
    QTest::newRow("home not valid UTF-8") << QByteArray() << QByteArray("@/h\xff\xfe")
                                          << QByteArray("/h\xff\xfe/.config/kojiban/kojiban.conf");
    // With both XDG_CONFIG_HOME and HOME relative, the store has no place. The path is empty, the
    // read is foreign and the write is refused.
    QTest::newRow("relative, no home") << QByteArray("xdg") << QByteArray("home") << QByteArray();
}

void OsServicesTest::settingsLocation() {
    QFETCH(QByteArray, configHome);
    QFETCH(QByteArray, homeDir);
    QFETCH(QByteArray, expected);
    const QByteArray root = QFile::encodeName(home->path());
    // replace changes the fetched copy in place and returns it, so the environment gets the
    // expanded value.
    qputenv("XDG_CONFIG_HOME", configHome.replace('@', root));
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", homeDir.replace('@', root));
    const QString oldCwd = QDir::currentPath();
    QDir().mkpath(home->filePath(QStringLiteral("cwd")));
    // Working from an empty cwd folder lets the test catch any relative path the store might use.
    QDir::setCurrent(home->filePath(QStringLiteral("cwd")));

    IniSettingsFile store(QStringLiteral("kojiban"));
    const QByteArray fileName = store.path();
    const StoredEntry first = store.read("Settings", "Duration");
    const bool written = store.write("Settings", "Duration", QStringLiteral("2026-12-13"));
    const StoredEntry again = store.read("Settings", "Duration");
    // HOME and the working folder are restored here. XDG_CONFIG_HOME need not be, since init sets
    // it again before the next case.
    QDir::setCurrent(oldCwd);
    qputenv("HOME", oldHome);

    // Nothing was created in the working folder, in any row.
    QVERIFY(QDir(home->filePath(QStringLiteral("cwd"))).isEmpty());
    if (expected.isEmpty()) {
        QCOMPARE(fileName, QByteArray());
        QCOMPARE(first.state, StoredEntry::State::Foreign);
        QVERIFY(!written);
        return;
    }
    QCOMPARE(fileName, root + expected);
    QCOMPARE(first, StoredEntry{});
    QVERIFY(written);
    QCOMPARE(again, (StoredEntry{StoredEntry::State::Text, QStringLiteral("2026-12-13")}));
    // exists checks the raw bytes, so the file sits at exactly the path named.
    QVERIFY(exists(fileName));
    // No folder was made under a re-encoded spelling of the non-UTF-8 name.
    QVERIFY(!exists(root + "/h\xef\xbf\xbd\xef\xbf\xbd"));
}

QTEST_GUILESS_MAIN(OsServicesTest)
#include "test_os_services.moc"
