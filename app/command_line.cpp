/*
 * Decides from the raw arguments, before any QApplication exists, whether the program starts or
 * prints a text and exits. parseCommandLine registers its own help and version options plus Qt's
 * generic options, hidden from the help text, so that those pass on to QApplication, while any
 * unknown option or positional argument is refused with a status and a hint line.
 * handleCommandLine decodes argv, writes the outcome's two texts to standard output and standard
 * error, and returns no value when the program should go on, or the status to exit with.
 */
#include "command_line.h"

#include "ui/identity.h"

#include <QCommandLineParser>
#include <QFileInfo>

#include <cstdio>

namespace kojiban {

namespace {

// Qt's generic options, as QGuiApplication, QApplication and the X11 plug-in read them.
constexpr const char *qtValueOptions[] = {"platform",        "platformpluginpath",
                                          "platformtheme",   "plugin",
                                          "qwindowgeometry", "geometry",
                                          "qwindowtitle",    "title",
                                          "qwindowicon",     "icon",
                                          "display",         "name",
                                          "session",         "style",
                                          "stylesheet"};
// These take no value, unlike the list above, whose entries take the next argument.
constexpr const char *qtFlagOptions[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

// The exit status for a refused command line; help and version leave the default 0.
constexpr int usageError = 2;

} // namespace

// fileName drops the directories, so "/usr/bin/kojiban" gives "kojiban"; an empty argv0, or one
// ending in a slash, gives an empty name and so the fixed one.
QString programName(const QString &argv0) {
    const QString name = QFileInfo(argv0).fileName();
    return name.isEmpty() ? QStringLiteral("kojiban") : name;
}

CommandLineOutcome parseCommandLine(const QStringList &arguments) {
    // A bare program name needs no parser: the default outcome starts the program with status 0.
    if (arguments.size() < 2)
        return {};
    const QString program = programName(arguments.first());

    QCommandLineParser parser;
    // Qt's options are single-dash words: -platform must not read as -p -l -a ...
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(
        QStringLiteral("Kojiban, a small desktop oracle: think of the problem that has been "
                       "worrying you,\nclick the kanji and read the stone you draw."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help and exit."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Show the version and exit."));
    parser.addOption(help);
    parser.addOption(version);
    // Each Qt option is known to the parser, so it is not an error, but HiddenFromHelp keeps
    // --help listing only help and version.
    for (const char *name : qtValueOptions) {
        QCommandLineOption option(QString::fromLatin1(name), QString(), QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const char *name : qtFlagOptions) {
        QCommandLineOption option(QString::fromLatin1(name));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }

    CommandLineOutcome outcome;
    // For example, an argument foo from a program started as kojiban gives "kojiban: Unexpected
    // argument 'foo'." and then "Try 'kojiban --help' for more information.", with status 2.
    const auto refuse = [&](const QString &why) {
        outcome.run = false;
        outcome.status = usageError;
        outcome.err =
            QStringLiteral("%1: %2\nTry '%1 --help' for more information.\n").arg(program, why);
        return outcome;
    };
    // Fails on an unknown option or on a value option given no value; the parser's own message is
    // passed on.
    if (!parser.parse(arguments))
        return refuse(parser.errorText());
    // Only the first extra argument is named, however many there are.
    if (!parser.positionalArguments().isEmpty()) {
        return refuse(
            QStringLiteral("Unexpected argument '%1'.").arg(parser.positionalArguments().first()));
    }
    // Help is checked first, so it wins when both help and version are given.
    if (parser.isSet(help)) {
        // Without a QCoreApplication the parser does not know the program's name.
        const QString options = parser.helpText().section(QLatin1Char('\n'), 1);
        outcome.run = false;
        outcome.out = QStringLiteral("Usage: %1 [options]\n%2").arg(program, options);
    } else if (parser.isSet(version)) {
        outcome.run = false;
        outcome.out = QStringLiteral("Kojiban " KOJIBAN_VERSION "\n");
    }
    return outcome;
}

std::optional<int> handleCommandLine(int argc, char **argv) {
    QStringList arguments;
    arguments.reserve(argc);
    // Arguments arrive in the local 8-bit encoding and are decoded before parsing.
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const CommandLineOutcome outcome = parseCommandLine(arguments);
    // Both texts are written every time; at most one of them is filled, and an empty one prints
    // nothing.
    std::fputs(outcome.out.toLocal8Bit().constData(), stdout);
    std::fputs(outcome.err.toLocal8Bit().constData(), stderr);
    if (outcome.run)
        return std::nullopt;
    return outcome.status;
}

} // namespace kojiban
