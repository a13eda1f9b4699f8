#include "platform/com/RegistrationLock.h"

#include "platform/files/FileLock.h"
#include "platform/registry/Registry.h"

#include <QCoreApplication>
#include <QDir>
#include <QList>
#include <QPointer>

#include <utility>

namespace platform {

namespace {

// Only the user-interface thread registers; nothing here needs a mutex.
bool heldHere = false;

struct Waiting {
    QPointer<QObject> context;
    std::function<void()> call;
};
QList<Waiting>& waiting()
{
    static QList<Waiting> calls;
    return calls;
}

void RunWaiting()
{
    // From the event loop: the registration that held the lock may still be
    // on the stack under a caller that waited for its tool.
    QList<Waiting> calls;
    calls.swap(waiting());
    for (Waiting& one : calls) {
        if (one.context == nullptr)
            continue;
        QMetaObject::invokeMethod(one.context.data(), std::move(one.call), Qt::QueuedConnection);
    }
}

}  // namespace

QString RegistrationLockFile()
{
    return RegistryFolder() + QStringLiteral("/classes.registration.lock");
}

RegistrationLock::RegistrationLock() = default;

RegistrationLock::~RegistrationLock() { unlock(); }

RegistrationLock::Outcome RegistrationLock::lock(int timeoutMs)
{
    if (lock_ != nullptr)
        return Outcome::Locked;
    if (heldHere)
        return Outcome::HeldHere;
    // A fresh account has no registry folder yet.
    if (!QDir().mkpath(RegistryFolder()))
        return Outcome::Failed;
    auto held = std::make_unique<FileLock>(RegistrationLockFile());
    switch (held->lock(timeoutMs, WaitReason::Registration)) {
    case FileLock::Outcome::Locked: break;
    case FileLock::Outcome::Busy: return Outcome::Busy;
    case FileLock::Outcome::Failed: return Outcome::Failed;
    }
    lock_ = std::move(held);
    heldHere = true;
    return Outcome::Locked;
}

void RegistrationLock::unlock()
{
    if (lock_ == nullptr)
        return;
    lock_.reset();
    heldHere = false;
    RunWaiting();
}

bool RegistrationUnderWayHere() { return heldHere; }

void WhenRegistrationsDone(QObject* context, std::function<void()> call)
{
    if (!heldHere) {
        call();
        return;
    }
    waiting().append({QPointer<QObject>(context), std::move(call)});
}

}  // namespace platform
