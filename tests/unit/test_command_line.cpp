/*
 * Checks the command-line parser and the no-display message as pure functions, with no application
 * object. Each data row feeds `parseCommandLine` an argument list and expects one of three
 * outcomes. Help and version print to `out` with status 0. Refusals write a `kojiban: ` line and a
 * hint to `err` with a non-zero status. Plain runs, including ones that pass Qt's own options,
 * produce no text and set `run`. The last group builds the message shown when neither an X server
 * nor a Wayland compositor can be reached, from the program name and the two environment values.
 */
#include "app/command_line.h"
#include "app/no_display.h"
#include "ui/identity.h"

#include <QTest>

using namespace kojiban;

class TestCommandLine : public QObject {
    Q_OBJECT

private slots:
    void informs_data();
    void informs();
    void refuses_data();
    void refuses();
    void runs_data();
    void runs();
    void noDisplay_data();
    void noDisplay();
};

void TestCommandLine::informs_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("firstLine");

    const QString usage = QStringLiteral("Usage: kojiban [options]");
    const QString version = QStringLiteral("Kojiban " KOJIBAN_VERSION);
    // The usage line names `kojiban` even when argv[0] is a full path, so the first line does not
    // depend on how the program was started.
    QTest::newRow("--help") << QStringList{"/usr/games/kojiban", "--help"} << usage;
    QTest::newRow("-h") << QStringList{"kojiban", "-h"} << usage;
    QTest::newRow("--version") << QStringList{"kojiban", "--version"} << version;
    QTest::newRow("-v") << QStringList{"./kojiban", "-v"} << version;
    // Help is chosen whenever it appears, even when `-v` comes first.
    QTest::newRow("help wins over version") << QStringList{"kojiban", "-v", "-h"} << usage;
    // `-platform` takes `xcb` as its value, so that word is not mistaken for a positional argument
    // and `-v` is still seen.
    QTest::newRow("beside a Qt option")
        << QStringList{"kojiban", "-platform", "xcb", "-v"} << version;
}

void TestCommandLine::informs() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, firstLine);
    const CommandLineOutcome outcome = parseCommandLine(arguments);
    // Informing never starts the program, yet it counts as success: status 0 and nothing on `err`.
    QVERIFY(!outcome.run);
    QCOMPARE(outcome.status, 0);
    QVERIFY(outcome.err.isEmpty());
    QVERIFY(outcome.out.endsWith(QLatin1Char('\n')));
    // Only the first line is compared, so the rest of the help text may change freely.
    QCOMPARE(outcome.out.section(QLatin1Char('\n'), 0, 0), firstLine);
    if (firstLine.startsWith(QLatin1String("Usage"))) {
        QVERIFY(outcome.out.contains(QLatin1String("-h, --help")));
        QVERIFY(outcome.out.contains(QLatin1String("-v, --version")));
        QVERIFY(!outcome.out.contains(QLatin1String("platform"))); // Qt's options stay unlisted
    }
}

void TestCommandLine::refuses_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("why");

    // Unknown options are quoted without their leading dashes, both long and short.
    QTest::newRow("unknown long") << QStringList{"kojiban", "--fortune"} << "'fortune'";
    QTest::newRow("unknown short") << QStringList{"kojiban", "-x"} << "'x'";
    // Short options cannot be bundled, so `-hv` is one unknown option `hv` rather than help plus
    // version.
    QTest::newRow("letters run together") << QStringList{"kojiban", "-hv"} << "'hv'";
    // A value on a flag is reported with the option's dashes and without the value.
    QTest::newRow("value given to a flag")
        << QStringList{"kojiban", "--version=2"} << "'--version'";
    // A Qt option whose value is missing is refused, quoted with its single dash.
    QTest::newRow("Qt option without its value")
        << QStringList{"kojiban", "-platform"} << "'-platform'";
    // Positional arguments are not accepted.
    QTest::newRow("a file") << QStringList{"kojiban", "question.txt"} << "'question.txt'";
    // An unknown option is refused even when `--help` follows it.
    QTest::newRow("unknown before help") << QStringList{"kojiban", "--nope", "--help"} << "'nope'";
}

