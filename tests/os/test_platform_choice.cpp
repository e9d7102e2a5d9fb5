/*
 * Tests how the program picks a Qt platform. chooseQtPlatform takes the QT_QPA_PLATFORM value,
 * DISPLAY and the argument list, and calls a probe to ask whether a local X server answers. It
 * returns a platform list only when nothing was chosen and the probe says yes; otherwise it
 * returns no value. localDisplayNumber parses DISPLAY. localXServerAnswers is checked against a
 * real socket that FakeXServer binds under an X display's abstract name.
 */
#include "os/system/platform_choice.h"

#include <QTest>

#include <cstddef>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace kojiban;

using OptionalName = std::optional<QByteArray>;
// Registered so std::optional values can be QTest data columns and be compared by QCOMPARE.
Q_DECLARE_METATYPE(OptionalName)
using OptionalNumber = std::optional<int>;
Q_DECLARE_METATYPE(OptionalNumber)

namespace {

// A listening socket under an X server's abstract name, for as long as it lives.
class FakeXServer {
public:
    // The starting number is spread by process id: pid 12345 starts at 5345. Numbers are tried up
    // to 6999 until one binds.
    FakeXServer() {
        for (int n = 5000 + getpid() % 1000; n < 7000 && fd_ < 0; ++n) {
            const std::string path = "/tmp/.X11-unix/X" + std::to_string(n);
            // A display number with a socket file on disk belongs to a real server, so it is
            // skipped.
            if (::access(path.c_str(), F_OK) == 0)
                continue;
            const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            // sun_path[0] stays the NUL from the zeroed address, which makes this an abstract
            // name. The name is copied after it without a terminator.
            path.copy(address.sun_path + 1, path.size());
            // The length counts only the leading NUL and the name's bytes, since abstract names
            // match on their exact length. A name that is already bound makes bind fail, and the
            // next number is tried.
            if (::bind(fd, reinterpret_cast<sockaddr *>(&address),
                       offsetof(sockaddr_un, sun_path) + 1 + path.size()) == 0 &&
                ::listen(fd, 1) == 0) {
                fd_ = fd;
                number_ = n;
            } else {
                ::close(fd);
            }
        }
    }
    ~FakeXServer() { stop(); }
    // After stop the name is free, so connecting to it fails.
    void stop() {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }
    bool listening() const { return fd_ >= 0; }
    // Returns the DISPLAY value that names this socket, such as :5345.
    QByteArray resultWindow() const { return ':' + QByteArray::number(number_); }

private:
    int fd_ = -1;
    int number_ = 0;
};

} // namespace

class TestPlatformChoice : public QObject {
    Q_OBJECT

private slots:
    void choice_data();
    void choice();
    void displayNumber_data();
    void displayNumber();
    void probeFindsAListeningServerAndNoOther();
};

void TestPlatformChoice::choice_data() {
    QTest::addColumn<QByteArray>("qpaPlatform");
    QTest::addColumn<QByteArray>("display");
    QTest::addColumn<QByteArrayList>("arguments");
    QTest::addColumn<bool>("xAnswers");
    QTest::addColumn<OptionalName>("expected");
    QTest::addColumn<bool>("probed");

    // The platform list returned when the program makes the choice itself.
    const QByteArray x11("xcb;wayland");
    const QByteArrayList plain{"kojiban"};
    QTest::newRow("nothing chosen, X answers")
        << QByteArray() << QByteArray(":0") << plain << true << OptionalName(x11) << true;
    QTest::newRow("nothing chosen, X silent")
        << QByteArray() << QByteArray(":0") << plain << false << OptionalName() << true;
    QTest::newRow("no DISPLAY") << QByteArray() << QByteArray() << plain << true << OptionalName()
                                << false;
    // An empty QT_QPA_PLATFORM counts as no choice.
    QTest::newRow("variable set empty")
        << QByteArray("") << QByteArray(":1") << plain << true << OptionalName(x11) << true;
    QTest::newRow("variable wayland")
        << QByteArray("wayland") << QByteArray(":0") << plain << true << OptionalName() << false;
    QTest::newRow("variable xcb") << QByteArray("xcb") << QByteArray(":0") << plain << true
                                  << OptionalName() << false;
    QTest::newRow("variable offscreen, no DISPLAY")
        << QByteArray("offscreen") << QByteArray() << plain << false << OptionalName() << false;
    QTest::newRow("-platform wayland")
        << QByteArray() << QByteArray(":0") << QByteArrayList{"kojiban", "-platform", "wayland"}
        << true << OptionalName() << false;
    QTest::newRow("--platform wayland")
        << QByteArray() << QByteArray(":0") << QByteArrayList{"kojiban", "--platform", "wayland"}
        << true << OptionalName() << false;
    QTest::newRow("-platform=wayland")
        << QByteArray() << QByteArray(":0") << QByteArrayList{"kojiban", "-platform=wayland"}
        << true << OptionalName() << false;
    QTest::newRow("-platform after other arguments")
        << QByteArray() << QByteArray(":0")
        << QByteArrayList{"kojiban", "-style", "Fusion", "-platform", "xcb"} << true
        << OptionalName() << false;
    // A bare -platform at the end has no name after it and is not taken as a choice.
    QTest::newRow("-platform without a name, which Qt ignores")
        << QByteArray() << QByteArray(":0") << QByteArrayList{"kojiban", "-platform"} << true
        << OptionalName(x11) << true;
    QTest::newRow("-platformtheme is another option")
        << QByteArray() << QByteArray(":0") << QByteArrayList{"kojiban", "-platformtheme", "gtk3"}
        << true << OptionalName(x11) << true;
    QTest::newRow("a name alone is no choice")
        << QByteArray() << QByteArray(":0") << QByteArrayList{"kojiban", "wayland"} << true
        << OptionalName(x11) << true;
    // The first entry is the program name, so a -platform there does not count.
    QTest::newRow("program named -platform")
        << QByteArray() << QByteArray(":0") << QByteArrayList{"-platform", "x"} << true
        << OptionalName(x11) << true;
}

