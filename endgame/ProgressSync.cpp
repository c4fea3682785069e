#include "endgame/ProgressSync.h"

#include "app/core/SettingsKeys.h"
#include "endgame/Progress.h"
#include "net/Answer.h"
#include "net/ServerApi.h"
#include "platform/KeyValueStore.h"
#include "platform/core/Log.h"
#include "platform/core/StoreValues.h"

namespace endgame {
namespace {

// The server's status for a request it will never accept (an id it does not know), as
// against a refused sign-in, after which a later try may well succeed.
constexpr int kStatusRefusedForGood = 0;

}  // namespace

int chosenCollection(const platform::KeyValueStore& store) {
    return platform::getInt(store, app::keys::kEndGamePid);
}

void ProgressSync::recordSolved(int collection, int level, int id) {
    Progress progress = Progress::parse(store_.getString(app::keys::kGameStr));
    if (progress.add(collection, level)) store_.setString(app::keys::kGameStr, progress.text());
    queueForServer({id});
}

void ProgressSync::queueForServer(const std::vector<int>& ids) {
    IdList unsent = IdList::parse(store_.getString(app::keys::kEndUnsent));
    bool changed = false;
    for (int id : ids) changed |= unsent.add(id);
    if (changed) store_.setString(app::keys::kEndUnsent, unsent.text());
    sendUnsent();
}

void ProgressSync::sendUnsent() {
    const IdList unsent = IdList::parse(store_.getString(app::keys::kEndUnsent));
    for (int id : unsent.ids()) {
        if (!inFlight_.insert(id).second) continue;
        net::ServerApi::send(
            api_.setMyEndGame(id), owner_,
            [this, id](platform::HttpClient&, const platform::HttpResponse& r) { onSent(id, r); });
    }
}

void ProgressSync::onSent(int id, const platform::HttpResponse& response) {
    inFlight_.erase(id);
    const net::Answer answer = net::Answer::read(response);
    if (!answer.accepted()) {
        // Kept for the next try, unless the server will never take it.
        if (!answer["status"].exists() || answer.status() != kStatusRefusedForGood) return;
        platform::logWarning("endgame", "the server does not know puzzle ", id);
    }
    IdList unsent = IdList::parse(store_.getString(app::keys::kEndUnsent));
    if (unsent.remove(id)) store_.setString(app::keys::kEndUnsent, unsent.text());
}

}  // namespace endgame
