/*
 * Turns match results into an Elo estimate and a PGN file. estimate_elo treats each game as a
 * score of 1, 0.5 or 0 and passes the mean and its interval through elo_of. write_pgn takes the
 * colours from firstIsRed and writes to a temporary file first, so a failed write leaves the
 * previous file in place.
 */
#include <cmath>
#include <cstdio>
#include <fstream>

#include "bench/match/Match.h"

namespace match {

namespace {

double elo_of(double score) {
    // The clamp keeps scores of 0 and 1 finite, at about -2400 and +2400. A score of 0.5 gives 0
    // and 0.75 about +191.
    const double p = std::fmin(std::fmax(score, 1e-6), 1 - 1e-6);
    return -400.0 * std::log10(1.0 / p - 1.0);
}

const char* result_text(Outcome outcome) {
    switch (outcome) {
        case Outcome::RedWins:
            return "1-0";
        case Outcome::BlackWins:
            return "0-1";
        default:
            return "1/2-1/2";
    }
}

}  // namespace

EloEstimate estimate_elo(int wins, int draws, int losses) {
    const int n = wins + draws + losses;
    if (n == 0) return {};
    const double score = (wins + 0.5 * draws) / n;
    const double variance = (wins * std::pow(1 - score, 2) + draws * std::pow(0.5 - score, 2) +
                             losses * std::pow(score, 2)) /
                            n;
    // For 90 wins, 60 draws and 50 losses the score is 0.6, the variance 0.165 and the spread
    // about 0.056, which gives about +70 +/- 41.
    const double spread = 1.96 * std::sqrt(variance / n);
    return {elo_of(score), (elo_of(score + spread) - elo_of(score - spread)) / 2};
}

bool write_pgn(const std::string& path, const Settings& settings, const std::vector<Game>& games) {
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::trunc);
        if (!out) return false;
        for (const Game& game : games) {
            const Player& red = game.firstIsRed ? settings.first : settings.second;
            const Player& black = game.firstIsRed ? settings.second : settings.first;
            out << "[Event \"Tavlon match\"]\n[Site \"local\"]\n[Round \"" << game.round << "\"]\n"
                << "[Red \"" << red.name << "\"]\n[Black \"" << black.name << "\"]\n"
                << "[Result \"" << result_text(game.outcome) << "\"]\n"
                << "[Opening \"" << game.opening.size() << " plies from a master game\"]\n"
                << "[Termination \"" << game.termination << "\"]\n[Format \"ICCS\"]\n\n";
            for (std::size_t i = 0; i < game.moves.size(); ++i) {
                // A move number goes before red's plies only, and a line breaks after 12 plies,
                // that is six full moves.
                if (i % 2 == 0) out << (i / 2 + 1) << ". ";
                out << game.moves[i] << ((i % 12 == 11) ? "\n" : " ");
            }
            out << result_text(game.outcome) << "\n\n";
        }
        if (!out.flush()) return false;
    }
    // The inner block has closed the stream by now, so the rename acts on a complete file.
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}

}  // namespace match
