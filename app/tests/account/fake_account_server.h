/*
 * Answers the account routes over real HTTP inside the test process, on a thread of its own, so
 * the app's network code can run against it. Each route the constructor registers is wrapped by
 * handler(), which takes the mutex, records the request and may refuse it before the route's own
 * code touches the public fields. Pairing stores a challenge, the token route checks a verifier
 * against it and issues a token, and the summary, book, writing, select and feedback routes then
 * ask for that token. Call start() before origin(), because the port is chosen there.
 */
#pragma once
// An account service on 127.0.0.1 that keeps the rules the app relies on: an unknown
// token is 401, a code's token is 202 until it is approved, an unknown book is 404, a
// write that does not start from the current revision is 409 (for a book it holds, a
// null base is not current), a new book beyond the plan is 403, typing help at 0
// credits is 402, and any request can be refused with 429 on demand.

#include <httplib.h>

#include <QByteArray>
#include <QCryptographicHash>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <thread>
#include <vector>

// The routes hold a pointer to this object, so it must stay at one address while it serves; the
// mutex member already rules out copying and moving it.
class FakeAccountServer {
public:
    using json = nlohmann::json;
    struct Book {
        std::string revision;
        json document;
        bool isSample = false;
        bool writable = true;  // false: beyond the plan until "select" makes it editable
    };
    // One request as it arrived. It is recorded before the 429 and 401 checks, so refused requests
    // are counted too.
    struct Captured {
        std::string method;
        std::string path;
        std::string authorization;
        std::string body;
    };

    // Guarded by `mutex`; tests set them before the app asks.
    std::string accountId = "acct-7";
    std::string email = "writer@example.test";
    int approveAtPoll = 2;  // the poll that finds the code approved
    // Sent to the app along with the code; the token route does not time the code out itself.
    int expiresIn = 600;
    int interval = 1;
    // Unset means unlimited: summary() leaves the key out and typing help is not refused. A set
    // value goes down by one for each writing request that is answered.
    std::optional<int64_t> credits = 10;
    std::optional<int64_t> suggestAllowance;
    // Unset means no limit. Sample books do not count towards it.
    std::optional<int64_t> projectLimit;
    bool refuseWith429 = false;
    std::map<std::string, Book> books;
    // Sign-out moves a token from here to `revoked`, and authorised() looks in this set alone.
    std::set<std::string> tokens;
    std::set<std::string> revoked;

