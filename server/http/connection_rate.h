#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <unordered_map>

namespace velmora::server::http {

// Who counts as one client for the connection limits: an IPv4 address (also when it arrives as an IPv4-mapped
// IPv6 address), or the /64 network of an IPv6 address, since one IPv6 host is usually handed a whole /64 and
// could otherwise take a fresh address for every connection. Text that is no address stays as it is.
std::string connectionKey(const std::string& address);

// New connections per client address, as a token bucket: an address may open `burst` connections at once and
// then `perSecond` a second on average. The server closes a connection over it right after accepting it,
// before any TLS work, so a client that reconnects in a tight loop costs an accept and a close, not a
// handshake. Addresses whose bucket has refilled are forgotten, so the table holds only recent clients.
class ConnectionRate {
public:
    using Clock = std::chrono::steady_clock;

    struct Verdict {
        bool admitted = false;
        bool report = false; // a refusal to log: the first of this address, then at most one a minute
    };

    ConnectionRate(double perSecond, double burst);

    Verdict admit(const std::string& address, Clock::time_point now);
    std::size_t addressesHeld() const { return buckets_.size(); }

private:
    struct Bucket {
        double tokens = 0;
        Clock::time_point at;
        Clock::time_point reportFrom;
    };

    void forgetRefilled(Clock::time_point now);

    double perSecond_;
    double burst_;
    std::unordered_map<std::string, Bucket> buckets_;
    Clock::time_point nextSweep_;
    std::size_t sweepAbove_ = 1024;
};

} // namespace velmora::server::http
