#include "http/connection_rate.h"

#include <boost/asio/ip/address.hpp>

#include <algorithm>

namespace velmora::server::http {

namespace {

constexpr auto sweepEvery = std::chrono::seconds(10);
constexpr auto reportEvery = std::chrono::seconds(60);

double secondsBetween(ConnectionRate::Clock::time_point from, ConnectionRate::Clock::time_point to) {
    return std::max(0.0, std::chrono::duration<double>(to - from).count());
}

} // namespace

std::string connectionKey(const std::string& address) {
    boost::system::error_code ec;
    const auto ip = boost::asio::ip::make_address(address, ec);
    if (ec || ip.is_v4())
        return address;
    auto v6 = ip.to_v6();
    if (v6.is_v4_mapped())
        return boost::asio::ip::make_address_v4(boost::asio::ip::v4_mapped, v6).to_string();
    auto bytes = v6.to_bytes();
    std::fill(bytes.begin() + 8, bytes.end(), 0);
    return boost::asio::ip::address_v6(bytes).to_string() + "/64";
}

ConnectionRate::ConnectionRate(double perSecond, double burst) : perSecond_(perSecond), burst_(std::max(1.0, burst)) {}

ConnectionRate::Verdict ConnectionRate::admit(const std::string& address, Clock::time_point now) {
    if (now >= nextSweep_ || buckets_.size() > sweepAbove_)
        forgetRefilled(now);
    auto [it, fresh] = buckets_.try_emplace(address);
    Bucket& bucket = it->second;
    if (fresh) {
        bucket.tokens = burst_;
        bucket.reportFrom = now;
    } else {
        bucket.tokens = std::min(burst_, bucket.tokens + secondsBetween(bucket.at, now) * perSecond_);
    }
    bucket.at = now;
    if (bucket.tokens >= 1) {
        bucket.tokens -= 1;
        return {true, false};
    }
    if (now < bucket.reportFrom)
        return {false, false};
    bucket.reportFrom = now + reportEvery;
    return {false, true};
}

// Drops the addresses that would be back at a full bucket by now: they are indistinguishable from addresses
// never seen. Runs every few seconds, and sooner when the table doubled, so a stream of one-off addresses
// cannot grow it without bound.
void ConnectionRate::forgetRefilled(Clock::time_point now) {
    for (auto it = buckets_.begin(); it != buckets_.end();) {
        const Bucket& b = it->second;
        if (b.tokens + secondsBetween(b.at, now) * perSecond_ >= burst_)
            it = buckets_.erase(it);
        else
            ++it;
    }
    nextSweep_ = now + sweepEvery;
    sweepAbove_ = std::max<std::size_t>(1024, 2 * buckets_.size());
}

} // namespace velmora::server::http
