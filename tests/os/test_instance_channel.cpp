#include "os/system/local_socket_channel.h"
#include "os/system/user_instance_lock.h"

#include "doubles/doubles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QtTest>

#include <filesystem>
#include <memory>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace kojiban;
using namespace std::chrono_literals;

// The running copy's channel on a made-up root, with real sockets: what a later start, or
// anything else that connects, gets from it.
class InstanceChannelTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void requestHandling_data();
    void requestHandling();
    void activationIsHandedOver_data();
    void activationIsHandedOver();
    void silentCrowdKeepsNobodyOut();
    void acknowledgedOnceComeForward();
    void olderCopyCostsTheBoundedWaitOnly();
    void laterStartAsksTheRunningCopy();
    void socketOfAKilledCopyIsTakenOver();
    void onlyTheLockHolderListens();
    void nobodyListening();
    void closeRemovesTheSocket();
    void closeEndsTheConnectionsStillOpen();
    void onlyThisUserGetsIn();
    void noSocketWhereTheFolderIsNotText();
    void socketPathTooLongForTheFallback_data();
    void socketPathTooLongForTheFallback();

private:
    std::unique_ptr<QTemporaryDir> temp;
    std::unique_ptr<UserInstanceLock> lock;
    std::unique_ptr<LocalSocketChannel> channel;
    // A connection's time runs out only when the test says so.
    std::unique_ptr<test::FakeClock> clock;
    int calls = 0;
    UserActivation received;

    QString root() const { return temp->filePath(QStringLiteral("root")); }
    QString socketPath() const {
        return root() + QStringLiteral("/run/user/") + QString::number(geteuid()) +
               QStringLiteral("/kojiban.socket");
    }
    std::unique_ptr<UserInstanceLock> newLock() const {
        return std::make_unique<UserInstanceLock>(QStringLiteral("kojiban"),
                                                  QFile::encodeName(root()));
    }
    // A running copy: the lock, and a channel that counts the requests.
    // A later start in a child process: exits 0 once heard back, and, given a mark, only if the
    // running copy made it before answering; 1 when nobody answered, 2 without a running copy,
    // 3 when the answer came before the mark.
    pid_t askFromAnotherProcess(const UserActivation &activation, const QString &mark = {}) {
        const pid_t child = fork();
        if (child != 0)
            return child;
        auto later = newLock();
        if (later->tryAcquire() != InstanceLock::Result::HeldByCopy)
            _exit(2);
        LocalSocketChannel asking(*later, QStringLiteral("kojiban"), *clock);
        if (!asking.askRunningCopy(activation))
            _exit(1);
        _exit(mark.isEmpty() || QFileInfo::exists(mark) ? 0 : 3);
    }
    static int exitStatusOf(pid_t child) {
        int status = 0;
        if (waitpid(child, &status, 0) != child || !WIFEXITED(status))
            return -1;
        return WEXITSTATUS(status);
    }

    void startRunningCopy(std::chrono::milliseconds patience) {
        lock = newLock();
        QCOMPARE(lock->tryAcquire(), InstanceLock::Result::Acquired);
        channel = std::make_unique<LocalSocketChannel>(*lock, QStringLiteral("kojiban"), *clock,
                                                       patience);
        channel->listen([this](const UserActivation &activation) {
            ++calls;
            received = activation;
        });
        QCOMPARE(channel->path(), socketPath());
    }
};

void InstanceChannelTest::init() {
    temp = std::make_unique<QTemporaryDir>();
    QVERIFY(temp->isValid());
    const QString runtime = root() + QStringLiteral("/run/user/") + QString::number(geteuid());
    QVERIFY(QDir().mkpath(runtime));
    QVERIFY(QDir().mkpath(root() + QStringLiteral("/tmp")));
    QCOMPARE(chmod(QFile::encodeName(runtime).constData(), 0700), 0);
    QCOMPARE(chmod(QFile::encodeName(root() + QStringLiteral("/tmp")).constData(), 01777), 0);
    qputenv("HOME", QFile::encodeName(temp->filePath(QStringLiteral("home"))));
    clock = std::make_unique<test::FakeClock>();
    calls = 0;
}