    FakeAccountServer() {
        const std::string root = "/api/desktop/account";
        server_.Get(root, handler([this](const auto& rq, auto& rs) {
                        if (!authorised(rq, rs)) return;
                        reply(rs, 200, summary());
                    }));
        // Answers 204 even for an unknown token, so signing out twice is harmless; a token enters
        // `revoked` only if it was live.
        server_.Delete(root, handler([this](const auto& rq, auto& rs) {
                           const std::string token = bearer(rq);
                           if (tokens.erase(token)) revoked.insert(token);
                           rs.status = 204;
                       }));
        // A new pairing replaces the challenge and restarts the poll count, so a verifier from an
        // earlier pairing no longer matches.
        server_.Post(root + "/pair", handler([this](const auto& rq, auto& rs) {
                         const json body = json::parse(rq.body);
                         challenge_ = body.at("challenge").get<std::string>();
                         platform_ = body.at("platform").get<std::string>();
                         polls_ = 0;
                         reply(rs, 200, {{"code", "QB-4821"}, {"expiresIn", expiresIn}, {"interval", interval}});
                     }));
        server_.Post(root + "/token", handler([this](const auto& rq, auto& rs) {
                         const json body = json::parse(rq.body);
                         const std::string verifier = body.at("verifier").get<std::string>();
                         // The challenge sent at pairing must equal the SHA-256 of the verifier in
                         // unpadded base64url. A different alphabet or a trailing "=" would make
                         // the text comparison below fail.
                         const QByteArray digest = QCryptographicHash::hash(QByteArray::fromStdString(verifier),
                                                                            QCryptographicHash::Sha256)
                                                       .toBase64(QByteArray::Base64UrlEncoding |
                                                                 QByteArray::OmitTrailingEquals);
                         if (body.at("code") != "QB-4821" || digest.toStdString() != challenge_)
                             return reply(rs, 400, {{"error", "This sign-in code is not valid."}});
                         // Counts only polls with a valid code and verifier. With approveAtPoll at
                         // 2, the first poll gives 1 < 2 and answers 202, and the second gives 2 <
                         // 2, which is false, and goes on to issue a token.
                         if (++polls_ < approveAtPoll) {
                             rs.status = 202;
                             return;
                         }
                         // Adding the revoked tokens keeps numbers from repeating after a
                         // sign-out: with no live token and one revoked, the next is 0 + 1 + 1 =
                         // 2.
                         const std::string token = "tok-" + std::to_string(tokens.size() + revoked.size() + 1) +
                                                   "-9f3c2a71e5d84b06";
                         tokens.insert(token);
                         reply(rs, 200, {{"token", token}, {"accountId", accountId}});
                     }));
        server_.Get(root + "/projects/([^/]+)", handler([this](const auto& rq, auto& rs) {
                        if (!authorised(rq, rs)) return;
                        const auto it = books.find(std::string(rq.matches[1]));
                        if (it == books.end()) return reply(rs, 404, {{"error", "This book is not in your account."}});
                        reply(rs, 200, projectReply(it->second));
                    }));
        server_.Put(root + "/projects/([^/]+)", handler([this](const auto& rq, auto& rs) {
                        if (!authorised(rq, rs)) return;
                        const std::string id = std::string(rq.matches[1]);
                        const json body = json::parse(rq.body);
                        // The field must be present even for a new book, since at() throws on a
                        // missing key; its value matters only when the book is already held.
                        const json& base = body.at("baseRevision");
                        const auto it = books.find(id);
                        if (it != books.end()) {
                            // The type is tested first because get<std::string>() throws on null;
                            // a null base thus ends in 409 rather than an exception.
                            if (!base.is_string() || base.get<std::string>() != it->second.revision)
                                return reply(rs, 409, {{"error", "This book changed online."}});
                        } else if (projectLimit && storedBooks() >= *projectLimit) {
                            // Reached only for a new id, so a full plan can still save the books
                            // it holds. With a limit of 3, two own books and one sample count as 2
                            // and the write passes; a third own book makes the next new one fail.
                            return reply(rs, 403, {{"error", "Your plan holds no more books."}});
                        }
                        Book& book = books[id];
                        book.document = body.at("document");
                        // One counter serves all books, so no two writes give the same revision:
                        // the first is r101, the next r102, whichever book they touch.
                        book.revision = "r" + std::to_string(100 + ++revisions_);
                        reply(rs, 200, projectReply(book));
                    }));
        server_.Delete(root + "/projects/([^/]+)", handler([this](const auto& rq, auto& rs) {
                           if (!authorised(rq, rs)) return;
                           const auto it = books.find(std::string(rq.matches[1]));
                           if (it == books.end()) return reply(rs, 404, {{"error", "This book is not in your account."}});
                           // Compared as JSON, so a null or a number counts as a stale revision
                           // and gives 409.
                           if (json::parse(rq.body).at("revision") != it->second.revision)
                               return reply(rs, 409, {{"error", "This book changed online."}});
                           books.erase(it);
                           rs.status = 204;
                       }));
        server_.Post(root + "/writing", handler([this](const auto& rq, auto& rs) {
                         if (!authorised(rq, rs)) return;
                         const json body = json::parse(rq.body);
                         const std::string feature = body.at("feature");
                         // Only these two features stop at 0 credits; others are still answered
                         // and still lower the balance, so it can go below zero.
                         const bool typing = feature == "autocomplete" || feature == "proofread";
                         if (typing && credits && *credits <= 0)
                             return reply(rs, 402, {{"error", "Your credits are used up."}});
                         if (credits) --*credits;
                         reply(rs, 200, {{"text", "A reply from the account's model."}});
                     }));
        server_.Post(root + "/select", handler([this](const auto& rq, auto& rs) {
                         if (!authorised(rq, rs)) return;
                         const json body = json::parse(rq.body);
                         const auto it = books.find(body.at("projectId").get<std::string>());
                         if (it == books.end()) return reply(rs, 404, {{"error", "This book is not in your account."}});
                         // The app sees the change through the "writable" flag in its next
                         // summary.
                         it->second.writable = true;
                         reply(rs, 200, json::object());
                     }));
        server_.Post(root + "/feedback", handler([this](const auto& rq, auto& rs) {
                         if (!authorised(rq, rs)) return;
                         reply(rs, 200, {{"ok", true}});
                     }));
    }
    ~FakeAccountServer() { stop(); }

