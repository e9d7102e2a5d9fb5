/*
 * While the QApplication is made, Qt's messages are caught by a handler that stores them instead
 * of printing them. If Qt reports a fatal message, the handler prints its own explanation to
 * stderr and ends the process with status 1 through the ProcessExit. passOn() puts the previous
 * handler back and replays the stored messages through qt_message_output, so a successful start
 * prints what Qt said after all. A message handler is a plain function, so the guard and the
 * handler share the file-wide variables below. The guard must exist before the QApplication is
 * constructed, and passOn() should come right after.
 */
#include "no_display.h"

#include <QtGlobal>

#include <cstdio>
#include <mutex>
#include <utility>
#include <vector>

namespace kojiban {

namespace {

// The category is copied into a QByteArray of its own, so a held message does not depend on the
// context, which is only lent for the duration of the call.
struct HeldMessage {
    QtMsgType type;
    QByteArray category;
    QString text;
};

// A message handler is a plain function, so what it needs lives here; Qt may log from other
// threads while it starts.
std::mutex heldLock;
std::vector<HeldMessage> held;
QString guardedProgram;
ProcessExit *guardedExit = nullptr;
std::function<bool()> guardedDisplayAnswers;
QtMessageHandler previousHandler = nullptr;

// An empty value reads "NAME is not set". Otherwise control characters such as a newline or a tab
// become '?', so a DISPLAY of ":0" followed by a newline reads as DISPLAY is ":0?", still on one
// line.
QString shown(const char *name, const QByteArray &value) {
    if (value.isEmpty())
        return QStringLiteral("%1 is not set").arg(QLatin1String(name));
    QString text = QString::fromLocal8Bit(value);
    for (QChar &c : text) {
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char('?');
    }
    return QStringLiteral("%1 is \"%2\"").arg(QLatin1String(name), text);
}

// Every message is stored, and only a fatal one changes what happens.
void holdOrGiveUp(QtMsgType type, const QMessageLogContext &context, const QString &text) {
    if (type == QtFatalMsg) {
        QString said;
        if (guardedDisplayAnswers && guardedDisplayAnswers()) {
            // Qt's warnings name the plug-in it tried; its fatal message lists the ones there are.
            QStringList reasons;
            {
                const std::lock_guard lock(heldLock);
                for (const HeldMessage &message : held) {
                    // Debug and info chatter is left out, so the reasons are Qt's warnings and
                    // criticals.
                    if (message.type != QtDebugMsg && message.type != QtInfoMsg)
                        reasons.append(message.text);
                }
            }
            reasons.append(text);
            said = platformFailureMessage(guardedProgram, reasons);
        } else {
            said = noDisplayMessage(guardedProgram, qgetenv("DISPLAY"), qgetenv("WAYLAND_DISPLAY"));
        }
        // The line is written straight to stderr: logging it through Qt would only bring it back
        // to this handler, which would hold it.
        std::fputs((said + QLatin1Char('\n')).toLocal8Bit().constData(), stderr);
        // Half made, the QApplication must not be torn down by exit().
        guardedExit->end(1);
    }
    const std::lock_guard lock(heldLock);
    held.push_back({type, QByteArray(context.category), text});
}

} // namespace

// With both variables empty, the line reads "prog: no display could be opened: neither DISPLAY nor
// WAYLAND_DISPLAY is set". With only DISPLAY set to ":1", it ends DISPLAY is ":1", WAYLAND_DISPLAY
// is not set.
QString noDisplayMessage(const QString &program, const QByteArray &display,
                         const QByteArray &waylandDisplay) {
    const QString where = display.isEmpty() && waylandDisplay.isEmpty()
                              ? QStringLiteral("neither DISPLAY nor WAYLAND_DISPLAY is set")
                              : shown("DISPLAY", display) + QStringLiteral(", ") +
                                    shown("WAYLAND_DISPLAY", waylandDisplay);
    return QStringLiteral("%1: no display could be opened: %2").arg(program, where);
}

// Each reason is split into lines, and each line is trimmed and indented by two spaces, with blank
// lines dropped. If nothing is left, the heading stands alone with no colon.
QString platformFailureMessage(const QString &program, const QStringList &reasons) {
    QStringList lines;
    for (const QString &reason : reasons) {
        for (const QString &line : reason.split(QLatin1Char('\n'))) {
            if (!line.trimmed().isEmpty())
                lines.append(QStringLiteral("  ") + line.trimmed());
        }
    }
    QString said =
        QStringLiteral("%1: the display answers, but Qt could not start its platform plug-in")
            .arg(program);
    if (!lines.isEmpty())
        said += QStringLiteral(":\n") + lines.join(QLatin1Char('\n'));
    return said;
}

// The state is stored before the handler is installed, so the handler never runs without it.
// Because the state is file-wide, only one guard can be in use at a time.
NoDisplayGuard::NoDisplayGuard(const QString &program, ProcessExit &exit,
                               std::function<bool()> displayAnswers) {
    guardedProgram = program;
    guardedExit = &exit;
    guardedDisplayAnswers = std::move(displayAnswers);
    previousHandler = qInstallMessageHandler(holdOrGiveUp);
}

NoDisplayGuard::~NoDisplayGuard() {
    passOn();
}

// active_ makes a second call, such as the one from the destructor, do nothing. The previous
// handler is restored before the replay, so the replayed messages reach it rather than coming back
// into held.
void NoDisplayGuard::passOn() {
    if (!active_)
        return;
    active_ = false;
    qInstallMessageHandler(previousHandler);
    std::vector<HeldMessage> messages;
    {
        const std::lock_guard lock(heldLock);
        messages.swap(held);
    }
    for (const HeldMessage &message : messages) {
        // The replayed context carries no file, line or function, and an empty category is passed
        // as null.
        const QMessageLogContext context(nullptr, 0, nullptr,
                                         message.category.isEmpty() ? nullptr
                                                                    : message.category.constData());
        qt_message_output(message.type, context, message.text);
    }
}

} // namespace kojiban
