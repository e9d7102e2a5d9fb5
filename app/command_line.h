#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace kojiban {

// What the command line asks for: the program itself, or a text and an exit status instead.
struct CommandLineOutcome {
    bool run = true;
    int status = 0;
    QString out; // for standard output
    QString err; // for standard error
};

// --help/-h and --version/-v; Qt's own options (-platform, -display, -style...) are let through
// for QApplication. Anything else is an error. Needs no QCoreApplication.
CommandLineOutcome parseCommandLine(const QStringList &arguments);

// The name the program was started by, for its messages; "kojiban" when there is none.
QString programName(const QString &argv0);

// Parses argv and prints the outcome's texts; the exit status when the program must not start.
std::optional<int> handleCommandLine(int argc, char **argv);

} // namespace kojiban
