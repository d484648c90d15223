// One program per user and data folder: a second start (a statistics file or
// a sheet opened from the shell, the menu entry clicked again) hands its files
// to the program already running and ends; the running one brings its window
// to the front and opens them. Only the same user can reach the running one.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;

class SingleInstance : public QObject
{
    Q_OBJECT

public:
    // `key` names the instance; keyFor() gives the program's.
    explicit SingleInstance(const QString &key, QObject *parent = nullptr);
    ~SingleInstance() override;

    // Hands `files` (absolute paths, maybe none) to a program already running
    // under the key; true when it took them.
    bool handOver(const QStringList &files, int timeoutMs = 3000);
    // From now on later starts hand their files to this one; false when that
    // cannot be set up (the program then runs on its own all the same).
    bool listen();
    // No longer reachable (before the program starts itself again).
    void stop();

    // The key of the current user's program on the data folder `dataFolder`
    // (an absolute path, as the program resolves it).
    static QString keyFor(const QString &dataFolder);

Q_SIGNALS:
    void filesReceived(const QStringList &files);

private:
    void readFrom(class QLocalSocket *socket);

    QString m_key;
    QLocalServer *m_server = nullptr;
};
