/*
 * Turns a request path, a form body and an Authorization value into a JSON text whose status field
 * carries the outcome. The path is looked up first, then the form is parsed and checked for UTF-8;
 * the two sign-in paths go on without a user, while a path from the route table first has its
 * token authenticated. The chosen handler checks its fields, asks storage and writes the answer,
 * with storage trouble kept apart from refusals. No state changes here between requests: storage,
 * verifier and clock are held from construction, and mount ties it all to the HTTP server.
 */
#include "server/GameServer.h"

#include <chrono>

#include "server/HttpServer.h"
#include "server/JsonAnswer.h"
#include "server/Log.h"

namespace server {
namespace {

// Also part of the overflow guard in pageOf, so raising it lowers the highest page number accepted
// there.
constexpr std::int64_t kMaxPageSize = 1000;
// Counted in bytes, not characters: a Chinese character usually takes three bytes in UTF-8, so
// about 341 of them fit.
constexpr std::size_t kMaxTextField = 1024;

// One answer for storage trouble, so the endpoints here cannot drift apart in status or wording.
std::string storageFailed() {
    return failure(kStatusStorageFailed,
                   "the server cannot reach its data just now; try again later");
}

// Shared by both sign-in paths, so a renewed token and a first one arrive in the same shape. The
// calls on w and on a write into one document, so their order is the order of the JSON.
std::string signInAnswer(const SignIn& signIn) {
    JsonAnswer a(1);
    auto& w = a.key("user");
    w.StartObject();
    w.Key("id");
    w.Int64(signIn.user.id);
    w.Key("openid");
    a.string(signIn.user.openid);
    w.Key("token");
    a.string(signIn.token);
    w.Key("uname");
    a.string(signIn.user.uname);
    w.Key("headimg");
    a.string(signIn.user.headimg);
    w.EndObject();
    return a.finish();
}

// The "uid" field must name the signed-in user: a token never reads another user's data.
bool uidMatches(const Form& form, const User& user) {
    // A uid that gives no number counts as a mismatch, not as permission to go on.
    const auto uid = form.integer("uid");
    return uid && *uid == user.id;
}

// A slice of a list in rows: how many to skip and how many to return at most.
struct Page {
    std::int64_t offset;
    std::int64_t limit;
};

// Pages count from 0, as the lists ask for page 0 first.
std::optional<Page> pageOf(const Form& form) {
    const auto pgno = form.integer("pgno");
    const auto pgsz = form.integer("pgsz");
    // Both fields are required; there is no default page size. A size of 0 or 1001 is refused, not
    // clamped.
    if (!pgno || !pgsz || *pgno < 0 || *pgsz < 1 || *pgsz > kMaxPageSize) return std::nullopt;
    // The size is at most kMaxPageSize by now, so with this bound the product below cannot
    // overflow.
    if (*pgno > (INT64_MAX / kMaxPageSize)) return std::nullopt;
    // Page 2 of size 50 skips 100 rows and takes up to 50.
    return Page{*pgno * *pgsz, *pgsz};
}

// False for a missing number too, so callers may dereference the value once this has passed.
bool validCategory(const std::optional<std::int64_t>& c) {
    return c && *c >= 1 && *c <= 12;
}

}  // namespace

// Wall-clock time cut to whole seconds. It is the constructor's default clock; another one can be
// passed in its place.
std::int64_t systemSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The checks run from cheap to costly: path, then text encoding, then the token in storage. An
// empty result means an unknown path and nothing else; refusals come back as ordinary bodies.
std::optional<std::string> GameServer::answer(const std::string& path, const std::string& body,
                                              const std::string& authorization) const {
    using Handler = std::string (GameServer::*)(const Form&, const User&) const;
    // A row of the table of signed-in endpoints. The handlers share one signature, so some take a
    // user or a form field set they hardly use.
    struct Route {
        const char* path;
        Handler handler;
        // Whether the request is the user studying: browsing the library, a record, a mark,
        // an endgame. Looking at one's own account is not, so the account page, which asks
        // for the profile whenever the tabs open, neither adds study time nor keeps a
        // sitting going.
        Activity activity;
    };
    // A new signed-in endpoint needs its row here; without one its path is answered as unknown.
    // The activity is handed to storage with the token, so choose it with study time in mind.
    static constexpr Route kSignedIn[] = {
        {"/api/getUserInfo", &GameServer::getUserInfo, Activity::Other},
        {"/api/cancelAccount", &GameServer::cancelAccount, Activity::Other},
        {"/api/getFolderList", &GameServer::getFolderList, Activity::Study},
        {"/api/getCblList", &GameServer::getCblList, Activity::Study},
        {"/api/getCbrList", &GameServer::getCbrList, Activity::Study},
        {"/api/getCbrInfo", &GameServer::getCbrInfo, Activity::Study},
        {"/api/operMyLabel", &GameServer::operMyLabel, Activity::Study},
        {"/api/getMyEndGameList", &GameServer::getMyEndGameList, Activity::Study},
        {"/api/getEndGameInfo", &GameServer::getEndGameInfo, Activity::Study},
        {"/api/setMyEndGame", &GameServer::setMyEndGame, Activity::Study},
        {"/api/getOpeningStats", &GameServer::getOpeningStats, Activity::Study},
    };
    // These two stay out of the table because they run before there is an authenticated user to
    // pass to a handler.
    const bool signInPath = path == "/api/getOldToken" || path == "/api/getWXToken";
    const Route* route = nullptr;
    for (const auto& r : kSignedIn)
        if (path == r.path) route = &r;
    // Decided before the body is parsed, so an unknown path is reported as such even when its form
    // is bad.
    if (!signInPath && route == nullptr) return std::nullopt;
    const Form form = Form::parse(body);
    // Text that is not UTF-8 would be stored and later sent back raw in an answer that says
    // it is UTF-8.
    if (!form.utf8()) return failure(kStatusBadRequest, "form values must be UTF-8 text");
    if (path == "/api/getOldToken") return getOldToken(form, authorization);
    if (path == "/api/getWXToken") return getWXToken(form);
    // The route is not null here: a path without one has either left above as unknown or returned
    // through a sign-in handler.
    const auto user = storage_.authenticate(authorization, clock_(), route->activity);
    // Asked before the emptiness test, so a storage failure is answered with -2 and is not
    // mistaken for a refused token, which is -1.
    if (user.failed()) return storageFailed();
    if (!user) return failure(kStatusSignInRefused, "sign-in required");
    return (this->*route->handler)(form, *user);
}

// The handler keeps a pointer to this object, so the GameServer must outlive the HTTP server's use
// of it. Call it before the server starts, since routes are read without a lock afterwards.
void GameServer::mount(HttpServer& http, bool logRequests) const {
    http.routePrefix("POST", "/api/", [this](const WebRequest& req) {
        WebAnswer a;
        auto body = answer(req.path, req.body, req.header("Authorization"));
        // Only the unknown path sets an HTTP status here. Other refusals keep the default one and
        // tell their outcome in the body's status field.
        if (!body) {
            a.status = 404;
            a.contentType = "application/json";
            a.body = failure(kStatusBadRequest, "unknown path");
        } else {
            a.body = std::move(*body);
        }
        return a;
    });
    // Requests the transport turns away itself, such as an oversized body, get the same JSON
    // shape. The HTTP code is left out of the body, which says kStatusBadRequest for each of them.
    http.setRefusalBody(
        [](int, std::string_view reason) { return failure(kStatusBadRequest, reason); });
    if (logRequests)
        http.setLogger([](std::string_view method, std::string_view path, int status) {
            logLine(std::string(method) + " " + std::string(path) + " " + std::to_string(status));
        });
}

// Renewal needs both the open id and the token from the header; the open id alone is not enough to
// ask storage. A refusal tells the client to go through the full sign-in.
std::string GameServer::getOldToken(const Form& form, const std::string& authorization) const {
    const std::string openid = form.text("openid");
    if (openid.empty()) return failure(kStatusBadRequest, "openid missing");
    const auto signIn = storage_.renew(openid, authorization, clock_());
    if (signIn.failed()) return storageFailed();
    if (!signIn) return failure(kStatusSignInRefused, "sign in again");
    return signInAnswer(*signIn);
}

std::string GameServer::getWXToken(const Form& form) const {
    const std::string openid = form.text("openid");
    const std::string uname = form.text("uname");
    const std::string headimg = form.text("headimg");
    // Only the open id is required; an empty name or picture passes. The sizes are checked before
    // the verifier is asked, so oversized fields cost no confirmation call.
    if (openid.empty() || openid.size() > kMaxTextField || uname.size() > kMaxTextField ||
        headimg.size() > kMaxTextField)
        return failure(kStatusBadRequest, "openid, uname or headimg missing or too long");
    // Until the provider confirms the pair, the open id is merely what the client claims. Signing
    // in before this test would hand out a token for any open id sent.
    if (!verifier_.confirms(form.text("access_token"), openid))
        return failure(kStatusSignInRefused, "access token not confirmed");
    const auto signIn = storage_.signIn(openid, uname, headimg, clock_());
    // There is no refusal case left at this point, so an empty result is answered as storage
    // trouble.
    if (!signIn) return storageFailed();
    return signInAnswer(*signIn);
}

std::string GameServer::getUserInfo(const Form& form, const User& user) const {
    if (!uidMatches(form, user)) return failure(kStatusSignInRefused, "uid does not match");
    JsonAnswer a(1);
    auto& w = a.key("user");
    w.StartObject();
    w.Key("id");
    w.Int64(user.id);
    w.Key("openid");
    a.string(user.openid);
    w.Key("uname");
    a.string(user.uname);
    w.Key("headimg");
    a.string(user.headimg);
    w.Key("study");
    // Whole minutes, rounded down: 119 seconds are reported as 1.
    w.Int64(user.studySeconds / 60);
    w.EndObject();
    return a.finish();
}

// Only the signed-in user's own account, named by its uid as well: a token alone, or a uid of
// someone else, deletes nothing. The token goes with the account, so a second call is refused.
std::string GameServer::cancelAccount(const Form& form, const User& user) const {
    if (!uidMatches(form, user)) return failure(kStatusSignInRefused, "uid does not match");
    // Failed leaves the switch and meets the shared answer below; the other two outcomes return at
    // once.
    switch (storage_.cancelAccount(user.id)) {
        case Outcome::Found:
            return JsonAnswer(1).finish();
        case Outcome::Missing:  // deleted by a call a moment before this one
            return failure(kStatusSignInRefused, "no such account");
        case Outcome::Failed:
            break;
    }
    return storageFailed();
}

// The user is unnamed and no uid is asked for, because the list depends on the category and page
// alone. The token was still checked before this ran.
std::string GameServer::getFolderList(const Form& form, const User&) const {
    const auto cblType = form.integer("cblType");
    const auto page = pageOf(form);
    if (!validCategory(cblType) || !page)
        return failure(kStatusBadRequest, "cblType, pgno or pgsz invalid");
    const auto folders = storage_.folders(*cblType, page->offset, page->limit);
    if (!folders) return storageFailed();
    JsonAnswer a(1);
    auto& w = a.key("list");
    w.StartArray();
    for (const auto& f : *folders) {
        w.StartObject();
        w.Key("id");
        w.Int64(f.id);
        w.Key("name");
        a.string(f.name);
        w.Key("fisrt");
        w.Bool(f.isNew);
        w.Key("dateStr");
        a.string(f.dateStr);
        w.EndObject();
    }
    w.EndArray();
    return a.finish();
}

// The uid is checked, yet storage is not given the user, so the collections do not differ from
// user to user.
std::string GameServer::getCblList(const Form& form, const User& user) const {
    if (!uidMatches(form, user)) return failure(kStatusSignInRefused, "uid does not match");
    const auto cblType = form.integer("cblType");
    const auto folder = form.integer("folder");
    const auto page = pageOf(form);
    // Folder 0 is let through; only a missing or negative one is refused here.
    if (!validCategory(cblType) || !page || !folder || *folder < 0)
        return failure(kStatusBadRequest, "cblType, folder, pgno or pgsz invalid");
    const auto collections = storage_.collections(*cblType, *folder, page->offset, page->limit);
    if (!collections) return storageFailed();
    JsonAnswer a(1);
    auto& w = a.key("list");
    w.StartArray();
    for (const auto& c : *collections) {
        w.StartObject();
        w.Key("id");
        w.Int64(c.id);
        w.Key("name");
        a.string(c.name);
        w.Key("cbrsize");
        w.Int64(c.size);
        w.EndObject();
    }
    w.EndArray();
    return a.finish();
}

// Answers four parallel arrays instead of one array of objects: entry i of events, titles, steps
// and lbls describes the same game. The loops must therefore run over the same vector in the same
// order, without skipping a game.
std::string GameServer::getCbrList(const Form& form, const User& user) const {
    if (!uidMatches(form, user)) return failure(kStatusSignInRefused, "uid does not match");
    const auto collection = form.integer("cblIndex");
    if (!collection) return failure(kStatusBadRequest, "cblIndex invalid");
    // The user goes along because each game's mark is that user's own.
    const auto games = storage_.collectionGames(*collection, user.id);
    if (games.failed()) return storageFailed();
    if (!games) return failure(kStatusBadRequest, "no such collection");
    JsonAnswer a(1);
    a.text("mtitle", games->title);
    auto& w = a.key("events");
    w.StartArray();
    for (const auto& g : games->games) a.string(g.event);
    w.EndArray();
    a.key("titles").StartArray();
    for (const auto& g : games->games) a.string(g.title);
    w.EndArray();
    a.key("steps").StartArray();
    for (const auto& g : games->games) w.Int64(g.plies);
    w.EndArray();
    a.key("lbls").StartArray();
    for (const auto& g : games->games) w.Bool(g.marked);
    w.EndArray();
    return a.finish();
}

// Here cbrIndex counts from 0 and is passed on and echoed unchanged, unlike in operMyLabel, where
// the same field name counts from 1.
std::string GameServer::getCbrInfo(const Form& form, const User&) const {
    const auto collection = form.integer("cblIndex");
    const auto position = form.integer("cbrIndex");
    if (!collection || !position || *position < 0)
        return failure(kStatusBadRequest, "cblIndex or cbrIndex invalid");
    const auto game = storage_.game(*collection, *position);
    if (game.failed()) return storageFailed();
    if (!game) return failure(kStatusBadRequest, "no such game");
    return JsonAnswer(1)
        .text("data", game->recordJson)
        .integer("cbrIndex", *position)
        .text("event", game->event)
        .text("title", game->title)
        .integer("cbrsize", game->collectionSize)
        .finish();
}

std::string GameServer::operMyLabel(const Form& form, const User& user) const {
    if (!uidMatches(form, user)) return failure(kStatusSignInRefused, "uid does not match");
    const auto collection = form.integer("cblIndex");
    const auto number = form.integer("cbrIndex");  // counted from 1 here
    if (!collection || !number || *number < 1)
        return failure(kStatusBadRequest, "cblIndex or cbrIndex invalid");
    // The client's 1 becomes position 0. The call flips the mark, so sending the same request
    // twice ends where it began.
    switch (storage_.toggleMark(user.id, *collection, *number - 1, clock_())) {
        case MarkState::Marked:
            // Both 2 and 1 are successes: the status itself tells the client which state the mark
            // has now.
            return JsonAnswer(2).finish();
        case MarkState::Unmarked:
            return JsonAnswer(1).finish();
        case MarkState::NoSuchGame:
            return failure(kStatusBadRequest, "no such game");
        case MarkState::Failed:
            break;
    }
    return storageFailed();
}

std::string GameServer::getMyEndGameList(const Form& form, const User& user) const {
    if (!uidMatches(form, user)) return failure(kStatusSignInRefused, "uid does not match");
    const auto pid = form.integer("pid");
    if (!pid || *pid < 1 || *pid > 6) return failure(kStatusBadRequest, "pid invalid");
    // Both lists are fetched before any JSON is written, so a failure of either gives a clean
    // storage answer and not half a list.
    const auto levels = storage_.endgameLevels(*pid);
    const auto solved = storage_.solvedLevels(user.id, *pid);
    if (!levels || !solved) return storageFailed();
    JsonAnswer a(1);
    auto& w = a.key("endIds");
    w.StartArray();
    // endIds and endNames pair up by index, so both loops must follow the same order.
    for (const auto& l : *levels) w.Int64(l.id);
    w.EndArray();
    a.key("endNames").StartArray();
    for (const auto& l : *levels) a.string(l.name);
    w.EndArray();
    // Beyond what the level list reads: the levels this user has solved on any device.
    a.key("solvedIds").StartArray();
    for (std::int64_t id : *solved) w.Int64(id);
    w.EndArray();
    return a.finish();
}

// The same level for each user; whether it has been solved is told by getMyEndGameList, not here.
std::string GameServer::getEndGameInfo(const Form& form, const User&) const {
    const auto id = form.integer("endId");
    if (!id) return failure(kStatusBadRequest, "endId invalid");
    const auto level = storage_.endgameLevel(*id);
    if (level.failed()) return storageFailed();
    if (!level) return failure(kStatusBadRequest, "no such endgame");
    JsonAnswer a(1);
    auto& w = a.key("endObj");
    w.StartObject();
    w.Key("id");
    w.Int64(level->id);
    w.Key("name");
    a.string(level->name);
    w.Key("fen");
    a.string(level->fen);
    w.Key("level");
    w.Int64(level->level);
    w.Key("target");
    w.Int64(level->target);
    w.Key("pid");
    w.Int64(level->pid);
    w.EndObject();
    return a.finish();
}

std::string GameServer::setMyEndGame(const Form& form, const User& user) const {
    if (!uidMatches(form, user)) return failure(kStatusSignInRefused, "uid does not match");
    const auto id = form.integer("endId");
    if (!id) return failure(kStatusBadRequest, "endId invalid");
    // The level's existence is judged by storage, which answers Missing for an unknown id; only
    // the number's form is checked above.
    switch (storage_.markSolved(user.id, *id, clock_())) {
        case Outcome::Found:
            return JsonAnswer(1).finish();
        case Outcome::Missing:
            return failure(kStatusBadRequest, "no such endgame");
        case Outcome::Failed:
            break;
    }
    return storageFailed();
}

}  // namespace server