void TestPlatformChoice::choice() {
    QFETCH(QByteArray, qpaPlatform);
    QFETCH(QByteArray, display);
    QFETCH(QByteArrayList, arguments);
    QFETCH(bool, xAnswers);
    QFETCH(OptionalName, expected);
    QFETCH(bool, probed);

    QByteArrayList asked;
    // The probe records every DISPLAY it is asked about and answers with the row's xAnswers.
    const OptionalName chosen =
        chooseQtPlatform({qpaPlatform, display, arguments}, [&](const QByteArray &d) {
            asked.append(d);
            return xAnswers;
        });
    QCOMPARE(chosen, expected);
    // When the row expects a probe, it must be called exactly once, with DISPLAY itself; otherwise
    // it must not be called at all.
    QCOMPARE(asked, probed ? QByteArrayList{display} : QByteArrayList{});
}

void TestPlatformChoice::displayNumber_data() {
    QTest::addColumn<QByteArray>("display");
    QTest::addColumn<OptionalNumber>("expected");

    QTest::newRow(":0") << QByteArray(":0") << OptionalNumber(0);
    QTest::newRow("screen") << QByteArray(":1.0") << OptionalNumber(1);
    QTest::newRow("unix:") << QByteArray("unix:2") << OptionalNumber(2);
    QTest::newRow("two digits and screen") << QByteArray(":12.3") << OptionalNumber(12);
    // A host before the colon, even localhost, means TCP and gives no local number.
    QTest::newRow("over TCP") << QByteArray("localhost:10.0") << OptionalNumber();
    QTest::newRow("other host") << QByteArray("host.example:0") << OptionalNumber();
    QTest::newRow("empty") << QByteArray() << OptionalNumber();
    QTest::newRow("colon alone") << QByteArray(":") << OptionalNumber();
    QTest::newRow("not a number") << QByteArray(":x") << OptionalNumber();
    // Signs and values too large for int give no number rather than a wrapped one.
    QTest::newRow("sign") << QByteArray(":-1") << OptionalNumber();
    QTest::newRow("huge") << QByteArray(":99999999999") << OptionalNumber();
    QTest::newRow("socket path") << QByteArray("/tmp/launch-a/org.x:0") << OptionalNumber();
}

void TestPlatformChoice::displayNumber() {
    QFETCH(QByteArray, display);
    QFETCH(OptionalNumber, expected);
    QCOMPARE(localDisplayNumber(display), expected);
}

void TestPlatformChoice::probeFindsAListeningServerAndNoOther() {
    FakeXServer server;
    QVERIFY2(server.listening(), "no free abstract X socket name");
    const QByteArray display = server.resultWindow();
    QVERIFY(localXServerAnswers(display));
    // A screen suffix still names the same display.
    QVERIFY(localXServerAnswers(display + ".0"));
    // The same number reached through localhost is a TCP display, so it is not taken as the local
    // server.
    QVERIFY(!localXServerAnswers("localhost" + display));
    server.stop();
    // Once the socket is closed, the probe reports no server.
    QVERIFY(!localXServerAnswers(display));
}

QTEST_GUILESS_MAIN(TestPlatformChoice)
#include "test_platform_choice.moc"
