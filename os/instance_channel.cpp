#include "instance_channel.h"

#include "instance_lock.h"

#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <sys/socket.h>
#include <unistd.h>

namespace kojiban {

namespace {

// The kernel's word on who is at the other end; the folder already keeps others out.
bool fromThisUser(qintptr descriptor) {
    ucred peer{};
    socklen_t size = sizeof peer;
    return ::getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 &&
           peer.uid == ::geteuid();
}

// Waits of the asking copy, which has no window and ends right after.
constexpr int askTimeoutMs = 500;

} // namespace

LocalSocketChannel::LocalSocketChannel(const UserInstanceLock &lock, QString name,
                                       std::chrono::milliseconds patience)
    : lock_(lock)
    , name_(std::move(name))
    , patience_(patience) {}

LocalSocketChannel::~LocalSocketChannel() = default;

QString LocalSocketChannel::path() const {
    return server_ ? server_->fullServerName() : QString();
}

void LocalSocketChannel::listen(std::function<void()> comeForward) {
    close();
    const QString held = lock_.path();
    if (held.isEmpty())
        return;
    const QString path =
        QFileInfo(held).path() + QLatin1Char('/') + name_ + QStringLiteral(".socket");
    // Only the copy that holds the lock gets here: a socket at this path was left by a copy
    // that ended without closing it.
    QLocalServer::removeServer(path);
    auto server = std::make_unique<QLocalServer>();
    server->setSocketOptions(QLocalServer::UserAccessOption);
    server->setMaxPendingConnections(maxOpen);
    // Without it the program runs all the same; a later start only cannot bring it forward.
    if (!server->listen(path))
        return;
    comeForward_ = std::move(comeForward);
    connect(server.get(), &QLocalServer::newConnection, this, &LocalSocketChannel::accept);
    server_ = std::move(server);
}

void LocalSocketChannel::close() {
    if (!server_)
        return;
    // Removes the socket file; the connections still open go with the server.
    server_->close();
    server_.reset();
    open_ = 0;
}

void LocalSocketChannel::accept() {
    while (QLocalSocket *socket = server_->nextPendingConnection()) {
        if (open_ >= maxOpen || !fromThisUser(socket->socketDescriptor())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        ++open_;
        // Never more than one byte past the request is taken in.
        socket->setReadBufferSize(request.size() + 1);
        struct Connection {
            QByteArray got;
            bool done = false;
        };
        auto state = std::make_shared<Connection>();
        const auto finish = [this, socket, state](bool granted) {
            if (state->done)
                return;
            state->done = true;
            --open_;
            QObject::disconnect(socket, nullptr, this, nullptr);
            socket->abort();
            socket->deleteLater();
            if (granted && comeForward_)
                comeForward_();
        };
        const auto take = [socket, state, finish](bool ended) {
            if (state->done)
                return;
            state->got += socket->read(request.size() + 1 - state->got.size());
            if (!request.startsWith(state->got))
                finish(false);
            else if (ended)
                finish(state->got == request);
        };
        connect(socket, &QLocalSocket::readyRead, this, [take] { take(false); });
        connect(socket, &QLocalSocket::disconnected, this, [take] { take(true); });
        connect(socket, &QLocalSocket::errorOccurred, this, [take] { take(true); });
        QTimer::singleShot(patience_, socket, [finish] { finish(false); });
        // What came with the connection, and an end that came with it too.
        take(socket->state() != QLocalSocket::ConnectedState);
    }
}

bool LocalSocketChannel::askRunningCopy() {
    for (const QString &folder : lock_.ownFolders()) {
        QLocalSocket socket;
        socket.connectToServer(folder + QLatin1Char('/') + name_ + QStringLiteral(".socket"));
        if (!socket.waitForConnected(askTimeoutMs))
            continue;
        socket.write(request);
        const bool sent = socket.waitForBytesWritten(askTimeoutMs) || socket.bytesToWrite() == 0;
        socket.disconnectFromServer();
        if (socket.state() != QLocalSocket::UnconnectedState)
            socket.waitForDisconnected(askTimeoutMs);
        if (sent)
            return true;
    }
    return false;
}

} // namespace kojiban
