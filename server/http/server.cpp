#include "http/server.h"

#include "auth/crypto.h"
#include "http/connection_rate.h"
#include "http/log_text.h"
#include "http/routes.h"
#include "sync/records.h"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

namespace velmora::server::http {

namespace {

namespace beast = boost::beast;
namespace bhttp = beast::http;
namespace net = boost::asio;
namespace ssl = net::ssl;
using tcp = net::ip::tcp;
using Clock = std::chrono::steady_clock;

constexpr std::size_t headLimit = 16 * 1024;
constexpr std::size_t readBufferLimit = 256 * 1024;
constexpr const char* jsonType = "application/json; charset=utf-8";

std::atomic<std::uint64_t> requestCounter{0};
const std::string processTag = auth::hexEncode(auth::randomBytes(3));

struct RequestId {
    char text[17] = {};
};

RequestId newRequestId() {
    RequestId id;
    std::snprintf(id.text, sizeof id.text, "%s%06llx", processTag.c_str(),
                  static_cast<unsigned long long>(++requestCounter & 0xFFFFFF));
    return id;
}

// A refused connection is reset at once: the client learns it without waiting, and the server keeps no
// closing socket behind.
void refuse(tcp::socket& socket) {
    beast::error_code ignored;
    socket.set_option(net::socket_base::linger(true, 0), ignored);
    socket.close(ignored);
}

void logRefusing(const std::string& address) {
    const std::string line =
        sync::isoUtc(systemNow()) + " refusing new connections from " + address + ": over the connection rate\n";
    std::fputs(line.c_str(), stderr);
}

// One line per request on standard error. Everything the client chose (the method, an unknown path) goes
// through logText, so control characters cannot forge lines or drive a terminal.
void logLine(const RequestId& id, std::string_view method, const std::string& route, int status,
             Clock::time_point start) {
    char duration[32];
    std::snprintf(duration, sizeof duration, "%.1fms",
                  std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    const std::string line = sync::isoUtc(systemNow()) + " " + id.text + " " + logText(method) + " " + route + " " +
                             std::to_string(status) + " " + duration + "\n";
    std::fputs(line.c_str(), stderr);
}

bool sameLetters(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

class Session;

} // namespace

struct HttpServer::Impl {
    Impl(Context& ctx, const ServerSettings& s)
        : router(ctx), settings(s), tls(ssl::context::tls_server), workers(static_cast<std::size_t>(s.threads)),
          newConnections(s.connectionRate, s.connectionBurst) {}

    void release(Session* session, const std::string& client);

    Router router;
    ServerSettings settings;
    ssl::context tls;
    net::io_context io;
    net::thread_pool workers;
    std::optional<tcp::acceptor> acceptor;
    std::atomic<bool> stopping{false};

    std::mutex mutex;                                // guards what follows
    std::unordered_map<std::string, int> perAddress; // open connections per client (connectionKey)
    std::unordered_map<Session*, std::weak_ptr<Session>> sessions;
    ConnectionRate newConnections;

    void accept();
    void admit(tcp::socket socket);
};

namespace {

// One connection: TLS handshake, then requests one after the other, each stage under its own deadline. A
// connection waiting on its client holds a socket and a little memory, never a thread; requests run on the
// worker pool and their answers come back to the connection's strand.
class Session : public std::enable_shared_from_this<Session> {
public:
    Session(tcp::socket&& socket, HttpServer::Impl& server, std::string address, std::string client)
        : stream_(std::move(socket), server.tls), server_(server), address_(std::move(address)),
          client_(std::move(client)), buffer_(readBufferLimit) {}
    ~Session() { server_.release(this, client_); }

    void start() {
        net::dispatch(stream_.get_executor(), [self = shared_from_this()] { self->handshake(); });
    }

    // On shutdown: a connection that is not in the middle of a request closes now.
    void closeIfWaiting() {
        net::dispatch(stream_.get_executor(), [self = shared_from_this()] {
            if (self->stage_ == Stage::handshake || self->stage_ == Stage::waiting || self->stage_ == Stage::head)
                self->closeNow();
        });
    }

private:
    enum class Stage { handshake, waiting, head, body, running, writing, closed };

    beast::tcp_stream& lowest() { return beast::get_lowest_layer(stream_); }
    const ServerSettings& settings() const { return server_.settings; }

    void handshake() {
        stage_ = Stage::handshake;
        lowest().expires_after(settings().handshake);
        stream_.async_handshake(ssl::stream_base::server, [self = shared_from_this()](beast::error_code ec) {
            if (ec)
                return self->closeNow();
            self->readHead();
        });
    }

    // Keep-alive: waits for the first byte of the next request under the idle deadline.
    void waitForNext() {
        if (server_.stopping)
            return closeNow();
        if (buffer_.size() > 0)
            return readHead();
        stage_ = Stage::waiting;
        lowest().expires_after(settings().idle);
        stream_.async_read_some(buffer_.prepare(4096),
                                [self = shared_from_this()](beast::error_code ec, std::size_t bytes) {
                                    if (ec)
                                        return self->closeNow();
                                    self->buffer_.commit(bytes);
                                    self->readHead();
                                });
    }

    void readHead() {
        stage_ = Stage::head;
        start_ = Clock::now();
        request_ = Request{};
        route_ = nullptr;
        parser_.emplace();
        parser_->header_limit(headLimit);
        // The parser refuses an announced length above this as soon as the head is in; the lower limit for
        // requests without a valid token is set once the head shows which applies.
        parser_->body_limit(settings().maxBody);
        lowest().expires_after(settings().head);
        bhttp::async_read_header(stream_, buffer_, *parser_,
                                 [self = shared_from_this()](beast::error_code ec, std::size_t) { self->onHead(ec); });
    }

    void onHead(beast::error_code ec) {
        if (ec) {
            // A client that went away or ran out of time gets nothing; a request the parser refuses gets one
            // answer before the connection closes.
            if (ec == bhttp::error::body_limit)
                return answerAndClose(413, "too_large");
            if (ec == bhttp::error::end_of_stream || ec == beast::error::timeout || ec == net::error::eof ||
                ec == net::error::operation_aborted || ec == ssl::error::stream_truncated || buffer_.size() == 0)
                return closeNow();
            const int status = ec == bhttp::error::header_limit ? 431 : 400;
            // When the request line was parsed and a header field was refused, the parser holds the method and
            // target; otherwise they are still at the start of the buffer as the client sent them.
            const auto& partial = parser_->get();
            if (!partial.target().empty()) {
                const std::string target(partial.target().data(), partial.target().size());
                return answerAndClose(status, "bad_request", std::string(partial.method_string()),
                                      logText(target.substr(0, target.find('?')), 64));
            }
            return answerAndClose(status, "bad_request", rawWord(0), logText(rawWord(1), 64));
        }

        const auto& head = parser_->get();
        request_.method = std::string(head.method_string());
        const std::string_view target(head.target().data(), head.target().size());
        const std::size_t question = target.find('?');
        request_.path = std::string(target.substr(0, question));
        if (question != std::string_view::npos)
            request_.query = parseQuery(target.substr(question + 1));
        request_.authorization = std::string(head[bhttp::field::authorization]);
        request_.remoteAddr = address_;
        route_ = server_.router.find(request_.method, request_.path);
        keepAlive_ = head.keep_alive();

        // Compressed bodies would expand past the size limit after it was checked.
        const auto encoding = head[bhttp::field::content_encoding];
        if (!encoding.empty() && !sameLetters({encoding.data(), encoding.size()}, "identity"))
            return answerAndClose(415, "bad_request");

        const bool chunked = parser_->chunked();
        const auto length = parser_->content_length();
        if (length && *length > settings().maxBody)
            return answerAndClose(413, "too_large");
        const bool large = chunked || (length && *length > settings().maxAnonymousBody);
        if (large && route_ && route_->takesToken && !sameLetters(request_.authorization.substr(0, 7), "Bearer "))
            return answerAndClose(401, "unauthorized"); // no token at all: no need to ask the store
        if (large && route_ && route_->takesToken) {
            // Only a client with a valid token may send a body above the anonymous limit: the token is looked
            // up before any of it is read.
            stage_ = Stage::running;
            net::post(server_.workers, [self = shared_from_this(), guard = net::make_work_guard(server_.io)] {
                const bool valid = self->server_.router.tokenValid(self->request_.authorization);
                net::post(self->stream_.get_executor(), [self, valid] {
                    if (!valid)
                        return self->answerAndClose(401, "unauthorized");
                    self->readBody();
                });
            });
            return;
        }
        if (length && *length > settings().maxAnonymousBody)
            return answerAndClose(413, "too_large");
        parser_->body_limit(settings().maxAnonymousBody);
        readBody();
    }

    void readBody() {
        stage_ = Stage::body;
        lowest().expires_after(settings().body);
        bhttp::async_read(stream_, buffer_, *parser_,
                          [self = shared_from_this()](beast::error_code ec, std::size_t) { self->onBody(ec); });
    }

    void onBody(beast::error_code ec) {
        if (ec == bhttp::error::body_limit)
            return answerAndClose(413, "too_large");
        if (ec)
            return closeNow();
        request_.body = std::move(parser_->get().body());
        parser_.reset();
        stage_ = Stage::running;
        net::post(server_.workers, [self = shared_from_this(), guard = net::make_work_guard(server_.io)] {
            const RequestId id = newRequestId();
            Response response = self->server_.router.run(self->route_, self->request_, id.text);
            logLine(id, self->request_.method, self->routeForLog(), response.status, self->start_);
            net::post(self->stream_.get_executor(),
                      [self, response = std::move(response)]() mutable { self->write(std::move(response), false); });
        });
    }

    std::string routeForLog() const { return route_ ? std::string(route_->name) : logText(request_.path, 64); }

    // A word of the request line as the client sent it (0: the method, 1: the target), when the parser
    // refused the request; for the log only.
    std::string rawWord(int index) const {
        const auto data = buffer_.data();
        std::string_view raw(static_cast<const char*>(data.data()), std::min<std::size_t>(data.size(), 4096));
        raw = raw.substr(0, raw.find_first_of("\r\n"));
        for (int i = 0; i < index && !raw.empty(); ++i) {
            const std::size_t space = raw.find(' ');
            raw = space == std::string_view::npos ? std::string_view() : raw.substr(space + 1);
        }
        return std::string(raw.substr(0, raw.find(' ')));
    }

    void answerAndClose(int status, const char* code, const std::string& method, const std::string& route) {
        logLine(newRequestId(), method, route, status, start_);
        write(errorResponse(status, code), true);
    }
    void answerAndClose(int status, const char* code) { answerAndClose(status, code, request_.method, routeForLog()); }

    void write(Response response, bool close) {
        if (stage_ == Stage::closed)
            return;
        stage_ = Stage::writing;
        auto message =
            std::make_shared<bhttp::response<bhttp::string_body>>(static_cast<bhttp::status>(response.status), 11);
        message->set(bhttp::field::content_type, jsonType);
        message->body() = std::move(response.body);
        message->keep_alive(keepAlive_ && !close && !server_.stopping);
        message->prepare_payload();
        lowest().expires_after(settings().write);
        bhttp::async_write(stream_, *message, [self = shared_from_this(), message](beast::error_code ec, std::size_t) {
            if (ec || !message->keep_alive())
                return self->closeNow();
            self->waitForNext();
        });
    }

    void closeNow() {
        if (stage_ == Stage::closed)
            return;
        stage_ = Stage::closed;
        beast::error_code ignored;
        lowest().socket().shutdown(tcp::socket::shutdown_both, ignored);
        lowest().close();
    }

    beast::ssl_stream<beast::tcp_stream> stream_;
    HttpServer::Impl& server_;
    std::string address_; // the peer's address, as requests see it
    std::string client_;  // whom the connection counts against (connectionKey)
    beast::flat_buffer buffer_;
    std::optional<bhttp::request_parser<bhttp::string_body>> parser_;
    Request request_;
    const Router::Route* route_ = nullptr;
    bool keepAlive_ = false;
    Stage stage_ = Stage::handshake;
    Clock::time_point start_ = Clock::now();
};

} // namespace

void HttpServer::Impl::release(Session* session, const std::string& client) {
    std::lock_guard lock(mutex);
    sessions.erase(session);
    if (auto it = perAddress.find(client); it != perAddress.end() && --it->second == 0)
        perAddress.erase(it);
}

void HttpServer::Impl::accept() {
    acceptor->async_accept(net::make_strand(io), [this](beast::error_code ec, tcp::socket socket) {
        if (stopping || !acceptor->is_open())
            return;
        if (ec) {
            // Out of descriptors and the like: wait a little rather than spin.
            auto timer = std::make_shared<net::steady_timer>(io, std::chrono::milliseconds(50));
            timer->async_wait([this, timer](beast::error_code) {
                if (!stopping)
                    accept();
            });
            return;
        }
        admit(std::move(socket));
        accept();
    });
}

void HttpServer::Impl::admit(tcp::socket socket) {
    beast::error_code ec;
    const auto peer = socket.remote_endpoint(ec);
    if (ec)
        return;
    socket.set_option(tcp::no_delay(true), ec); // answers go out at once, not after the peer's delayed ACK
    std::string address = peer.address().to_string();
    const std::string client = connectionKey(address);
    std::shared_ptr<Session> session;
    ConnectionRate::Verdict verdict;
    {
        std::lock_guard lock(mutex);
        // A client that opens connections faster than the rate is refused before its handshake: the TLS work
        // is what a reconnecting flood would otherwise cost everyone.
        verdict = newConnections.admit(client, Clock::now());
        int& fromThere = perAddress[client];
        if (verdict.admitted && fromThere < settings.maxPerAddress &&
            static_cast<int>(sessions.size()) < settings.maxConnections) {
            ++fromThere;
            session = std::make_shared<Session>(std::move(socket), *this, address, client);
            sessions.emplace(session.get(), session);
        } else if (fromThere == 0) {
            perAddress.erase(client);
        }
    }
    if (!session) {
        refuse(socket);
        if (verdict.report)
            logRefusing(client);
        return;
    }
    session->start();
}

HttpServer::HttpServer(Context& ctx, const ServerSettings& settings) : impl_(std::make_unique<Impl>(ctx, settings)) {
    auto& tls = impl_->tls;
    tls.set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 | ssl::context::no_sslv3 |
                    ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1);
    beast::error_code ec;
    tls.use_certificate_chain_file(settings.certFile, ec);
    if (!ec)
        tls.use_private_key_file(settings.keyFile, ssl::context::pem, ec);
    if (ec)
        throw std::runtime_error("cannot load the certificate " + settings.certFile + " and key " + settings.keyFile);
}

HttpServer::~HttpServer() {
    impl_->workers.join();
}

int HttpServer::bind(const std::string& address, int port) {
    beast::error_code ec;
    const auto ip = net::ip::make_address(address, ec);
    if (ec)
        return -1;
    tcp::acceptor acceptor(impl_->io);
    const tcp::endpoint endpoint(ip, static_cast<unsigned short>(port));
    acceptor.open(endpoint.protocol(), ec);
    if (!ec)
        acceptor.set_option(net::socket_base::reuse_address(true), ec);
    if (!ec)
        acceptor.bind(endpoint, ec);
    // A burst of devices connecting at once should queue, not see dropped SYNs and one-second retries.
    if (!ec)
        acceptor.listen(1024, ec);
    if (ec)
        return -1;
    const int bound = acceptor.local_endpoint().port();
    impl_->acceptor.emplace(std::move(acceptor));
    return bound;
}

void HttpServer::listen() {
    if (!impl_->acceptor)
        return;
    impl_->accept();
    // One network thread per core carries the TLS work: a burst of handshakes then delays the others' answers
    // less. The database work runs on the workers.
    const unsigned ioThreads = std::clamp(std::thread::hardware_concurrency(), 2u, 8u);
    std::vector<std::thread> threads;
    for (unsigned i = 1; i < ioThreads; ++i)
        threads.emplace_back([this] { impl_->io.run(); });
    impl_->io.run();
    for (auto& t : threads)
        t.join();
}

void HttpServer::stop() {
    net::post(impl_->io, [impl = impl_.get()] {
        impl->stopping = true;
        if (impl->acceptor && impl->acceptor->is_open()) {
            beast::error_code ignored;
            impl->acceptor->close(ignored);
        }
        std::vector<std::shared_ptr<Session>> open;
        {
            std::lock_guard lock(impl->mutex);
            for (auto& [raw, weak] : impl->sessions)
                if (auto s = weak.lock())
                    open.push_back(std::move(s));
        }
        for (auto& s : open)
            s->closeIfWaiting();
    });
}

} // namespace velmora::server::http
