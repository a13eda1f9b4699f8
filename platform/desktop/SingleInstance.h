#pragma once
// Whether another instance of a program runs for the same user and the same
// program folder. The key is a hash of the user, the program folder and the
// program name, so programs in other folders (or other users) never see
// each other. Checking creates no window and writes no file beside the
// program.
//
// The instance that holds the claim also takes messages from later starts
// (their work handed over): each arrives once through messageReceived,
// after the sender has been told it arrived.
//
// The claim and its socket lie in a folder of the user's alone (see
// SocketFolder), so another user can neither take the name first nor jam
// or reach the socket; each end still checks the other's user. Where no
// such folder can be had, the start runs unclaimed (claim() and
// anotherIsRunning() both false, errorString() says why).

#include "platform/desktop/SocketFolder.h"

#include <QObject>
#include <QString>
#include <memory>

class QLocalServer;
class QLocalSocket;

namespace platform {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // An empty program name means the application's name; an empty folder
    // means ProgramFolder().
    explicit SingleInstance(const QString& programName = QString(),
                            const QString& programFolder = QString(),
                            QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when another live instance of this user holds the claim (an
    // instance that ended or crashed does not count). False once this object
    // holds it. Does not wait.
    bool anotherIsRunning() const;
    // Makes this object the running instance until it is destroyed or
    // released; false when another instance holds the claim, or when no
    // folder of the user's alone can be had.
    bool claim();
    void release();
    bool isClaimed() const;
    // Why the last claim() could not be made where no other instance holds
    // it (no folder of the user's alone, the lock's name not to be had);
    // empty otherwise.
    QString errorString() const { return error_; }

    // Sends message to the instance that holds the claim; true once it
    // confirmed the receipt, false when none runs or it did not confirm
    // within timeoutMs.
    bool sendToRunning(const QByteArray& message, int timeoutMs = 10000) const;

    // The name the key is made of (for diagnostics).
    QString key() const { return key_; }

signals:
    void messageReceived(const QByteArray& message);

private:
    void acceptConnections();
    bool connectToRunning(QLocalSocket& socket, int timeoutMs) const;

    QString key_;
    OpenSocketFolder folder_;  // held open while the server listens in it
    std::unique_ptr<QLocalServer> server_;
    QString error_;
    int lock_ = -1;  // the claim: a lock the system lets go when the process ends
};

// Whether the process at the other end of a connected local socket runs
// as this process's user (its effective user id).
bool PeerIsSameUser(qintptr socketDescriptor);

}  // namespace platform
