#include "local_socket_channel.h"

#include "os/clock.h"
#include "paths.h"
#include "user_instance_lock.h"

#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>

#include <algorithm>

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

// A local socket is named by text. A folder whose name does not come back as the same bytes (a
// home folder named in another encoding) would lead to another place, so there is no socket
// there: the lock still holds, only a later start cannot bring the running copy forward.
QString socketPath(const QByteArray &folder, const QString &name) {
    const QString text = QFile::decodeName(folder);
    if (folder.isEmpty() || QFile::encodeName(text) != folder)
        return {};
    return text + QLatin1Char('/') + name + QStringLiteral(".socket");
}

// Waits of the asking copy, which has no window and ends right after.
constexpr int askTimeoutMs = 500;

} // namespace

// One client: what it sent so far, and its time limit.
class LocalSocketChannel::Connection final : public QObject {
public:
    Connection(LocalSocketChannel &channel, QLocalSocket *socket)
        : QObject(&channel)
        , channel_(channel)
        , socket_(socket) {
        socket->setParent(this);
        // Never more than one byte past the request is taken in.
        socket->setReadBufferSize(request.size() + 1);
        connect(socket, &QLocalSocket::readyRead, this, [this] { take(false); });
        connect(socket, &QLocalSocket::disconnected, this, [this] { take(true); });
        connect(socket, &QLocalSocket::errorOccurred, this, [this] { take(true); });
        channel.clock_.callAt(channel.clock_.monotonicNow() + channel.patience_, this,
                              [this] { channel_.finish(this, false); });
    }

    // Reads what came; judges it once the client has ended, or as soon as it cannot be the
    // request any more.
    void take(bool ended) {
        got_ += socket_->read(request.size() + 1 - got_.size());
        if (!request.startsWith(got_))
            channel_.finish(this, false);
        else if (ended || socket_->state() != QLocalSocket::ConnectedState)
            channel_.finish(this, got_ == request);
    }

    void end() {
        disconnect(socket_, nullptr, this, nullptr);
        socket_->abort();
        deleteLater();
    }

private:
    LocalSocketChannel &channel_;
    QLocalSocket *socket_;
    QByteArray got_;
};

LocalSocketChannel::LocalSocketChannel(const UserInstanceLock &lock, QString name, Clock &clock,
                                       std::chrono::milliseconds patience)
    : lock_(lock)
    , name_(std::move(name))
    , clock_(clock)
    , patience_(patience) {}

LocalSocketChannel::~LocalSocketChannel() = default;

QString LocalSocketChannel::path() const {
    return server_ ? server_->fullServerName() : QString();
}

void LocalSocketChannel::listen(std::function<void()> comeForward) {
    close();
    const QByteArray held = lock_.path();
    const QString path = socketPath(folderOf(held), name_);
    if (path.isEmpty())
        return;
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
    for (Connection *connection : open_)
        connection->end();
    open_.clear();
}

void LocalSocketChannel::accept() {
    while (QLocalSocket *socket = server_->nextPendingConnection()) {
        if (!fromThisUser(socket->socketDescriptor())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // A crowd of clients that say nothing never keeps out one that does: the one waiting
        // longest makes room.
        if (open_.size() >= maxOpen)
            finish(open_.front(), false);
        auto *connection = new Connection(*this, socket);
        open_.push_back(connection);
        connection->take(false);
    }
}

void LocalSocketChannel::finish(Connection *connection, bool granted) {
    const auto found = std::find(open_.begin(), open_.end(), connection);
    if (found == open_.end())
        return; // judged already
    open_.erase(found);
    connection->end();
    if (granted && comeForward_)
        comeForward_();
}

bool LocalSocketChannel::askRunningCopy() {
    for (const QByteArray &folder : lock_.ownFolders()) {
        const QString path = socketPath(folder, name_);
        if (path.isEmpty())
            continue;
        QLocalSocket socket;
        socket.connectToServer(path);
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