    // Binding comes first so that the port is known, and the wait makes sure the server is
    // listening before a test sends its first request.
    void start() {
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::yield();
    }
    // Does nothing if the thread never started or was already joined, so a test may call it early
    // and the destructor can call it again.
    void stop() {
        if (!thread_.joinable()) return;
        server_.stop();
        thread_.join();
    }
    std::string origin() const { return "http://127.0.0.1:" + std::to_string(port_); }

    std::vector<Captured> captured() const {
        std::lock_guard lock(mutex);
        return captured_;
    }
    // Both the method and the path must match exactly, and the path includes any book id.
    int count(const std::string& method, const std::string& path) const {
        std::lock_guard lock(mutex);
        int n = 0;
        for (const auto& c : captured_) n += c.method == method && c.path == path;
        return n;
    }
    std::string platform() const {
        std::lock_guard lock(mutex);
        return platform_;
    }

    // Does not take the mutex, because the summary route calls it with the mutex held. Each
    // document must be a JSON object, as value() throws on null; an object without a title is
    // listed as "Book".
    json summary() const {
        json projects = json::array();
        for (const auto& [id, book] : books)
            projects.push_back({{"id", id},
                                {"title", book.document.value("/project/title"_json_pointer, std::string("Book"))},
                                {"revision", book.revision},
                                {"isSample", book.isSample},
                                {"writable", book.writable}});
        json out = {{"id", accountId}, {"email", email}, {"plan", "writer"}, {"projects", projects}};
        if (credits) out["credits"] = *credits;
        if (suggestAllowance) out["suggestAllowance"] = *suggestAllowance;
        if (projectLimit) out["projectLimit"] = *projectLimit;
        return out;
    }

    // Not recursive: code running inside handler() must not call captured(), count() or
    // platform(), which lock it again. It is mutable so that those const readers can lock it.
    mutable std::mutex mutex;

private:
    using Body = std::function<void(const httplib::Request&, httplib::Response&)>;
    // The lock is held until the route returns, so requests are handled one at a time and the
    // fields stay consistent within each.
    Body handler(Body body) {
        return [this, body = std::move(body)](const httplib::Request& rq, httplib::Response& rs) {
            std::lock_guard lock(mutex);
            captured_.push_back({rq.method, rq.path, rq.get_header_value("Authorization"), rq.body});
            if (refuseWith429) return reply(rs, 429, {{"error", "Too many requests."}});
            body(rq, rs);
        };
    }
    static void reply(httplib::Response& rs, int status, const json& body) {
        rs.status = status;
        rs.set_content(body.dump(), "application/json");
    }
    // Gives an empty string when the header is missing or has another scheme; "Bearer tok-1" gives
    // "tok-1", the prefix being 7 characters long.
    static std::string bearer(const httplib::Request& rq) {
        const std::string header = rq.get_header_value("Authorization");
        return header.rfind("Bearer ", 0) == 0 ? header.substr(7) : std::string();
    }
    // Writes the 401 itself when it returns false, so a caller has only to return.
    bool authorised(const httplib::Request& rq, httplib::Response& rs) const {
        if (tokens.count(bearer(rq))) return true;
        reply(rs, 401, {{"error", "Your session has ended."}});
        return false;
    }
    int64_t storedBooks() const {
        int64_t n = 0;
        for (const auto& [id, book] : books) n += !book.isSample;
        return n;
    }
    static json projectReply(const Book& book) {
        return {{"revision", book.revision}, {"document", book.document}, {"isSample", book.isSample}};
    }

    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::vector<Captured> captured_;
    std::string challenge_;
    std::string platform_;
    int polls_ = 0;
    int revisions_ = 0;
};
