#include "local_socket_channel.h"

#include "os/clock.h"
#include "paths.h"
#include "user_instance_lock.h"

#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>

#include <algorithm>
#include <cstdio>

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
// A path longer than a Unix socket's address holds (a long home under the cache folder) fits
// nowhere either.
QString socketPath(const QByteArray &folder, const QString &name) {
    const QString text = QFile::decodeName(folder);
    if (folder.isEmpty() || QFile::encodeName(text) != folder)
        return {};
    const QString path = text + QLatin1Char('/') + name + QStringLiteral(".socket");
    if (QFile::encodeName(path).size() > LocalSocketChannel::maxPathBytes)
        return {};
    return path;
}

QByteArray base() {
    return LocalSocketChannel::request.chopped(1);
}

bool isToken(const QByteArray &token) {
    return !token.isEmpty() && token.size() <= LocalSocketChannel::maxTokenBytes &&
           std::all_of(token.begin(), token.end(), [](char c) { return c > ' ' && c < 0x7f; });
}

// Whether what came so far may still grow into a request: judged before the client ends, so
// that no more than the longest request is ever read.
bool mayBeRequest(const QByteArray &got) {
    if (got.size() <= base().size())
        return base().startsWith(got);
    if (!got.startsWith(base()) || got.size() > LocalSocketChannel::maxRequestBytes)
        return false;
    const qsizetype end = got.indexOf('\n');
    if (end >= 0 && end != got.size() - 1)
        return false;
    const QByteArray fields = got.mid(base().size(), end < 0 ? -1 : end - base().size());
    return std::all_of(fields.begin(), fields.end(), [](char c) { return c >= ' ' && c < 0x7f; });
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
        // Never more than one byte past the longest request is taken in.
        socket->setReadBufferSize(maxRequestBytes + 1);
        connect(socket, &QLocalSocket::readyRead, this, [this] { take(false); });
        connect(socket, &QLocalSocket::disconnected, this, [this] { take(true); });
        connect(socket, &QLocalSocket::errorOccurred, this, [this] { take(true); });
        channel.clock_.callAt(channel.clock_.monotonicNow() + channel.patience_, this,
                              [this] { channel_.finish(this, std::nullopt); });
    }

    // Reads what came; judges it once the client has ended, or as soon as it cannot be the
    // request any more.
    void take(bool ended) {
        got_ += socket_->read(maxRequestBytes + 1 - got_.size());
        if (!mayBeRequest(got_))
            channel_.finish(this, std::nullopt);
        else if (ended || got_.endsWith('\n') || socket_->state() != QLocalSocket::ConnectedState)
            channel_.finish(this, parseRequest(got_));
    }

    // Written straight away: the connection ends right after.
    void acknowledge() {
        if (socket_->state() != QLocalSocket::ConnectedState)
            return;
        socket_->write(&acknowledgement, 1);
        socket_->flush();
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
    return servers_.empty() ? QString() : servers_.front()->fullServerName();
}

QByteArray LocalSocketChannel::requestFor(const UserActivation &activation) {
    QByteArray bytes = base();
    if (activation.userTime != 0)
        bytes += " time=" + QByteArray::number(activation.userTime);
    // A token that could not be read back is left out; the request still counts.
    if (isToken(activation.token))
        bytes += " token=" + activation.token;
    return bytes + '\n';
}