void InstanceChannelTest::cleanup() {
    channel.reset();
    lock.reset();
    clock.reset();
}

// Only the request, whole up to its line end, is taken and acknowledged; everything else is
// dropped unanswered, at once when the bytes cannot be the request, else when the client ends or
// its time is up.
void InstanceChannelTest::requestHandling_data() {
    QTest::addColumn<QList<QByteArray>>("writes");
    QTest::addColumn<bool>("ends");      // the client ends its side after writing
    QTest::addColumn<bool>("waitedOut"); // only the end of its time closes it
    QTest::addColumn<int>("expected");
    const QByteArray request = LocalSocketChannel::request;
    QList<QByteArray> bytes;
    for (char c : request)
        bytes << QByteArray(1, c);
    QTest::newRow("the request") << QList<QByteArray>{request} << true << false << 1;
    QTest::newRow("the request in two writes")
        << QList<QByteArray>{request.left(7), request.mid(7)} << true << false << 1;
    QTest::newRow("the request byte by byte") << bytes << true << false << 1;
    // The line end completes it: the client stays to hear the acknowledgement.
    QTest::newRow("the request, never ended") << QList<QByteArray>{request} << false << false << 1;
    QTest::newRow("nothing, ended") << QList<QByteArray>{} << true << false << 0;
    QTest::newRow("nothing, never ended") << QList<QByteArray>{} << false << true << 0;
    QTest::newRow("a wrong first byte, then silence")
        << QList<QByteArray>{"x"} << false << false << 0;
    QTest::newRow("a wrong byte after a right start, then silence")
        << QList<QByteArray>{request.left(7) + "x"} << false << false << 0;
    QTest::newRow("the request twice")
        << QList<QByteArray>{request + request} << true << false << 0;
    QTest::newRow("the request and one byte more")
        << QList<QByteArray>{request + "x"} << true << false << 0;
    QTest::newRow("the request without its line end")
        << QList<QByteArray>{request.chopped(1)} << true << false << 0;
    QTest::newRow("the request in capitals")
        << QList<QByteArray>{request.toUpper()} << true << false << 0;
    QTest::newRow("a web request")
        << QList<QByteArray>{"GET / HTTP/1.1\r\nHost: localhost\r\n\r\n"} << true << false << 0;
    QTest::newRow("binary") << QList<QByteArray>{QByteArray("\0\xff\xfe\x01kojiban", 11)} << true
                            << false << 0;
    QTest::newRow("a NUL inside the request")
        << QList<QByteArray>{QByteArray(request).replace(' ', '\0')} << true << false << 0;
    QTest::newRow("a long stream")
        << QList<QByteArray>{QByteArray(4 << 20, 'k')} << false << false << 0;
    QTest::newRow("the request, then a long stream")
        << QList<QByteArray>{request, QByteArray(4 << 20, 'k')} << false << false << 1;
    QTest::newRow("the request and more in one write")
        << QList<QByteArray>{request + "kojiban"} << false << false << 0;

    // With the later start's activation: the fields, each once, in their order, bounded.
    const QByteArray head("kojiban come forward");
    const auto with = [&](const QByteArray &fields) {
        return QList<QByteArray>{head + fields + '\n'};
    };
    const QByteArray longest(LocalSocketChannel::maxTokenBytes, 'x');
    QTest::newRow("with a time") << with(" time=12345") << true << false << 1;
    QTest::newRow("with a token") << with(" token=host-1-2_TIME9") << true << false << 1;
    QTest::newRow("with a time and a token") << with(" time=1 token=abc") << true << false << 1;
    QTest::newRow("the largest time") << with(" time=4294967295") << true << false << 1;
    QTest::newRow("the longest token and time")
        << with(" time=4294967295 token=" + longest) << true << false << 1;
    QTest::newRow("the longest request, in three writes")
        << QList<QByteArray>{head + " time=42949", "67295 token=" + longest.left(100),
                             longest.mid(100) + '\n'}
        << true << false << 1;
    QTest::newRow("a token one byte too long") << with(" token=x" + longest) << true << false << 0;
    QTest::newRow("a time past 32 bits") << with(" time=4294967296") << true << false << 0;
    QTest::newRow("a time of zero") << with(" time=0") << true << false << 0;
    QTest::newRow("a time with a leading zero") << with(" time=012") << true << false << 0;
    QTest::newRow("a negative time") << with(" time=-1") << true << false << 0;
    QTest::newRow("a time with a sign") << with(" time=+1") << true << false << 0;
    QTest::newRow("an empty time") << with(" time=") << true << false << 0;
    QTest::newRow("token before time") << with(" token=abc time=1") << true << false << 0;
    QTest::newRow("two times") << with(" time=1 time=2") << true << false << 0;
    QTest::newRow("an empty token") << with(" token=") << true << false << 0;
    QTest::newRow("a space in the token") << with(" token=a b") << true << false << 0;
    QTest::newRow("a tab in the token") << with(" token=a\tb") << true << false << 0;
    QTest::newRow("a byte past ASCII in the token")
        << with(" token=a\xc3\xa9") << true << false << 0;
    QTest::newRow("an unknown field") << with(" pid=1") << true << false << 0;
    QTest::newRow("a space before the line end") << with(" time=1 ") << true << false << 0;
    QTest::newRow("a carriage return") << with(" time=1\r") << true << false << 0;
    QTest::newRow("a time, never ended") << with(" time=1") << false << false << 1;
    QTest::newRow("a time without its line end, never ended")
        << QList<QByteArray>{head + " time=1"} << false << true << 0;
}

