#include "bench/match/Referee.h"

#include <memory>

#include "engine/AIModel.h"
#include "engine/position.h"
#include "engine/repetition.h"

namespace match {

namespace {

std::unique_ptr<engine::AIModel>& model() {
    static std::unique_ptr<engine::AIModel> instance = engine::AIModel::initAIModel();
    return instance;
}

Outcome win_for(int side) {
    return side == engine::RED ? Outcome::RedWins : Outcome::BlackWins;
}

}  // namespace

Referee::Referee() {
    std::lock_guard lock(mutex_);
    model();
}

std::optional<std::pair<Outcome, std::string>> Referee::judge(
    const std::vector<std::string>& moves) {
    std::lock_guard lock(mutex_);
    std::string text = engine::_startfen;
    if (!moves.empty()) text += " moves";
    for (const std::string& m : moves) text += " " + m;
    if (model()->position(text) == 0)
        return std::make_pair(Outcome::Draw, std::string("unreadable"));
    const int toMove = engine::get_turn();
    if (model()->isend() != 0)
        return std::make_pair(win_for(1 - toMove), std::string("no safe move"));
    switch (engine::isrule()) {
        case engine::RULE_QUIET_MOVES:
            return std::make_pair(Outcome::Draw, std::string("100 moves without capture"));
        case engine::RULE_NO_ATTACKERS:
            return std::make_pair(Outcome::Draw, std::string("no attacking pieces"));
        default:
            break;
    }
    switch (engine::rep_status_ex(3)) {
        case engine::REP_EX_SELF_CHASES:
            return std::make_pair(win_for(1 - toMove), std::string("perpetual chase"));
        case engine::REP_EX_SELF_CHECKS:
            return std::make_pair(win_for(1 - toMove), std::string("perpetual check"));
        case engine::REP_EX_OPP_CHASES:
            return std::make_pair(win_for(toMove), std::string("perpetual chase"));
        case engine::REP_EX_OPP_CHECKS:
            return std::make_pair(win_for(toMove), std::string("perpetual check"));
        case engine::REP_EX_EQUAL:
            return std::make_pair(Outcome::Draw, std::string("threefold repetition"));
        default:
            return std::nullopt;
    }
}

}  // namespace match
