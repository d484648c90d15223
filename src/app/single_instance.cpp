#include "single_instance.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>

namespace {

// The answer of the running program once it has the files.
constexpr char kTaken = 'T';
// No start hands over more than this; anything longer is no start of ours.
constexpr qint64 kMaximumMessage = 1 << 20;

} // namespace

SingleInstance::SingleInstance(const QString &key, QObject *parent)
    : QObject(parent)
    , m_key(key)
{
}

SingleInstance::~SingleInstance()
{
    stop();
}

QString SingleInstance::keyFor(const QString &dataFolder)
{
    // Windows names pipes for the whole machine, so the user is part of it.
    QString user = qEnvironmentVariable("USERNAME");
    if (user.isEmpty())
        user = qEnvironmentVariable("USER");
    QString folder = QDir::cleanPath(QDir::fromNativeSeparators(dataFolder));
#ifdef Q_OS_WIN
    folder = folder.toLower(); // one folder, however its letters are written
#endif
    const QByteArray identity = (user + QLatin1Char('\n') + folder).toUtf8();
    return QStringLiteral("pelvanti-")
           + QString::fromLatin1(QCryptographicHash::hash(identity, QCryptographicHash::Sha256).toHex().left(24));
}

bool SingleInstance::handOver(const QStringList &files, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(m_key);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    QByteArray message;
    {
        QDataStream out(&message, QIODevice::WriteOnly);
        out << files;
    }
    QByteArray framed;
    {
        QDataStream out(&framed, QIODevice::WriteOnly);
        out << qint64(message.size());
    }
    socket.write(framed + message);
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    // The running program answers once it has the files; a program that
    // hangs does not, and this start then goes on by itself.
    while (socket.bytesAvailable() < 1) {
        if (!socket.waitForReadyRead(timeoutMs))
            return false;
    }
    char answer = 0;
    return socket.getChar(&answer) && answer == kTaken;
}

bool SingleInstance::listen()
{
    stop();
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
            readFrom(socket);
        }
    });
    if (m_server->listen(m_key))
        return true;
    // Nobody answered under the key (handOver() came first), so what is
    // left of it is from a program that ended without removing it.
    QLocalServer::removeServer(m_key);
    if (m_server->listen(m_key))
        return true;
    delete m_server;
    m_server = nullptr;
    return false;
}

void SingleInstance::stop()
{
    if (!m_server)
        return;
    m_server->close();
    delete m_server;
    m_server = nullptr;
}

void SingleInstance::readFrom(QLocalSocket *socket)
{
    if (socket->property("done").toBool())
        return;
    constexpr qint64 kFrame = sizeof(qint64);
    if (socket->bytesAvailable() < kFrame)
        return;
    qint64 size = 0;
    {
        QDataStream in(socket->peek(kFrame));
        in >> size;
    }
    if (size < 0 || size > kMaximumMessage) {
        socket->abort();
        return;
    }
    if (socket->bytesAvailable() < kFrame + size)
        return;
    socket->skip(kFrame);
    QStringList files;
    {
        QDataStream in(socket->read(size));
        in >> files;
        if (in.status() != QDataStream::Ok) {
            socket->abort();
            return;
        }
    }
    socket->setProperty("done", true);
    Q_EMIT filesReceived(files);
    socket->putChar(kTaken);
    socket->flush();
}
