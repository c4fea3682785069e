/*
 * Builds a list of opening lines from a file of recorded games. load_openings keeps the first
 * openingMax moves of each game that is long enough, then draws games at random, cuts each to a
 * random length and keeps those that legal_line can replay from the start position. The random
 * draws depend only on settings.seed, so the same file and seed repeat the same openings.
 */
#include <fstream>
#include <sstream>

#include "bench/match/Match.h"
#include "board/PositionText.h"
#include "board/Rules.h"

namespace match {

namespace {

bool legal_line(const std::vector<std::string>& moves) {
    auto start = board::parseFen("rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w");
    if (!start) return false;
    board::BoardGrid grid = start->grid;
    int turn = start->turn;
    board::Rules rules(grid, turn);
    for (const std::string& m : moves) {
        const auto move = board::parseMove(m);
        if (!move || !rules.move(move->fromCol, move->fromRow, move->toCol, move->toRow))
            return false;
    }
    return true;
}

}  // namespace

// Each line of the games file is a result and the moves from the start position.
std::vector<std::vector<std::string>> load_openings(const Settings& settings, int count) {
    std::ifstream in(settings.openingsFile);
    std::vector<std::vector<std::string>> games;
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string result;
        words >> result;
        std::vector<std::string> moves;
        for (std::string m; words >> m && static_cast<int>(moves.size()) < settings.openingMax;) {
            moves.push_back(m);
        }
        // Shorter games are dropped, so the resize below only cuts and never pads with empty
        // moves.
        if (static_cast<int>(moves.size()) >= settings.openingMax)
            games.push_back(std::move(moves));
    }
    std::vector<std::vector<std::string>> openings;
    if (games.empty()) return openings;
    std::mt19937 random(settings.seed);
    std::uniform_int_distribution<std::size_t> pick(0, games.size() - 1);
    std::uniform_int_distribution<int> length(settings.openingMin, settings.openingMax);
    // Games are drawn with replacement and illegal lines are skipped. The try limit guarantees an
    // end: for 100 openings the loop stops after 1000 draws, perhaps with fewer than asked.
    for (int tries = 0; static_cast<int>(openings.size()) < count && tries < count * 10; ++tries) {
        std::vector<std::string> moves = games[pick(random)];
        moves.resize(static_cast<std::size_t>(length(random)));
        if (legal_line(moves)) openings.push_back(std::move(moves));
    }
    return openings;
}

}  // namespace match
