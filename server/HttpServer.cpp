// The server's HTTP transport, on Boost.Beast over Asio. A thread-per-connection library let a
// few hundred slow or idle clients take every thread, applied its size cap only to bodies with
// a Content-Length, and had no cap on header count or size and no whole-request deadline;
// here every connection is a small state machine on a handful of threads, read against the
// limits as its bytes arrive.
#include "server/HttpServer.h"

#include <sys/resource.h>

#include <boost/asio/dispatch.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <optional>
#include <thread>
#include <type_traits>

#include "server/Compression.h"
#include "server/ConnectionTable.h"

namespace server {
// Named rather than anonymous: HttpServer::Impl holds these, and the file is also compiled
// inside unity batches.
namespace transport {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;
using ErrorCode = boost::system::error_code;
using Clock = std::chrono::steady_clock;

constexpr int kBacklog = 1024;
constexpr std::size_t kGzipFrom = 1024;  // smaller answers gain nothing worth the CPU
// Room offered to the read that ends an idle wait; a longer request simply continues in the header
// read.
constexpr std::size_t kFirstRead = 4096;
// After a refusal, what the peer still sends is read and dropped for a moment, so that the
// refusal reaches it instead of being lost to the reset a close with unread data causes.
constexpr std::size_t kLingerBytes = 16u << 20;
constexpr std::chrono::milliseconds kLinger{1000};
// The pause before accepting again after an error, so a lasting shortage does not become a busy
// loop.
constexpr std::chrono::milliseconds kAcceptRetry{50};
constexpr std::size_t kReservedFiles = 128;  // database connections, logs, certificates

// Compares without regard to ASCII case, as HTTP field names need. The casts matter: tolower is
// undefined for a negative char.
bool sameText(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Strips only spaces and tabs, the optional blanks HTTP allows around list items.
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// "gzip" among the accepted codings, and not with a weight of zero.
bool acceptsGzip(std::string_view header) {
    while (!header.empty()) {
        const auto comma = header.find(',');
        const std::string_view item = header.substr(0, comma);
        // The npos case needs its own branch: npos + 1 wraps to 0, and the loop would read the
        // same text forever.
        header = comma == std::string_view::npos ? std::string_view() : header.substr(comma + 1);
        const auto semicolon = item.find(';');
        if (!sameText(trimmed(item.substr(0, semicolon)), "gzip")) continue;
        if (semicolon == std::string_view::npos) return true;
        // The first gzip item decides. In "br, gzip;q=0" the weight is "q=0", strtod gives 0 and
        // the answer is no; a parameter that does not begin with "q=" counts as acceptance.
        const std::string_view weight = trimmed(item.substr(semicolon + 1));
        return weight.rfind("q=", 0) != 0 ||
               std::strtod(std::string(weight.substr(2)).c_str(), nullptr) > 0;
    }
    return false;
}

// Compares the beginning only, so "application/json; charset=utf-8" matches too.
bool compressible(std::string_view contentType) {
    return contentType.rfind("application/json", 0) == 0 || contentType.rfind("text/", 0) == 0;
}

std::string_view view(beast::string_view s) {
    return {s.data(), s.size()};
}

bool isParseError(const ErrorCode& ec) {
    static const auto& category = http::make_error_code(http::error::bad_method).category();
    // These two share the parser's category but mean that the peer closed, between requests or
    // within one, so there is nobody to send a 400 to.
    return ec.category() == category && ec != http::error::end_of_stream &&
           ec != http::error::partial_message;
}

// Empty when the peer has already gone. An IPv4 peer reaching an IPv6 socket is turned back to its
// plain IPv4 form, so it reads the same however the server listens.
std::string peerAddress(const tcp::socket& socket) {
    ErrorCode ec;
    auto address = socket.remote_endpoint(ec).address();
    if (ec) return {};
    if (address.is_v6() && address.to_v6().is_v4_mapped())
        address = asio::ip::make_address_v4(asio::ip::v4_mapped, address.to_v6());
    return address.to_string();
}

// With prefix set, path matches whatever begins with it; otherwise it must equal the request path,
// which holds no query.
struct Route {
    std::string method;
    std::string path;
    bool prefix = false;
    WebHandler handler;
};

// What every connection reads; fixed once the server starts, except the table.
struct Shared {
    HttpLimits limits;
    std::vector<Route> routes;
    WebHandler fallback;
    std::function<std::string(int, std::string_view)> refusalBody;
    std::function<void(std::string_view, std::string_view, int)> logger;
    std::optional<ssl::context> tls;
    // Changes while the server runs and is used by the threads of all contexts, unlike the members
    // above it.
    ConnectionTable table;

    // Without a refusalBody function the body stays empty, though the content type still says
    // JSON.
    WebAnswer refusal(int status, std::string_view reason) const {
        WebAnswer a;
        a.status = status;
        a.contentType = "application/json";
        if (refusalBody) a.body = refusalBody(status, reason);
        return a;
    }

    WebAnswer answer(const WebRequest& request) const {
        // Exact routes are tried before prefixes, whatever the order of registration. Within each
        // round the first one registered wins, so a short prefix hides a longer one added after
        // it.
        for (const bool prefix : {false, true})
            for (const Route& r : routes)
                if (r.prefix == prefix && r.method == request.method &&
                    (prefix ? request.path.rfind(r.path, 0) == 0 : request.path == r.path))
                    return r.handler(request);
        return fallback ? fallback(request) : refusal(404, "not found");
    }

    void log(std::string_view method, std::string_view path, int status) const {
        if (logger) logger(method, path, status);
    }
};

// One connection: TLS handshake (when TLS), then requests one after another, each read whole
// within the limits, answered, and the connection kept for the next or closed.
template <class Stream>
class Session : public std::enable_shared_from_this<Session<Stream>> {
    // Lets the TLS steps be chosen at compile time: async_handshake does not exist on a plain
    // tcp_stream.
    static constexpr bool kTls = !std::is_same_v<Stream, beast::tcp_stream>;

  public:
    template <class... StreamArgs>
    Session(Shared& shared, std::string remote, StreamArgs&&... args)
        : shared_(shared), remote_(std::move(remote)), stream_(std::forward<StreamArgs>(args)...) {
        // Paired with closed() in the destructor, so the table's open count follows the lifetime
        // of the session objects, not that of their sockets.
        shared_.table.opened();
    }
    ~Session() {
        // Gives the idle ticket back first, so the table does not keep an entry for a connection
        // that is gone.
        leaveIdle();
        shared_.table.closed();
    }

    // Called from the accepting thread, so it moves over to the connection's own context before
    // touching the stream. The session must already be held by a shared_ptr. From here on the
    // pending handlers own it: when one returns without starting another step, the session is
    // destroyed and its socket closed.
    void start() {
        asio::dispatch(stream_.get_executor(),
                       [self = this->shared_from_this()] { self->begin(); });
    }

  private:
    const HttpLimits& limits() const { return shared_.limits; }
    beast::tcp_stream& lowest() { return beast::get_lowest_layer(stream_); }

    void begin() {
        // The first request's deadline runs from the accept, so a silent new connection is
        // not an idle keep-alive one.
        deadline_ = Clock::now() + limits().requestDeadline;
        lowest().expires_at(deadline_);
        if constexpr (kTls) {
            // The handshake spends time from the first request's deadline, so a peer that stalls
            // in it is cut off as well.
            stream_.async_handshake(ssl::stream_base::server,
                                    [self = this->shared_from_this()](const ErrorCode& ec) {
                                        if (!ec) self->readHeader();
                                    });
        } else {
            readHeader();
        }
    }

    // Between requests: wait for the next one's first byte, as long as the load allows.
    void awaitNext() {
        if (buffer_.size() > 0) {  // already here (pipelined)
            deadline_ = Clock::now() + limits().requestDeadline;
            return readHeader();
        }
        // Judged once, when the wait begins; a connection already waiting keeps its longer time
        // when the load rises, but can still be culled.
        const bool busy = shared_.table.open() > limits().busyConnections;
        lowest().expires_after(busy ? limits().busyKeepAliveIdle : limits().keepAliveIdle);
        // The callback may run on another thread, so it only posts to this connection's context.
        // It holds a weak pointer, since a strong one would let the table keep a finished
        // connection alive.
        ticket_ =
            shared_.table.idle([weak = this->weak_from_this(), executor = stream_.get_executor()] {
                asio::post(executor, [weak] {
                    if (const auto self = weak.lock()) self->closeIdle();
                });
            });
        stream_.async_read_some(
            buffer_.prepare(kFirstRead),
            [self = this->shared_from_this()](const ErrorCode& ec, std::size_t n) {
                // Done before looking at the error, so the ticket is returned whether a byte came,
                // the time ran out or the socket was closed.
                self->leaveIdle();
                if (ec) return;
                self->buffer_.commit(n);
                // The next request's time starts with its first byte, so the idle wait does not
                // count against it.
                self->deadline_ = Clock::now() + self->limits().requestDeadline;
                self->readHeader();
            });
    }

    // Does nothing without a ticket, so the destructor can call it again after the read handler
    // has.
    void leaveIdle() {
        if (ticket_) shared_.table.active(*ticket_);
        ticket_.reset();
    }

    void closeIdle() {
        if (!ticket_) return;  // a request started meanwhile
        ErrorCode ignored;
        // Closing makes the pending read complete with an error; its handler then returns and lets
        // go of the session.
        lowest().socket().close(ignored);
    }

    void readHeader() {
        // A Beast parser serves a single message, so each request gets a new one. Bytes read past
        // the previous request stay in buffer_ and are parsed here.
        parser_.emplace();
        parser_->header_limit(static_cast<std::uint32_t>(limits().maxHeaderBytes));
        parser_->body_limit(static_cast<std::uint64_t>(limits().maxBodyBytes));
        // An absolute time, set again unchanged for the body: a peer that trickles bytes does not
        // win more time with each one.
        lowest().expires_at(deadline_);
        http::async_read_header(stream_, buffer_, *parser_,
                                [self = this->shared_from_this()](
                                    const ErrorCode& ec, std::size_t) { self->onHeader(ec); });
    }

    void onHeader(const ErrorCode& ec) {
        if (ec) return onReadError(ec);
        const auto& head = parser_->get();
        // The parser's header limit counts bytes; many tiny fields could fit within it, so their
        // number is checked separately.
        if (static_cast<std::size_t>(std::distance(head.begin(), head.end())) >
            limits().maxHeaderCount)
            return refuse(431, "too many header fields");
        // A request without a body is complete already.
        if (parser_->is_done()) return dispatch();
        // Such a client holds its body back until it is told to go on; without the interim answer
        // both sides would wait. By now the header has passed its limits.
        if (sameText(view(head[http::field::expect]), "100-continue")) {
            interim_.emplace(http::status::continue_, head.version());
            return http::async_write(
                stream_, *interim_,
                [self = this->shared_from_this()](const ErrorCode& e, std::size_t) {
                    if (!e) self->readBody();
                });
        }
        readBody();
    }

    void readBody() {
        lowest().expires_at(deadline_);
        http::async_read(stream_, buffer_, *parser_,
                         [self = this->shared_from_this()](const ErrorCode& ec, std::size_t) {
                             if (ec) return self->onReadError(ec);
                             self->dispatch();
                         });
    }

    // A time-out has closed the stream already; a peer that went away needs no answer.
    void onReadError(const ErrorCode& ec) {
        if (ec == http::error::header_limit) return refuse(431, "request header too large");
        if (ec == http::error::body_limit) return refuse(413, "request body too large");
        if (isParseError(ec)) return refuse(400, "malformed request");
        // The 408 is for the log alone; nothing is sent.
        if (ec == beast::error::timeout) shared_.log("-", "-", 408);
    }

    void dispatch() {
        // The request is in; the handler's time is not the peer's to spend.
        lowest().expires_never();
        // Takes the message out of the parser. The target view below points into it, so it has to
        // stay alive while path and query are cut out.
        auto message = parser_->release();
        WebRequest request;
        request.method = std::string(view(message.method_string()));
        const std::string_view target = view(message.target());
        // "/a/b?x=1" gives path "/a/b" and query "x=1". Without a question mark find returns npos,
        // and substr takes the whole target.
        const auto question = target.find('?');
        request.path = std::string(target.substr(0, question));
        if (question != std::string_view::npos) request.query = target.substr(question + 1);
        request.remoteAddress = remote_;
        for (const auto& field : message)
            request.headers.emplace_back(std::string(view(field.name_string())),
                                         std::string(view(field.value())));
        request.body = std::move(message.body());
        // With a limit of 100 the hundredth answer closes the connection, as 100 < 100 is false.
        // Beast's keep_alive already weighs the HTTP version and the Connection field.
        const bool keep = message.keep_alive() && ++served_ < limits().maxRequestsPerConnection;
        const bool gzip = acceptsGzip(view(message[http::field::accept_encoding]));

        WebAnswer answer;
        // The handler runs on this context's thread, so a slow one delays the other connections of
        // that context. An exception must not leave here: it would pass through run() and end the
        // process.
        try {
            answer = shared_.answer(request);
        } catch (...) {
            answer = shared_.refusal(500, "internal error");
        }
        shared_.log(request.method, request.path, answer.status);
        send(std::move(answer), keep, gzip, message.version());
    }

    // Used when a request could not be read whole, so the log has dashes for method and path. The
    // connection is not kept, because where the next request would begin is unknown; 11 stands for
    // HTTP/1.1.
    void refuse(int status, std::string_view reason) {
        shared_.log("-", "-", status);
        refused_ = true;
        send(shared_.refusal(status, reason), false, false, 11);
    }

    void send(WebAnswer answer, bool keep, bool gzip, unsigned version) {
        // The response is a member because async_write needs it until its handler runs. Resetting
        // it keeps fields such as Content-Encoding from the previous answer out of this one.
        response_ = {};
        response_.version(version);
        response_.result(static_cast<unsigned>(answer.status));
        response_.set(http::field::content_type, answer.contentType);
        if (gzip && answer.body.size() >= kGzipFrom && compressible(answer.contentType)) {
            // When packing yields nothing the plain body goes out, without the encoding field.
            if (auto packed = gzipText(answer.body)) {
                answer.body = std::move(*packed);
                response_.set(http::field::content_encoding, "gzip");
            }
        }
        // Set on plain answers too: a cache must know that the same address can also come back as
        // gzip.
        if (compressible(answer.contentType)) response_.set(http::field::vary, "Accept-Encoding");
        response_.body() = std::move(answer.body);
        response_.keep_alive(keep);
        // Sets Content-Length from the body, so it must follow the compression and the move above.
        response_.prepare_payload();
        lowest().expires_after(limits().writeDeadline);
        http::async_write(
            stream_, response_,
            [self = this->shared_from_this(), keep](const ErrorCode& ec, std::size_t) {
                if (ec) return;
                if (keep) return self->awaitNext();
                self->finish();
            });
    }

    // A peer that was refused may still be sending: read that away before closing. Otherwise
    // end TLS with its closing alert, or plain TCP with a half close.
    void finish() {
        // One time limit for the whole farewell; reads in drain do not extend it.
        lowest().expires_after(kLinger);
        if constexpr (kTls) {
            // A refused TLS peer gets no closing alert at this point; its remaining data is read
            // through the TLS stream by drain instead.
            if (!refused_)
                return stream_.async_shutdown(
                    [self = this->shared_from_this()](const ErrorCode&) {});
        } else {
            ErrorCode ignored;
            lowest().socket().shutdown(tcp::socket::shutdown_send, ignored);
        }
        drain();
    }

    // Ends when the peer closes, the linger time runs out or kLingerBytes have been dropped,
    // whichever comes first.
    void drain() {
        stream_.async_read_some(asio::buffer(scratch_), [self = this->shared_from_this()](
                                                            const ErrorCode& ec, std::size_t n) {
            self->drained_ += n;
            if (!ec && self->drained_ < kLingerBytes) self->drain();
        });
    }

    Shared& shared_;
    std::string remote_;
    Stream stream_;
    // Lives as long as the connection, not the request, because a read may bring in the start of
    // the next request.
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    std::optional<http::response<http::empty_body>> interim_;
    http::response<http::string_body> response_;
    Clock::time_point deadline_;
    // Holds a value only while the connection waits between requests; closeIdle relies on this to
    // spare one that is busy.
    std::optional<std::uint64_t> ticket_;
    int served_ = 0;
    bool refused_ = false;
    std::size_t drained_ = 0;
    char scratch_[4096];
};

// Leaves descriptors free for the rest of the process: a limit of 1024 allows 896 connections. A
// small limit is halved instead, so 200 gives 100. The fixed number serves when the limit is
// unknown or infinite.
std::size_t connectionsTheFileLimitAllows() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 100000;
    const auto files = static_cast<std::size_t>(limit.rlim_cur);
    return files > 2 * kReservedFiles ? files - kReservedFiles : files / 2;
}

// One io context per thread, each serving the connections given to it: a single context
// shared by every thread made its lock the busiest place of the server.
struct Core {
    Core(HttpLimits limits, int threads) : contexts(makeContexts(threads)) {
        shared.limits = limits;
        // Zero means that the limit is worked out from the process's file limit.
        if (shared.limits.maxConnections == 0)
            shared.limits.maxConnections = connectionsTheFileLimitAllows();
    }

