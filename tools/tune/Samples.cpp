/*
 * Turns game records into samples and evaluates a linear model of the engine's evaluation on them.
 * read_games collects moves and results. make_samples replays the games in several threads, keeps
 * the quiet positions and stores for each the pieces, the blend weights and a constant that makes
 * the model agree with the engine at the current tables. model_eval and add_gradient walk the same
 * shares, so a change to for_each_share reaches the value and its derivative together.
 */
#include "tools/tune/Samples.h"

#include <algorithm>
#include <mutex>
#include <sstream>
#include <thread>

#include "engine/evaluate.h"
#include "engine/hashtable.h"
#include "engine/picker.h"
#include "engine/position.h"
#include "engine/search.h"

namespace tune {

namespace {

// Divisors that turn the whole-number weights of a sample into fractions: mid 44 and end 22 become
// 2/3 and 1/3, and a threat of 6 becomes 0.75.
constexpr double kPhase = 66.0;
constexpr double kThreat = 8.0;

// Checks the form only, not legality: "h2e2" passes, while "12." and "1-0" do not.
bool is_move(const std::string& word) {
    return word.size() == 4 && word[0] >= 'a' && word[0] <= 'i' && word[1] >= '0' &&
           word[1] <= '9' && word[2] >= 'a' && word[2] <= 'i' && word[3] >= '0' && word[3] <= '9';
}

// The share of one piece in its side's sum, split over the parameters: calls
// f(parameter, coefficient) for each parameter the piece reads.
template <class F>
void for_each_share(const Sample& s, const PieceCell& p, const Layout& layout, F f) {
    // A fixed cell has index -1 and is passed over, so its value stays in the sample's constant.
    // The sign makes a black piece count against red.
    const auto cell = [&](TableId t, double coefficient) {
        const int index = layout.index[t][p.row][p.file];
        if (index >= 0) f(index, coefficient * p.sign);
    };
    const double mid = s.mid / kPhase;
    const double end = s.end / kPhase;
    switch (p.kind) {
        case engine::ROOK:
            cell(ROOK_MID, mid);
            cell(ROOK_END, end);
            break;
        case engine::KNIGHT:
            cell(KNIGHT_MID, mid);
            cell(KNIGHT_END, end);
            break;
        case engine::CANNON:
            cell(CANNON_MID, mid);
            cell(CANNON_END, end);
            break;
        case engine::PAWN: {
            // A side's pawns weigh the attacking tables by the threat it makes.
            const double threat = (p.sign > 0 ? s.tr : s.tb) / kThreat;
            // The four shares add up to 1. With mid 44, end 22 and threat 6 they are 0.5, 0.25,
            // 0.167 and 0.083.
            cell(PAWN_MID_ATTACKING, threat * mid);
            cell(PAWN_END_ATTACKING, threat * end);
            cell(PAWN_MID_ATTACKLESS, (1 - threat) * mid);
            cell(PAWN_END_ATTACKLESS, (1 - threat) * end);
            break;
        }
        case engine::ADVISOR:
        case engine::BISHOP:
            // The threatless table is the threatened one less 20: the threat only adds a
            // constant, and the cell counts in full.
            cell(DEFENDER_THREATENED, 1.0);
            break;
        default:
            break;
    }
}

// The current position as a sample; false when it is not quiet.
bool sample_here(double result, const Layout& layout, const std::vector<double>& current,
                 Sample& out) {
    if (engine::in_check_by_history()) return false;
    engine::_distance = 0;
    const int stand = engine::evaluate_(-engine::INFINITYA, engine::INFINITYA);
    // The full window keeps either score from being cut off at a bound, so equal scores mean that
    // the captures change nothing. Noisy positions are dropped because the linear model describes
    // only the static score.
    if (engine::search_quies(-engine::INFINITYA, engine::INFINITYA) != stand) return false;
    const engine::EvalBlend blend = engine::eval_blend();
    out.result = static_cast<float>(result);
    out.mid = static_cast<std::uint8_t>(blend.mid);
    out.end = static_cast<std::uint8_t>(blend.end);
    out.tr = static_cast<std::uint8_t>(blend.threat_to_black);
    out.tb = static_cast<std::uint8_t>(blend.threat_to_red);
    out.pieces.clear();
    for (int n = 1; n <= 32; ++n) {
        const engine::EngineSquare sq = engine::_arypeacepos[n];
        // Square 0 means the piece is not on the board.
        if (sq == 0) continue;
        const int kind = engine::_arypq[n];
        const bool red = engine::get_color2(kind) != 0;
        // Black's squares are turned round so that both sides read a table from their own end.
        // Taking 3 off brings the board's rows 3..12 and columns 3..11 to the grid's 0..9 and
        // 0..8.
        const engine::EngineSquare seen = red ? sq : engine::reversal_pos(sq);
        out.pieces.push_back({static_cast<std::uint8_t>(engine::type_of(kind)),
                              static_cast<std::uint8_t>(engine::row_(seen) - 3),
                              static_cast<std::uint8_t>(engine::col_(seen) - 3),
                              static_cast<std::int8_t>(red ? 1 : -1)});
    }
    // The static score is for the side to move: 30 with black to move is -30 for red.
    const double red_eval = engine::get_turn() == engine::RED ? stand : -stand;
    // model_eval starts from the constant, so it has to be zero while the shares are summed. If
    // red's evaluation is 50 and the shares give 35, the constant becomes 15 and the model returns
    // 50 again.
    out.constant = 0;
    out.constant = static_cast<float>(red_eval - model_eval(out, layout, current));
    return true;
}

void sample_game(const GameRecord& game, const Layout& layout, const std::vector<double>& current,
                 const SampleOptions& options, std::vector<Sample>& out) {
    std::string text = std::string(engine::_startfen) + " moves";
    // The text grows on skipped plies too, since from_fen needs the game from its start. With
    // skipPlies 12 and every 5, the positions after 15, 20, 25 moves are taken. options.every must
    // be at least 1, as it is a divisor.
    for (std::size_t ply = 0; ply < game.moves.size(); ++ply) {
        text += ' ';
        text += game.moves[ply];
        const int played = static_cast<int>(ply) + 1;
        if (played < options.skipPlies || played % options.every != 0) continue;
        if (engine::from_fen(text) == 0) return;  // an illegal move: the rest is not a game
        Sample s;
        if (sample_here(game.result, layout, current, s)) out.push_back(std::move(s));
    }
}

}  // namespace

std::vector<GameRecord> read_games(std::istream& in) {
    std::vector<GameRecord> games;
    GameRecord game;
    bool known = false;
    std::string line;
    // Closes the game being read, keeping it only if it has moves and a usable result. The reset
    // makes the moved-from record fit for the next game and stops a result carrying over to it.
    const auto finish = [&] {
        if (known && !game.moves.empty()) games.push_back(std::move(game));
        game = GameRecord{};
        known = false;
    };
    while (std::getline(in, line)) {
        if (line.rfind("[Event ", 0) == 0) finish();
        if (line.rfind("[Result \"", 0) == 0) {
            // The value starts at offset 9, just behind the opening quote, and runs to the closing
            // one: [Result "1-0"] gives 1-0.
            const std::string value = line.substr(9, line.find('"', 9) - 9);
            known = value == "1-0" || value == "0-1" || value == "1/2-1/2";
            // Other values, such as *, also get 0.5 here, but known is then false and the game is
            // dropped.
            game.result = value == "1-0" ? 1.0 : value == "0-1" ? 0.0 : 0.5;
            continue;
        }
        if (line.empty() || line[0] == '[') continue;
        std::istringstream words(line);
        for (std::string w; words >> w;)
            if (is_move(w)) game.moves.push_back(w);
    }
    // No Event tag follows the last game, so the end of the input has to close it.
    finish();
    return games;
}

std::vector<Sample> make_samples(const std::vector<GameRecord>& games, const Layout& layout,
                                 const SampleOptions& options) {
    const std::vector<double> current = current_values(layout);
    const int threads = std::max(1, options.threads);
    std::vector<std::vector<Sample>> parts(static_cast<std::size_t>(threads));
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) {
        // Each thread reads its games into its own engine position.
        pool.emplace_back([&, t] {
            // With 4 threads, thread 1 takes games 1, 5, 9 and so on. Each thread appends to its
            // own part, so no lock is needed.
            for (std::size_t g = static_cast<std::size_t>(t); g < games.size();
                 g += static_cast<std::size_t>(threads))
                sample_game(games[g], layout, current, options, parts[static_cast<std::size_t>(t)]);
        });
    }
    for (std::thread& t : pool) t.join();
    // Parts are joined in thread order: the order of the samples depends on the number of threads
    // but not on their timing.
    std::vector<Sample> samples;
    for (auto& part : parts)
        for (Sample& s : part) samples.push_back(std::move(s));
    return samples;
}

double model_eval(const Sample& s, const Layout& layout, const std::vector<double>& values) {
    double v = s.constant;
    for (const PieceCell& p : s.pieces)
        for_each_share(s, p, layout,
                       [&](int i, double c) { v += c * values[static_cast<std::size_t>(i)]; });
    return v;
}

// The model is linear, so each coefficient is itself the derivative. The terms are added to what
// gradient holds, which lets a caller sum over samples; it needs one entry per layout parameter.
void add_gradient(const Sample& s, const Layout& layout, double weight,
                  std::vector<double>& gradient) {
    for (const PieceCell& p : s.pieces)
        for_each_share(s, p, layout, [&](int i, double c) {
            gradient[static_cast<std::size_t>(i)] += weight * c;
        });
}

}  // namespace tune