void InstanceChannelTest::requestHandling() {
    QFETCH(QList<QByteArray>, writes);
    QFETCH(bool, ends);
    QFETCH(bool, waitedOut);
    QFETCH(int, expected);
    const auto patience = 2s;
    startRunningCopy(patience);

    QLocalSocket client;
    QByteArray answer;
    connect(&client, &QLocalSocket::readyRead, this, [&] { answer += client.readAll(); });
    client.connectToServer(socketPath());
    QVERIFY(client.waitForConnected(1000));
    for (const QByteArray &piece : writes) {
        client.write(piece);
        // Each piece on its own way, with the event loop turning in between.
        QTest::qWait(5);
    }
    if (ends)
        client.disconnectFromServer();
    if (waitedOut) {
        QTest::qWait(20);
        QCOMPARE(client.state(), QLocalSocket::ConnectedState);
        clock->advance(patience - 1ns);
        QTest::qWait(20);
        QCOMPARE(client.state(), QLocalSocket::ConnectedState);
        clock->advance(1ns);
    }
    // The channel's clock stands still: whatever is over here was judged without waiting, and
    // the server does not read a long stream to its end.
    QTRY_COMPARE_WITH_TIMEOUT(client.state(), QLocalSocket::UnconnectedState, 3000);
    QTRY_COMPARE(calls, expected);
    // Past the time a connection is given, nothing more comes of it.
    clock->advance(patience);
    QCoreApplication::processEvents();
    QCOMPARE(calls, expected);
    // A client that ended early may miss it; one that stayed hears it, and only when granted.
    if (expected == 0 || !ends)
        QCOMPARE(answer,
                 expected ? QByteArray(1, LocalSocketChannel::acknowledgement) : QByteArray());

    // And the channel still serves the next one.
    QLocalSocket next;
    next.connectToServer(socketPath());
    QVERIFY(next.waitForConnected(1000));
    next.write(LocalSocketChannel::request);
    next.disconnectFromServer();
    QTRY_COMPARE(calls, expected + 1);
}

