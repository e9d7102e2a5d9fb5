#pragma once

#include "os/instance_channel.h"

#include <QByteArray>
#include <QObject>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

class QLocalServer;
class QLocalSocket;

namespace kojiban {

class Clock;
class UserInstanceLock;

// A local socket, <name>.socket, beside the instance lock in a folder that only this user can
// enter, and itself open to this user only; a connection from anyone else is dropped. It takes
// one request only: these bytes and then the end of the stream. Anything else (other bytes,
// more bytes, a client that writes nothing or never ends) is dropped, with at most a few bytes
// read per connection, a few connections open at once, and none kept past `patience`. The
// program is never held up: all of it runs from the event loop.
class LocalSocketChannel final : public QObject, public InstanceChannel {
public:
    static inline const QByteArray request = QByteArrayLiteral("kojiban come forward\n");
    static constexpr int maxOpen = 8;

    LocalSocketChannel(const UserInstanceLock &lock, QString name, Clock &clock,
                       std::chrono::milliseconds patience = std::chrono::seconds(2));
    ~LocalSocketChannel() override;
    void listen(std::function<void()> comeForward) override;
    void close() override;
    bool askRunningCopy() override;
    // Where it listens; empty when it does not.
    QString path() const;

private:
    class Connection;
    void accept();
    void finish(Connection *connection, bool granted);

    const UserInstanceLock &lock_;
    QString name_;
    Clock &clock_;
    std::chrono::milliseconds patience_;
    std::function<void()> comeForward_;
    std::unique_ptr<QLocalServer> server_;
    std::vector<Connection *> open_;
};

} // namespace kojiban
