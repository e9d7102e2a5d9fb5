#pragma once

#include "os/instance_channel.h"

#include <QByteArray>
#include <QObject>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLocalServer;
class QLocalSocket;

namespace kojiban {

class Clock;
class UserInstanceLock;

// A local socket, <name>.socket, beside each instance lock in folders that only this user can
// enter (where its path fits; when it fits nowhere, one line on standard error says so), and itself
// open to this user only; a connection from anyone else is dropped. It takes one request only:
// these bytes, or them with the fields of requestFor(), up to their line end. Anything else
// (other bytes, more bytes, a client that writes nothing or never ends its line) is dropped, with
// at most a few bytes read per connection, a few connections open at once, and none kept past
// `patience`. Once it has asked to come forward, it answers `acknowledgement`, for the later
// start to close its box only then. The program is never held up: all of it runs from the event
// loop.
class LocalSocketChannel final : public QObject, public InstanceChannel {
public:
    static inline const QByteArray request = QByteArrayLiteral("kojiban come forward\n");
    static constexpr int maxOpen = 8;
    static constexpr char acknowledgement = '\x06';
    // The request may carry the later start's activation: " time=<1..4294967295>" and then
    // " token=<printable ASCII, no space>", each optional, in this order, before the line end.
    static constexpr qsizetype maxTokenBytes = 200;
    static constexpr qsizetype maxRequestBytes = 256;
    static QByteArray requestFor(const UserActivation &activation);
    static std::optional<UserActivation> parseRequest(const QByteArray &bytes);
    // What a Unix socket's address holds, less its closing zero.
    static constexpr qsizetype maxPathBytes = 107;

    LocalSocketChannel(const UserInstanceLock &lock, QString name, Clock &clock,
                       std::chrono::milliseconds patience = std::chrono::seconds(2));
    ~LocalSocketChannel() override;
    void listen(std::function<void(const UserActivation &)> comeForward) override;
    void close() override;
    bool askRunningCopy(const UserActivation &activation) override;
    // Where it listens first; empty when it does not.
    QString path() const;

private:
    class Connection;
    void accept(QLocalServer *server);
    void finish(Connection *connection, std::optional<UserActivation> granted);

    const UserInstanceLock &lock_;
    QString name_;
    Clock &clock_;
    std::chrono::milliseconds patience_;
    std::function<void(const UserActivation &)> comeForward_;
    std::vector<std::unique_ptr<QLocalServer>> servers_;
    std::vector<Connection *> open_;
};

} // namespace kojiban