// What a later start hands over reaches the running copy as it was sent; a token that could not
// be read back is left out, and the request still counts.
void InstanceChannelTest::activationIsHandedOver_data() {
    QTest::addColumn<quint32>("time");
    QTest::addColumn<QByteArray>("token");
    QTest::addColumn<QByteArray>("arrives"); // the token as it arrives
    const QByteArray longest(LocalSocketChannel::maxTokenBytes, 't');
    QTest::newRow("nothing") << 0u << QByteArray() << QByteArray();
    QTest::newRow("a time") << 77u << QByteArray() << QByteArray();
    QTest::newRow("a startup id") << 0u << QByteArray("x-1-2_TIME5") << QByteArray("x-1-2_TIME5");
    QTest::newRow("both, at their largest") << 4294967295u << longest << longest;
    QTest::newRow("a token too long") << 9u << longest + 't' << QByteArray();
    QTest::newRow("a token with a line end") << 9u << QByteArray("a\nb") << QByteArray();
}

void InstanceChannelTest::activationIsHandedOver() {
    QFETCH(quint32, time);
    QFETCH(QByteArray, token);
    QFETCH(QByteArray, arrives);
    startRunningCopy(2s);
    // Asked from another process, which waits to hear back while this one answers.
    const pid_t child = askFromAnotherProcess({time, token});
    QTRY_COMPARE(calls, 1);
    QCOMPARE(exitStatusOf(child), 0);
    QCOMPARE(received.userTime, time);
    QCOMPARE(received.token, arrives);
}

// Clients that connect and say nothing, more than may be open at once, never keep out a
// later start for the time they are given.
void InstanceChannelTest::silentCrowdKeepsNobodyOut() {
    startRunningCopy(1h);
    std::vector<std::unique_ptr<QLocalSocket>> crowd;
    for (int i = 0; i < 3 * LocalSocketChannel::maxOpen; ++i) {
        crowd.push_back(std::make_unique<QLocalSocket>());
        crowd.back()->connectToServer(socketPath());
        QVERIFY(crowd.back()->waitForConnected(1000));
        QTest::qWait(1);
    }
    QTRY_VERIFY(std::count_if(crowd.begin(), crowd.end(), [](const auto &s) {
                    return s->state() == QLocalSocket::ConnectedState;
                }) <= LocalSocketChannel::maxOpen);
    const pid_t child = askFromAnotherProcess({});
    QTRY_COMPARE(calls, 1);
    QCOMPARE(exitStatusOf(child), 0);
}

// The acknowledgement follows the running copy's coming forward, never precedes it.
void InstanceChannelTest::acknowledgedOnceComeForward() {
    startRunningCopy(2s);
    QLocalSocket client;
    bool answeredBefore = true;
    channel->listen([&](const UserActivation &) {
        ++calls;
        answeredBefore = client.waitForReadyRead(100);
    });
    client.connectToServer(socketPath());
    QVERIFY(client.waitForConnected(1000));
    client.write(LocalSocketChannel::request);
    QTRY_COMPARE(calls, 1);
    QVERIFY(!answeredBefore);
    QTRY_COMPARE(client.bytesAvailable(), qint64(1));
    QCOMPARE(client.read(1), QByteArray(1, LocalSocketChannel::acknowledgement));
    QTRY_COMPARE(client.state(), QLocalSocket::UnconnectedState);
}

// A running copy of an older build hears the request out only once the client ends, and never
// answers: the later start waits a bounded while, then ends its side, and the request arrives.
void InstanceChannelTest::olderCopyCostsTheBoundedWaitOnly() {
    lock = newLock();
    QCOMPARE(lock->tryAcquire(), InstanceLock::Result::Acquired);
    QLocalServer older;
    older.setSocketOptions(QLocalServer::UserAccessOption);
    QVERIFY(older.listen(socketPath()));
    auto later = newLock();
    QCOMPARE(later->tryAcquire(), InstanceLock::Result::HeldByCopy);
    QElapsedTimer waited;
    waited.start();
    QVERIFY(LocalSocketChannel(*later, QStringLiteral("kojiban"), *clock).askRunningCopy({7, {}}));
    QVERIFY2(waited.elapsed() >= 450 && waited.elapsed() < 3000,
             qPrintable(QString::number(waited.elapsed())));
    QVERIFY(older.waitForNewConnection(1000));
    QLocalSocket *heard = older.nextPendingConnection();
    QTRY_COMPARE(heard->state(), QLocalSocket::UnconnectedState);
    QCOMPARE(heard->readAll(), QByteArray("kojiban come forward time=7\n"));
}

