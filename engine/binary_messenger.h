#pragma once

#include "method_codec.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace engine {

// Answers one message exactly once. A responder dropped without answering answers with an
// empty reply ("not implemented"), so a caller never waits forever; a second answer is ignored.
class Responder final {
public:
    using Send = std::function<void(Bytes)>;
    explicit Responder(Send send) : send_(std::move(send)) {}
    Responder(const Responder&) = delete;
    Responder& operator=(const Responder&) = delete;
    ~Responder() { respond({}); }

    void respond(Bytes reply) {
        if (!send_)
            return;
        auto send = std::move(send_);
        send_ = nullptr;
        send(std::move(reply));
    }
    bool answered() const { return !send_; }

private:
    Send send_;
};

using MessageHandler = std::function<void(const Bytes& message, std::shared_ptr<Responder> responder)>;
using ReplyCallback = std::function<void(const Bytes& reply)>;

class MessageHub;

// One side of the channel between host and app. A message sent on a channel name reaches the
// handler that the other side installed for that name, later on the event loop, never inside
// the send call. Both sides live on the one interface thread.
class BinaryMessenger {
public:
    virtual ~BinaryMessenger() = default;
    virtual void send(const std::string& channel, Bytes message, ReplyCallback onReply) = 0;
    virtual void setMessageHandler(const std::string& channel, MessageHandler handler) = 0;
};

// Owns the two ends of the channel. The host makes it and hands the app its end.
class MessageHub final : public QObject {
    Q_OBJECT
public:
    explicit MessageHub(QObject* parent = nullptr);
    ~MessageHub() override;

    BinaryMessenger& hostSide();
    BinaryMessenger& appSide();

private:
    class End;
    void deliver(int toSide, const std::string& channel, Bytes message, ReplyCallback onReply);

    std::unique_ptr<End> ends_[2];
};

} // namespace engine
