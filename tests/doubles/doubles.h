#pragma once

// Test stand-ins for the operating-system services: nothing here sleeps, opens a browser or
// blocks on a modal box.

#include "os/services.h"

#include <QList>
#include <QMap>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <deque>
#include <functional>
#include <vector>

namespace kojiban::test {

class RecordingUrlOpener final : public UrlOpener {
public:
    void open(const QUrl &url) override { opened.append(url); }
    QList<QUrl> opened;
};

class MemorySettingsStore final : public SettingsStore {
public:
    StoredEntry read(const QString &section, const QString &key) override;
    bool write(const QString &section, const QString &key, const QString &value) override;

    QMap<QString, QString> values; // "Section/Key" -> text
    bool readable = true; // false: a file that is not ours, or a value that is not one text
    bool writable = true;
    int writes = 0;
};

// Time stands still until the test moves it.
class FakeClock final : public Clock {
public:
    QDateTime localNow() const override { return now; }
    std::chrono::nanoseconds monotonicNow() const override { return monotonic; }
    void callAt(std::chrono::nanoseconds deadline, QObject *context,
                std::function<void()> fn) override;
    // Moves the monotonic clock on and runs every call that has come due.
    void advance(std::chrono::nanoseconds by);
    // Runs every pending call now, before its deadline, as a system timer that wakes early does.
    void fireEarly();

    QDateTime now = QDateTime(QDate(2026, 12, 13), QTime(12, 0));
    std::chrono::nanoseconds monotonic{1'000'000'000};

private:
    struct Pending {
        std::chrono::nanoseconds deadline;
        QPointer<QObject> context;
        std::function<void()> fn;
    };
    std::vector<Pending> pending_;
};

// Hands out the values it was given, then 0.5 forever.
class ScriptedRandom final : public RandomSource {
public:
    void seedFromTimeOfDay() override { ++seeds; }
    float next() override;

    std::deque<float> values;
    int seeds = 0;
    int draws = 0;
};

class FakeInstanceLock final : public InstanceLock {
public:
    Result tryAcquire() override {
        held = result == Result::Acquired;
        return result;
    }
    QString problem() const override { return QStringLiteral("something is in the way"); }
    void release() override { held = false; }
    Result result = Result::Acquired;
    bool held = false;
};

// Records what the program asks of the channel; the test plays the later start by calling
// `comeForward`.
class FakeInstanceChannel final : public InstanceChannel {
public:
    explicit FakeInstanceChannel(const FakeInstanceLock &lock, QStringList *events = nullptr)
        : lock_(lock)
        , events_(events) {}
    void listen(std::function<void(const UserActivation &)> onRequest) override {
        listening = true;
        onRequest_ = std::move(onRequest);
    }
    // A later start's request, as the channel hands it on.
    void comeForward(const UserActivation &activation = {}) { onRequest_(activation); }
    void close() override {
        listening = false;
        closedWithLockHeld = lock_.held;
    }
    bool askRunningCopy(const UserActivation &activation) override {
        ++asked;
        sent = activation;
        if (events_ && reachable) {
            events_->append(QStringLiteral("request sent"));
            events_->append(QStringLiteral("acknowledged"));
        }
        return reachable;
    }
    UserActivation sent;
    bool listening = false;
    bool closedWithLockHeld = false;
    bool reachable = true;
    int asked = 0;

private:
    const FakeInstanceLock &lock_;
    QStringList *events_;
    std::function<void(const UserActivation &)> onRequest_;
};

// Hands out `current`; records each window it was asked to activate, with what came with it.
class RecordingWindowActivation final : public WindowActivation {
public:
    explicit RecordingWindowActivation(QStringList *events = nullptr)
        : events_(events) {}
    UserActivation ofThisStart() const override { return current; }
    void activate(QWidget *window, const UserActivation &activation) override {
        activated.append({window, activation});
    }
    void awaitHandOver() override {
        if (events_)
            events_->append(QStringLiteral("hand-over awaited"));
    }
    UserActivation current;
    QList<std::pair<QWidget *, UserActivation>> activated;

private:
    QStringList *events_;
};

class ScriptedMessageBoxes final : public MessageBoxes {
public:
    enum class Kind { Inform, Refuse, Ask };
    struct Shown {
        Kind kind;
        QString text;
        QPointer<QWidget> owner;
    };
    explicit ScriptedMessageBoxes(QStringList *events = nullptr)
        : events_(events) {}
    void inform(QWidget *owner, const QString &text) override;
    void inform(QWidget *owner, const QString &text,
                const std::function<void()> &answered) override;
    void refuse(QWidget *owner, const QString &text) override;
    bool ask(QWidget *owner, const QString &text) override;

    QList<Shown> shown;
    bool answerYes = false;
    std::function<void()> whileShown; // runs as if inside the modal box, before the answer

private:
    QStringList *events_;
};

// Records the exit instead of ending the test process.
class RecordingProcessExit final : public ProcessExit {
public:
    void end(int status) override { statuses.append(status); }
    QList<int> statuses;
};

// One of each, wired into a Services bundle.
struct FakeServices {
    // What the channel and the boxes did, in order.
    QStringList events;
    RecordingUrlOpener urls;
    MemorySettingsStore settings;
    FakeClock clock;
    ScriptedRandom random;
    FakeInstanceLock instanceLock;
    FakeInstanceChannel instanceChannel{instanceLock, &events};
    ScriptedMessageBoxes messages{&events};
    RecordingProcessExit processExit;
    RecordingWindowActivation activation{&events};
    Services services{urls,     settings,    clock,     random, instanceLock, instanceChannel,
                      messages, processExit, activation};
};

} // namespace kojiban::test
