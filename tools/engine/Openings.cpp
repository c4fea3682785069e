/*
 * Draws random opening lines from a text file with one game per line, cuts each to a random length
 * and keeps those the engine accepts as unfinished games. Checking a line loads it into the
 * calling thread's engine position, so whatever position was there is replaced.
 */
#include "tools/engine/Openings.h"

#include <fstream>
#include <random>
#include <sstream>

#include "engine/position.h"
#include "tools/engine/GameRuling.h"

namespace tools {

namespace {

// Read on the calling thread's engine position: every move checked, and the game not over.
bool playable_opening(const std::vector<std::string>& moves) {
    std::string text = engine::_startfen;
    if (!moves.empty()) text += " moves";
    for (const std::string& m : moves) text += " " + m;
    return engine::from_fen(text) == 1 && !judge_position();
}

}  // namespace

std::vector<std::vector<std::string>> read_openings(const std::string& path, int count,
                                                    int minPlies, int maxPlies, unsigned seed) {
    std::ifstream in(path);
    std::vector<std::vector<std::string>> games;
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string result;
        // The first word of each line is read only to step past it; the moves follow.
        words >> result;
        std::vector<std::string> moves;
        for (std::string m; static_cast<int>(moves.size()) < maxPlies && words >> m;)
            moves.push_back(m);
        // Games shorter than maxPlies are left out, so the resize below only cuts and never pads
        // with empty moves.
        if (static_cast<int>(moves.size()) >= maxPlies) games.push_back(std::move(moves));
    }
    std::vector<std::vector<std::string>> openings;
    // With no games, size() - 1 would wrap round to a huge index.
    if (games.empty()) return openings;
    std::mt19937 random(seed);
    std::uniform_int_distribution<std::size_t> pick(0, games.size() - 1);
    std::uniform_int_distribution<int> length(minPlies, maxPlies);
    // Tries are capped at ten per wanted opening, 500 for a count of 50, so the result can be
    // shorter than count. The same opening may be drawn twice.
    for (int tries = 0; static_cast<int>(openings.size()) < count && tries < count * 10; ++tries) {
        std::vector<std::string> moves = games[pick(random)];
        moves.resize(static_cast<std::size_t>(length(random)));
        if (playable_opening(moves)) openings.push_back(std::move(moves));
    }
    return openings;
}

}  // namespace tools