void InstanceChannelTest::laterStartAsksTheRunningCopy() {
    startRunningCopy(2s);
    // The later start hears back only once the running copy has come forward.
    const QString cameForward = temp->filePath(QStringLiteral("came-forward"));
    channel->listen([&](const UserActivation &) {
        ++calls;
        QFile mark(cameForward);
        QVERIFY(mark.open(QIODevice::WriteOnly));
    });
    // The later start is another process, as it is in use.
    const pid_t child = askFromAnotherProcess({}, cameForward);
    QTRY_COMPARE(calls, 1);
    QCOMPARE(exitStatusOf(child), 0);
}

// A copy that was killed leaves its socket; the next copy to hold the lock takes the place.
void InstanceChannelTest::socketOfAKilledCopyIsTakenOver() {
    const pid_t child = fork();
    if (child == 0) {
        auto held = newLock();
        if (held->tryAcquire() != InstanceLock::Result::Acquired)
            _exit(1);
        LocalSocketChannel left(*held, QStringLiteral("kojiban"), *clock);
        left.listen([](const UserActivation &) {});
        _exit(left.path().isEmpty() ? 1 : 0); // dies listening
    }
    int status = 0;
    QCOMPARE(waitpid(child, &status, 0), child);
    QCOMPARE(WEXITSTATUS(status), 0);
    QVERIFY(QFileInfo(socketPath()).exists());
    startRunningCopy(2s);
    const pid_t asking = askFromAnotherProcess({});
    QTRY_COMPARE(calls, 1);
    QCOMPARE(exitStatusOf(asking), 0);
}

// A later start never opens, removes or replaces the running copy's socket, even if told to
// listen.
void InstanceChannelTest::onlyTheLockHolderListens() {
    startRunningCopy(2s);
    struct stat before {};
    QCOMPARE(stat(QFile::encodeName(socketPath()).constData(), &before), 0);
    auto later = newLock();
    QCOMPARE(later->tryAcquire(), InstanceLock::Result::HeldByCopy);
    LocalSocketChannel intruder(*later, QStringLiteral("kojiban"), *clock);
    int intruderCalls = 0;
    intruder.listen([&](const UserActivation &) { ++intruderCalls; });
    QVERIFY(intruder.path().isEmpty());
    intruder.close();
    struct stat after {};
    QCOMPARE(stat(QFile::encodeName(socketPath()).constData(), &after), 0);
    QCOMPARE(after.st_ino, before.st_ino);
    const pid_t child = askFromAnotherProcess({});
    QTRY_COMPARE(calls, 1);
    QCOMPARE(exitStatusOf(child), 0);
    QCOMPARE(intruderCalls, 0);
}

// A running copy that does not listen (it could not, or it is still starting): the later start
// is told so, at once.
void InstanceChannelTest::nobodyListening() {
    lock = newLock();
    QCOMPARE(lock->tryAcquire(), InstanceLock::Result::Acquired);
    auto later = newLock();
    QCOMPARE(later->tryAcquire(), InstanceLock::Result::HeldByCopy);
    QVERIFY(!LocalSocketChannel(*later, QStringLiteral("kojiban"), *clock).askRunningCopy({}));
}

void InstanceChannelTest::closeRemovesTheSocket() {
    startRunningCopy(2s);
    QVERIFY(QFileInfo::exists(socketPath()));
    channel->close();
    QVERIFY(!QFileInfo::exists(socketPath()));
    QVERIFY(channel->path().isEmpty());
    auto later = newLock();
    QCOMPARE(later->tryAcquire(), InstanceLock::Result::HeldByCopy);
    QVERIFY(!LocalSocketChannel(*later, QStringLiteral("kojiban"), *clock).askRunningCopy({}));
    QCOMPARE(calls, 0);
}