std::optional<UserActivation> LocalSocketChannel::parseRequest(const QByteArray &bytes) {
    if (bytes.size() > maxRequestBytes || !bytes.startsWith(base()) || !bytes.endsWith('\n'))
        return std::nullopt;
    QByteArray rest = bytes.mid(base().size()).chopped(1);
    UserActivation activation;
    const QByteArray time(" time=");
    if (rest.startsWith(time)) {
        qsizetype end = rest.indexOf(' ', time.size());
        if (end < 0)
            end = rest.size();
        const QByteArray digits = rest.mid(time.size(), end - time.size());
        bool number = false;
        const qulonglong value = digits.toULongLong(&number);
        // One way to write each number: digits only, no leading zero, no zero.
        if (!number || digits.size() > 10 || digits.front() < '1' || digits.front() > '9' ||
            !std::all_of(digits.begin(), digits.end(),
                         [](char c) { return c >= '0' && c <= '9'; }) ||
            value > 0xffffffffULL)
            return std::nullopt;
        activation.userTime = quint32(value);
        rest = rest.mid(end);
    }
    const QByteArray token(" token=");
    if (rest.startsWith(token)) {
        activation.token = rest.mid(token.size());
        if (!isToken(activation.token))
            return std::nullopt;
        rest.clear();
    }
    if (!rest.isEmpty())
        return std::nullopt;
    return activation;
}

void LocalSocketChannel::listen(std::function<void(const UserActivation &)> comeForward) {
    close();
    comeForward_ = std::move(comeForward);
    // In every folder that holds a lock, as a later start may meet this copy in any of them.
    for (const QByteArray &folder : lock_.heldFolders()) {
        const QString path = socketPath(folder, name_);
        if (path.isEmpty())
            continue;
        // Only the copy that holds the lock gets here: a socket at this path was left by a
        // copy that ended without closing it.
        QLocalServer::removeServer(path);
        auto server = std::make_unique<QLocalServer>();
        server->setSocketOptions(QLocalServer::UserAccessOption);
        server->setMaxPendingConnections(maxOpen);
        if (!server->listen(path))
            continue;
        QLocalServer *listening = server.get();
        connect(listening, &QLocalServer::newConnection, this,
                [this, listening] { accept(listening); });
        servers_.push_back(std::move(server));
    }
    // The program runs all the same, but the user should know why a later start will not help.
    if (servers_.empty() && !lock_.heldFolders().isEmpty())
        std::fprintf(stderr,
                     "%s: no place for its socket; a later start cannot bring this "
                     "copy forward\n",
                     qPrintable(name_));
}

void LocalSocketChannel::close() {
    if (servers_.empty())
        return;
    // Removes the socket files; the connections still open go with the servers.
    for (const auto &server : servers_)
        server->close();
    servers_.clear();
    for (Connection *connection : open_)
        connection->end();
    open_.clear();
}

void LocalSocketChannel::accept(QLocalServer *server) {
    while (QLocalSocket *socket = server->nextPendingConnection()) {
        if (!fromThisUser(socket->socketDescriptor())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // A crowd of clients that say nothing never keeps out one that does: the one waiting
        // longest makes room.
        if (open_.size() >= maxOpen)
            finish(open_.front(), std::nullopt);
        auto *connection = new Connection(*this, socket);
        open_.push_back(connection);
        connection->take(false);
    }
}

void LocalSocketChannel::finish(Connection *connection, std::optional<UserActivation> granted) {
    const auto found = std::find(open_.begin(), open_.end(), connection);
    if (found == open_.end())
        return; // judged already
    open_.erase(found);
    if (granted && comeForward_) {
        comeForward_(*granted);
        connection->acknowledge();
    }
    connection->end();
}

bool LocalSocketChannel::askRunningCopy(const UserActivation &activation) {
    for (const QByteArray &folder : lock_.ownFolders()) {
        const QString path = socketPath(folder, name_);
        if (path.isEmpty())
            continue;
        QLocalSocket socket;
        socket.connectToServer(path);
        if (!socket.waitForConnected(askTimeoutMs))
            continue;
        socket.write(requestFor(activation));
        const bool sent = socket.waitForBytesWritten(askTimeoutMs) || socket.bytesToWrite() == 0;
        // A copy of an older build never answers, and costs this wait alone; it still comes
        // forward once this side ends.
        if (sent)
            socket.waitForReadyRead(askTimeoutMs);
        socket.disconnectFromServer();
        if (socket.state() != QLocalSocket::UnconnectedState)
            socket.waitForDisconnected(askTimeoutMs);
        if (sent)
            return true;
    }
    return false;
}

} // namespace kojiban