    static std::vector<std::unique_ptr<asio::io_context>> makeContexts(int threads) {
        std::vector<std::unique_ptr<asio::io_context>> made;
        // At least one context is made, even for a thread count of zero or less, since listening()
        // needs the first. The argument 1 tells Asio that a single thread will run each.
        for (int i = 0; i < std::max(1, threads); ++i)
            made.push_back(std::make_unique<asio::io_context>(1));
        return made;
    }

    asio::io_context& listening() { return *contexts.front(); }

    bool useTls(const std::string& certFile, const std::string& keyFile, std::string& error);
    void route(std::string method, std::string path, WebHandler handler);
    void routePrefix(std::string method, std::string prefix, WebHandler handler);
    void setFallback(WebHandler handler);
    void setRefusalBody(std::function<std::string(int, std::string_view)> body);
    void setLogger(std::function<void(std::string_view, std::string_view, int)> logger);
    int bind(const std::string& host, int port, std::string& error);
    void start();
    void stop();

    // Hands out contexts in turn: with three, connections go to 0, 1, 2, 0 and so on. The new
    // socket belongs to the chosen context, while onAccept runs on the listening one. One accept
    // is pending at a time, so turn needs no lock.
    void accept() {
        asio::io_context& next = *contexts[turn++ % contexts.size()];
        acceptor.async_accept(next, [this](const ErrorCode& ec, tcp::socket socket) {
            onAccept(ec, std::move(socket));
        });
    }

