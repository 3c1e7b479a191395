#pragma once

#include <QObject>

#include <memory>

class ShowChannel;
class SingleInstanceLock;

// Only one instance runs per user. The first takes the lock and listens on a local channel; a later start
// without "--tray" connects and asks it to show its window, then ends.
class SingleInstance final : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(QObject* parent = nullptr);
    ~SingleInstance() override;

    // Takes the lock; false when another instance holds it.
    bool claim();
    // The first instance starts answering show requests (emits showRequested for each).
    void listen();

    // A second start asks the running instance to show itself. False when no instance answered
    // (for example while the first one is still starting).
    static bool askRunningInstanceToShow(int timeoutMs = 2000);

signals:
    void showRequested();

private:
    // Declared after the lock, so the channel closes while the lock is still held.
    std::unique_ptr<SingleInstanceLock> lock_;
    std::unique_ptr<ShowChannel> channel_;
};