// A request that was still coming when the channel closed is not followed: the copy may be
// quitting.
void InstanceChannelTest::closeEndsTheConnectionsStillOpen() {
    startRunningCopy(2s);
    QLocalSocket client;
    client.connectToServer(socketPath());
    QVERIFY(client.waitForConnected(1000));
    // All but its line end, which would complete it.
    client.write(LocalSocketChannel::request.chopped(1));
    QVERIFY(client.waitForBytesWritten(1000));
    QTest::qWait(20);
    channel->close();
    client.write("\n");
    client.flush();
    QTRY_COMPARE_WITH_TIMEOUT(client.state(), QLocalSocket::UnconnectedState, 3000);
    clock->advance(1h);
    QCoreApplication::processEvents();
    QCOMPARE(calls, 0);
}

// The socket is open to its owner only, in a folder open to its owner only; and should another
// user get a connection anyway, it is dropped unheard.
void InstanceChannelTest::onlyThisUserGetsIn() {
    startRunningCopy(2s);
    struct stat info {};
    QCOMPARE(stat(QFile::encodeName(socketPath()).constData(), &info), 0);
    QVERIFY(S_ISSOCK(info.st_mode));
    QCOMPARE(info.st_mode & 0777, 0700u);
    QCOMPARE(info.st_uid, geteuid());
    if (geteuid() != 0)
        QSKIP("another user is needed to knock");
    // Another user, made by root: 0 turned away at the door, 1 let in and heard out.
    const auto knock = [path = socketPath()] {
        const pid_t child = fork();
        if (child == 0) {
            if (setgid(65534) != 0 || setuid(65534) != 0)
                _exit(3);
            QLocalSocket socket;
            socket.connectToServer(path);
            if (!socket.waitForConnected(1000))
                _exit(0);
            socket.write(LocalSocketChannel::request);
            socket.disconnectFromServer();
            if (socket.state() != QLocalSocket::UnconnectedState)
                socket.waitForDisconnected(1000);
            _exit(1);
        }
        int status = 0;
        waitpid(child, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    QCOMPARE(knock(), 0);
    // With the door left open, the request is heard out but not followed.
    for (QString path = socketPath(); path.startsWith(temp->path()); path = QFileInfo(path).path())
        QCOMPARE(chmod(QFile::encodeName(path).constData(), path == socketPath() ? 0777 : 0711), 0);
    QCOMPARE(knock(), 1);
    QTest::qWait(200);
    QCOMPARE(calls, 0);
    // The owner still is.
    QLocalSocket owner;
    owner.connectToServer(socketPath());
    QVERIFY(owner.waitForConnected(1000));
    owner.write(LocalSocketChannel::request);
    owner.disconnectFromServer();
    QTRY_COMPARE(calls, 1);
}

// A socket is named by text. Where the lock lies in a folder whose name is not valid UTF-8,
// that name as text leads to another folder: nothing is opened or removed there, the lock still
// holds, and a later start is only told that nobody listens.
void InstanceChannelTest::noSocketWhereTheFolderIsNotText() {
    const QByteArray temporary = QFile::encodeName(temp->path());
    const QByteArray bytes = temporary + "/r\xff\xfe";
    const QByteArray asText = temporary + "/r\xef\xbf\xbd\xef\xbf\xbd";
    const auto removeMade = qScopeGuard([&] {
        std::error_code ignored;
        std::filesystem::remove_all(bytes.toStdString(), ignored); // QTemporaryDir would not
    });
    const QByteArray user = "/run/user/" + QByteArray::number(geteuid());
    for (const QByteArray &root : {bytes, asText}) {
        for (const QByteArray &folder :
             {root, root + "/run", root + "/run/user", root + user, root + "/tmp"})
            QCOMPARE(mkdir(folder.constData(), 0700), 0);
        QCOMPARE(chmod((root + "/tmp").constData(), 01777), 0);
    }
    // Something of the user's own at the place the text would name.
    const QByteArray theirs = asText + user + "/kojiban.socket";
    QFile file(QFile::decodeName(theirs));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    UserInstanceLock held(QStringLiteral("kojiban"), bytes);
    QCOMPARE(held.tryAcquire(), InstanceLock::Result::Acquired);
    LocalSocketChannel running(held, QStringLiteral("kojiban"), *clock);
    running.listen([this](const UserActivation &) { ++calls; });
    QVERIFY(running.path().isEmpty());
    QVERIFY(QFileInfo(QFile::decodeName(theirs)).isFile());
    QCOMPARE(QDir(QFile::decodeName(asText + user))
                 .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("kojiban.socket")});

    UserInstanceLock later(QStringLiteral("kojiban"), bytes);
    QCOMPARE(later.tryAcquire(), InstanceLock::Result::HeldByCopy);
    QVERIFY(!LocalSocketChannel(later, QStringLiteral("kojiban"), *clock).askRunningCopy({}));
    QCOMPARE(calls, 0);
}

// What `run` writes on standard error.
static QByteArray standardErrorOf(const std::function<void()> &run) {
    QTemporaryFile file;
    if (!file.open())
        return "(no file for standard error)";
    std::fflush(stderr);
    const int saved = dup(2);
    dup2(file.handle(), 2);
    run();
    std::fflush(stderr);
    dup2(saved, 2);
    ::close(saved);
    file.seek(0);
    return file.readAll();
}

// A home so long that a socket under the cache folder would not fit a Unix socket's address:
// the running copy listens where it fits, or says on standard error that it cannot be reached.
void InstanceChannelTest::socketPathTooLongForTheFallback_data() {
    QTest::addColumn<bool>("runtime");    // the runtime folder is there
    QTest::addColumn<int>("homeLength");  // bytes in the home's path
    QTest::addColumn<QString>("listens"); // runtime, fallback, none
    // In /tmp the other user's file keeps the shared folder out of use.
    QTest::newRow("long home, runtime folder there") << true << 100 << "runtime";
    QTest::newRow("long home, fallback alone") << false << 100 << "none";
    QTest::newRow("short home, fallback alone") << false << 40 << "fallback";
}

void InstanceChannelTest::socketPathTooLongForTheFallback() {
    QFETCH(bool, runtime);
    QFETCH(int, homeLength);
    QFETCH(QString, listens);
    QString home = temp->filePath(QStringLiteral("h"));
    QVERIFY(home.size() <= homeLength);
    home += QString(homeLength - home.size(), QLatin1Char('h'));
    QVERIFY(QDir().mkpath(home));
    qputenv("HOME", QFile::encodeName(home));
    const QString uid = QString::number(geteuid());
    if (!runtime)
        QVERIFY(QDir(root() + QStringLiteral("/run/user/") + uid).removeRecursively());
    QFile squat(root() + QStringLiteral("/tmp/kojiban-") + uid);
    QVERIFY(squat.open(QIODevice::WriteOnly));
    squat.close();

    lock = newLock();
    QCOMPARE(lock->tryAcquire(), InstanceLock::Result::Acquired);
    channel = std::make_unique<LocalSocketChannel>(*lock, QStringLiteral("kojiban"), *clock, 2s);
    const QByteArray said =
        standardErrorOf([this] { channel->listen([this](const UserActivation &) { ++calls; }); });
    const QString expected = listens == "runtime"    ? root() + QStringLiteral("/run/user/") + uid
                             : listens == "fallback" ? home + QStringLiteral("/.cache/kojiban")
                                                     : QString();
    QCOMPARE(channel->path(),
             expected.isEmpty() ? QString() : expected + QStringLiteral("/kojiban.socket"));
    QCOMPARE(said, expected.isEmpty() ? QByteArray("kojiban: no place for its socket; a later "
                                                   "start cannot bring this copy forward\n")
                                      : QByteArray());

    const pid_t child = askFromAnotherProcess({});
    if (!expected.isEmpty())
        QTRY_COMPARE(calls, 1);
    QCOMPARE(exitStatusOf(child), expected.isEmpty() ? 1 : 0);
}

QTEST_GUILESS_MAIN(InstanceChannelTest)
#include "test_instance_channel.moc"