    void onAccept(const ErrorCode& ec, tcp::socket socket) {
        if (stopping || ec == asio::error::operation_aborted) return;
        if (ec) {
            // Out of descriptors, most likely: make room from idle connections, try again soon.
            shared.table.cull(16);
            retry.expires_after(kAcceptRetry);
            retry.async_wait([this](const ErrorCode& e) {
                if (!e && !stopping) accept();
            });
            return;
        }
        const std::size_t open = shared.table.open();
        // At the limit, one idle connection makes room for the new one. It closes on its own
        // thread a moment later, so the open count may briefly pass the limit.
        if (open >= shared.limits.maxConnections && shared.table.cull(1) == 0) {
            ErrorCode ignored;
            socket.close(ignored);  // full, and nothing idle to make room
        } else {
            // Under load each arrival pushes out up to two idle connections, so the total can
            // shrink before the hard limit is met.
            if (open >= shared.limits.busyConnections) shared.table.cull(2);
            ErrorCode ignored;
            socket.set_option(tcp::no_delay(true), ignored);  // answers are one small write
            // Read now, because the socket is moved into the session below.
            std::string remote = peerAddress(socket);
            if (shared.tls) {
                std::make_shared<Session<beast::ssl_stream<beast::tcp_stream>>>(
                    shared, std::move(remote), std::move(socket), *shared.tls)
                    ->start();
            } else {
                std::make_shared<Session<beast::tcp_stream>>(shared, std::move(remote),
                                                             std::move(socket))
                    ->start();
            }
        }
        accept();
    }

