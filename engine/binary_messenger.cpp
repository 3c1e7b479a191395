/*
 * Carries messages between the two ends of a hub through the Qt event loop. Sending on one end
 * queues a call that looks up the other end's handler and gives it a responder, whose answer is
 * queued in turn for the sender's callback.
 */
#include "binary_messenger.h"

#include <QMetaObject>

namespace engine {

class MessageHub::End final : public BinaryMessenger {
public:
    End(MessageHub& hub, int side) : hub_(hub), side_(side) {}

    void send(const std::string& channel, Bytes message, ReplyCallback onReply) override {
        // 1 - side_ names the opposite end: 0 gives 1, 1 gives 0.
        hub_.deliver(1 - side_, channel, std::move(message), std::move(onReply));
    }

    void setMessageHandler(const std::string& channel, MessageHandler handler) override {
        if (handler)
            handlers_[channel] = std::move(handler);
        else
            handlers_.erase(channel);
    }

    // The pointer lasts only until the channel's handler is erased, hence the copy in deliver.
    const MessageHandler* handlerFor(const std::string& channel) const {
        auto it = handlers_.find(channel);
        return it == handlers_.end() ? nullptr : &it->second;
    }

private:
    MessageHub& hub_;
    int side_;
    std::map<std::string, MessageHandler> handlers_;
};

MessageHub::MessageHub(QObject* parent) : QObject(parent) {
    ends_[0] = std::make_unique<End>(*this, 0);
    ends_[1] = std::make_unique<End>(*this, 1);
}

// Defined here because destroying the ends needs the complete End type.
MessageHub::~MessageHub() = default;

BinaryMessenger& MessageHub::hostSide() {
    return *ends_[0];
}
BinaryMessenger& MessageHub::appSide() {
    return *ends_[1];
}

void MessageHub::deliver(int toSide, const std::string& channel, Bytes message, ReplyCallback onReply) {
    // A handler may keep its responder longer than the hub lives; this pointer then reads null and
    // the answer is dropped.
    QPointer<MessageHub> self(this);
    // Queued: the handler runs on a later turn of the event loop, as does the reply.
    QMetaObject::invokeMethod(
        this,
        [self, toSide, channel, message = std::move(message), onReply = std::move(onReply)]() mutable {
            auto responder = std::make_shared<Responder>([self, onReply](Bytes reply) {
                if (!onReply || !self)
                    return;
                QMetaObject::invokeMethod(
                    self.data(), [onReply, reply = std::move(reply)] { onReply(reply); }, Qt::QueuedConnection);
            });
            // Looked up on delivery, so a handler installed after the send can still receive the
            // message.
            const MessageHandler* handler = self->ends_[toSide]->handlerFor(channel);
            if (!handler)
                return; // the responder goes out of scope and answers "not implemented"
            try {
                MessageHandler copy = *handler; // the handler may replace itself while running
                copy(message, responder);
            } catch (...) {
                // Has no effect if the handler answered before it threw.
                responder->respond(codec::encodeReply(MethodReply::error("handler_failed")));
            }
        },
        Qt::QueuedConnection);
}

} // namespace engine
