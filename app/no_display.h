#pragma once

#include "os/process_exit.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

namespace kojiban {

// The one line said when no display could be opened, naming the variables that choose one
// with their values (control characters shown as '?', so that it stays one line).
QString noDisplayMessage(const QString &program, const QByteArray &display,
                         const QByteArray &waylandDisplay);

// Said where a display answers but Qt cannot start its platform plug-in on it (a platform
// asked for that is not installed, or one that fails); `reasons` are Qt's own words, one a line.
QString platformFailureMessage(const QString &program, const QStringList &reasons);

// Alive while the QApplication is made. Where Qt can open no display (started over ssh, from
// a text console, or after the session went), its platform plug-in prints several lines and
// ends the process with qFatal(), an abort and a core dump. Under this guard Qt's messages are
// held back: should Qt give up, the process ends at once with status 1 through `exit`, after
// the one line of noDisplayMessage() where `displayAnswers` says there is no display, or else
// platformFailureMessage() with what Qt said; otherwise passOn() hands the held messages on.
class NoDisplayGuard {
public:
    NoDisplayGuard(const QString &program, ProcessExit &exit, std::function<bool()> displayAnswers);
    ~NoDisplayGuard();
    NoDisplayGuard(const NoDisplayGuard &) = delete;
    NoDisplayGuard &operator=(const NoDisplayGuard &) = delete;

    void passOn();

private:
    bool active_ = true;
};

} // namespace kojiban