    // Destroyed last to first: the io contexts (and the connections their handlers still
    // hold) go before the shared state they point to.
    Shared shared;
    std::vector<std::unique_ptr<asio::io_context>> contexts;
    std::size_t turn = 0;
    // Declared after contexts because its initializer takes the first of them; the same holds for
    // the retry timer.
    tcp::acceptor acceptor{listening()};
    asio::steady_timer retry{listening()};
    std::vector<std::thread> threads;
    // Atomic because stop() sets it on the caller's thread while the listening thread reads it.
    std::atomic<bool> stopping{false};
    bool started = false;
};

bool Core::useTls(const std::string& certFile, const std::string& keyFile, std::string& error) {
    ssl::context context(ssl::context::tls_server);
    ErrorCode ec;
    // Leaves TLS 1.2 and newer to negotiate.
    context.set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 |
                            ssl::context::no_sslv3 | ssl::context::no_tlsv1 |
                            ssl::context::no_tlsv1_1 | ssl::context::single_dh_use,
                        ec);
    if (!ec) context.use_certificate_chain_file(certFile, ec);
    if (!ec) context.use_private_key_file(keyFile, ssl::context::pem, ec);
    if (ec) {
        error = "cannot load " + certFile + " and " + keyFile + ": " + ec.message();
        return false;
    }
    // Reached only when certificate and key have loaded, so a failure leaves the previous setting
    // alone. Call it before start(), as onAccept looks here for each connection.
    shared.tls.emplace(std::move(context));
    return true;
}

// The list has no lock, so routes must be registered before start() lets the threads read it.
void Core::route(std::string method, std::string path, WebHandler handler) {
    shared.routes.push_back({std::move(method), std::move(path), false, std::move(handler)});
}

void Core::routePrefix(std::string method, std::string prefix, WebHandler handler) {
    shared.routes.push_back({std::move(method), std::move(prefix), true, std::move(handler)});
}

void Core::setFallback(WebHandler handler) {
    shared.fallback = std::move(handler);
}

void Core::setRefusalBody(std::function<std::string(int, std::string_view)> body) {
    shared.refusalBody = std::move(body);
}

void Core::setLogger(std::function<void(std::string_view, std::string_view, int)> logger) {
    shared.logger = std::move(logger);
}

// Returns the port actually bound, or -1 with error filled. With port 0 the system picks a free
// one, and the return value is the way to learn it.
int Core::bind(const std::string& host, int port, std::string& error) {
    ErrorCode ec;
    tcp::endpoint endpoint;
    const auto address = asio::ip::make_address(host, ec);
    if (!ec) {
        endpoint = tcp::endpoint(address, static_cast<unsigned short>(port));
    } else {
        // The text was not a literal address, so it is looked up as a name, and the first result
        // is the one used.
        tcp::resolver resolver(listening());
        const auto found = resolver.resolve(host, std::to_string(port), ec);
        if (ec || found.empty()) {
            error = "cannot resolve " + host;
            return -1;
        }
        endpoint = found.begin()->endpoint();
    }
    acceptor.open(endpoint.protocol(), ec);
    // Lets a restarted server take its port again while old connections still linger in TIME_WAIT.
    if (!ec) acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
    if (!ec) acceptor.bind(endpoint, ec);
    if (!ec) acceptor.listen(kBacklog, ec);
    if (ec) {
        error = "cannot listen on " + host + ":" + std::to_string(port) + ": " + ec.message();
        ErrorCode ignored;
        // Leaves the acceptor closed, which start() takes as nothing to serve.
        acceptor.close(ignored);
        return -1;
    }
    return acceptor.local_endpoint(ec).port();
}

void Core::start() {
    // A second call, or one without a successful bind, does nothing.
    if (started || !acceptor.is_open()) return;
    started = true;
    accept();
    for (auto& context : contexts)
        threads.emplace_back([&context = *context] {
            // Without the guard, run() would return at once in a context that has no connection
            // yet, and its thread would be gone when one arrives.
            const auto work = asio::make_work_guard(context);
            context.run();
        });
}

void Core::stop() {
    // Only the first call does the work. The flag is not reset, so a stopped server cannot be
    // started again.
    if (stopping.exchange(true)) return;
    asio::post(listening(), [this] {
        ErrorCode ignored;
        acceptor.close(ignored);
        retry.cancel();
    });
    for (auto& context : contexts) context->stop();
    // Waits for handlers still running. It must not be called from a request handler, whose thread
    // would then be joining itself.
    for (auto& t : threads) t.join();
    threads.clear();
}

}  // namespace transport