void TestCommandLine::refuses() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, why);
    const CommandLineOutcome outcome = parseCommandLine(arguments);
    QVERIFY(!outcome.run);
    QVERIFY(outcome.status != 0);
    QVERIFY(outcome.out.isEmpty());
    // The text of `err` is passed as the failure message, so a mismatch shows the actual output.
    QVERIFY2(outcome.err.startsWith(QLatin1String("kojiban: ")), qPrintable(outcome.err));
    QVERIFY2(outcome.err.section(QLatin1Char('\n'), 0, 0).contains(why), qPrintable(outcome.err));
    QVERIFY(outcome.err.contains(QLatin1String("Try 'kojiban --help'")));
}

void TestCommandLine::runs_data() {
    QTest::addColumn<QStringList>("arguments");

    QTest::newRow("nothing") << QStringList{"kojiban"};
    // An empty list, with not even a program name, still runs.
    QTest::newRow("no program name") << QStringList{};
    QTest::newRow("Qt's platform") << QStringList{"kojiban", "-platform", "offscreen"};
    // Qt options are accepted with one or two dashes, with an `=value` or a separate value, and as
    // bare flags such as `-reverse`.
    QTest::newRow("Qt's options, both spellings")
        << QStringList{"kojiban", "-style=fusion", "--display", ":1", "-reverse", "-session", "s1"};
}

void TestCommandLine::runs() {
    QFETCH(QStringList, arguments);
    const CommandLineOutcome outcome = parseCommandLine(arguments);
    QVERIFY(outcome.run);
    QCOMPARE(outcome.status, 0);
    QVERIFY(outcome.out.isEmpty());
    QVERIFY(outcome.err.isEmpty());
}

void TestCommandLine::noDisplay_data() {
    QTest::addColumn<QString>("argv0");
    QTest::addColumn<QByteArray>("display");
    QTest::addColumn<QByteArray>("wayland");
    QTest::addColumn<QString>("line");

    // Every expected line starts with the program name followed by this fixed text; only the tail
    // varies with the two variables.
    const QString start = QStringLiteral("kojiban: no display could be opened: ");
    QTest::newRow("from a text console") << "/usr/games/kojiban" << QByteArray() << QByteArray()
                                         << start + "neither DISPLAY nor WAYLAND_DISPLAY is set";
    QTest::newRow("an X server that is gone")
        << "kojiban" << QByteArray(":7") << QByteArray()
        << start + "DISPLAY is \":7\", WAYLAND_DISPLAY is not set";
    QTest::newRow("a compositor that is gone")
        << "kojiban" << QByteArray() << QByteArray("wayland-1")
        << start + "DISPLAY is not set, WAYLAND_DISPLAY is \"wayland-1\"";
    QTest::newRow("both set") << "./kojiban" << QByteArray("localhost:10.0")
                              << QByteArray("wayland-0")
                              << start + "DISPLAY is \"localhost:10.0\", WAYLAND_DISPLAY is "
                                         "\"wayland-0\"";
    QTest::newRow("a line break in a value stays on the line")
        << "kojiban" << QByteArray(":1\n\r\x1b[2J") << QByteArray("w\tl")
        << start + "DISPLAY is \":1??\?[2J\", WAYLAND_DISPLAY is \"w?l\"";
    // The program name is the last path component of argv[0], not a fixed word.
    QTest::newRow("started by another name")
        << "/opt/toys/oracle" << QByteArray() << QByteArray()
        << "oracle: no display could be opened: neither DISPLAY nor WAYLAND_DISPLAY is set";
    // An empty argv[0] falls back to `kojiban`.
    QTest::newRow("no name at all") << "" << QByteArray() << QByteArray()
                                    << start + "neither DISPLAY nor WAYLAND_DISPLAY is set";
}

void TestCommandLine::noDisplay() {
    QFETCH(QString, argv0);
    QFETCH(QByteArray, display);
    QFETCH(QByteArray, wayland);
    QFETCH(QString, line);
    QCOMPARE(noDisplayMessage(programName(argv0), display, wayland), line);
}

// No application object is created, which confirms that these functions need none.
QTEST_APPLESS_MAIN(TestCommandLine)
#include "test_command_line.moc"