// The first matching field wins. A missing field and an empty one both give an empty text, so
// callers cannot tell them apart.
std::string WebRequest::header(std::string_view name) const {
    for (const auto& [key, value] : headers)
        if (transport::sameText(key, name)) return value;
    return {};
}

struct HttpServer::Impl : transport::Core {
    using Core::Core;
};

HttpServer::HttpServer(HttpLimits limits, int threads)
    : impl_(std::make_unique<Impl>(limits, threads)) {}

HttpServer::~HttpServer() {
    // Joins the threads before impl_ is destroyed, so no handler runs on members that are going
    // away.
    stop();
}

bool HttpServer::useTls(const std::string& certFile, const std::string& keyFile,
                        std::string& error) {
    return impl_->useTls(certFile, keyFile, error);
}

void HttpServer::route(std::string method, std::string path, WebHandler handler) {
    impl_->route(std::move(method), std::move(path), std::move(handler));
}

void HttpServer::routePrefix(std::string method, std::string prefix, WebHandler handler) {
    impl_->routePrefix(std::move(method), std::move(prefix), std::move(handler));
}

void HttpServer::setFallback(WebHandler handler) {
    impl_->setFallback(std::move(handler));
}

void HttpServer::setRefusalBody(std::function<std::string(int, std::string_view)> body) {
    impl_->setRefusalBody(std::move(body));
}

void HttpServer::setLogger(std::function<void(std::string_view, std::string_view, int)> logger) {
    impl_->setLogger(std::move(logger));
}

int HttpServer::bind(const std::string& host, int port, std::string& error) {
    return impl_->bind(host, port, error);
}

void HttpServer::start() {
    impl_->start();
}

void HttpServer::stop() {
    impl_->stop();
}

std::size_t HttpServer::openConnections() const {
    // Counts the sessions still alive, including those idle or lingering after their last answer.
    return impl_->shared.table.open();
}

}  // namespace server
