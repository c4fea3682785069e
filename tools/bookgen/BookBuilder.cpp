#include "tools/bookgen/BookBuilder.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "engine/movegen.h"
#include "engine/position.h"

namespace bookgen {
namespace {

using engine::EngineMove;
using engine::tagBOOK;

// Games a move's score is pulled towards its side's average, so that a handful of unlucky
// results does not condemn a move that masters keep playing.
constexpr double SCORE_PRIOR_GAMES = 4.0;

std::vector<std::string_view> split(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        std::size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r') ++j;
        if (j > i) words.push_back(line.substr(i, j - i));
        i = j;
    }
    return words;
}

// Red's points from the result text, or a negative number when it is not a result.
double red_points(std::string_view result) {
    if (result == "1-0") return 1.0;
    if (result == "0-1") return 0.0;
    if (result == "1/2-1/2") return 0.5;
    return -1.0;
}

bool playable(std::string_view text, EngineMove m) {
    return text.size() == 4 && m != 0 && engine::legal_move(m) && !engine::leaves_king_attacked(m);
}

}  // namespace

BookBuilder::BookBuilder(Options options) : options_(options) {
    positions_.reserve(std::size_t{1} << 19);  // about what the master games reach by ply 30
}

bool BookBuilder::add_game(std::string_view line) {
    const std::vector<std::string_view> words = split(line);
    if (words.empty()) return false;
    const double red = red_points(words[0]);
    if (red < 0 || words.size() < 2) {
        ++summary_.bad_lines;
        return false;
    }
    // Others may have moved the engine's one position since the last game.
    if (!start_key_ || !(engine::_zobcurrent == *start_key_)) {
        engine::from_fen(engine::_startfen);
        start_key_ = engine::_zobcurrent;
    }
    seen_in_game_.clear();
    ++summary_.games;
    // Taking the moves back is much cheaper than reading the start position again.
    std::vector<std::pair<EngineMove, int>> played;
    const std::size_t last =
        std::min(words.size(), static_cast<std::size_t>(options_.max_plies) + 1);
    for (std::size_t i = 1; i < last; ++i) {
        const EngineMove m = engine::uccimove_move(words[i]);
        if (!playable(words[i], m)) {
            ++summary_.cut_short;
            break;
        }
        record(engine::_turn == engine::RED ? red : 1.0 - red, m);
        played.emplace_back(m, engine::make_move(m));
    }
    for (auto it = played.rbegin(); it != played.rend(); ++it)
        engine::unmake_move(it->first, it->second);
    return true;
}

void BookBuilder::record(double points_for_mover, EngineMove m) {
    const engine::tagZOBRIST direct = engine::_zobcurrent;
    const engine::tagZOBRIST mirror = engine::mirrored_key();
    const bool symmetric = direct == mirror;
    const EngineMove mirrored_move = engine::mirror_move(m);
    Key96 key{direct.key2, direct.key1, direct.key0};
    std::uint16_t word = engine::book_word(m);
    if (symmetric) {
        // Both halves of a mirror pair are stored under the smaller word.
        word = std::min(word, engine::book_word(mirrored_move));
    } else if (std::tie(mirror.key2, mirror.key1, mirror.key0) <
               std::tie(direct.key2, direct.key1, direct.key0)) {
        key = {mirror.key2, mirror.key1, mirror.key0};
        word = engine::book_word(mirrored_move);
    }
    // A game that repeats a position early counts once, like one master's opinion.
    const std::pair<Key96, std::uint16_t> sample{key, word};
    if (std::find(seen_in_game_.begin(), seen_in_game_.end(), sample) != seen_in_game_.end())
        return;
    seen_in_game_.push_back(sample);

    PositionStats& pos = positions_[key];
    if (pos.moves.empty()) {
        pos.lock = key.lock;
        pos.symmetric = symmetric;
        pos.red_to_move = engine::_turn == engine::RED;
    }
    auto it = std::find_if(pos.moves.begin(), pos.moves.end(),
                           [word](const MoveStats& s) { return s.word == word; });
    if (it == pos.moves.end()) it = pos.moves.insert(pos.moves.end(), MoveStats{word, 0, 0});
    ++it->games;
    it->points += points_for_mover;
}

std::vector<tagBOOK> BookBuilder::entries_of(const PositionStats& pos, double average) const {
    struct Kept {
        std::uint16_t word;
        double raw;
    };
    std::vector<Kept> kept;
    for (const MoveStats& s : pos.moves) {
        if (s.games < options_.min_games) continue;
        const double score =
            (s.points + SCORE_PRIOR_GAMES * average) / (s.games + SCORE_PRIOR_GAMES);
        if (score < average - options_.score_margin) continue;
        // Frequency, raised or lowered by how much better than usual the move scored.
        kept.push_back({s.word, s.games * score / average});
    }
    std::sort(kept.begin(), kept.end(), [](const Kept& a, const Kept& b) {
        return a.raw != b.raw ? a.raw > b.raw : a.word < b.word;
    });
    const double top = kept.empty() ? 0 : kept.front().raw;
    // Counts are kept as they are while they fit the weight field; larger groups are scaled
    // down as a whole, so that the ratios between moves survive.
    const double scale = top > engine::MAX_BOOK_WEIGHT ? engine::MAX_BOOK_WEIGHT / top : 1.0;
    std::vector<tagBOOK> out;
    for (const Kept& k : kept) {
        const auto weight = static_cast<std::uint16_t>(
            std::clamp(std::lround(k.raw * scale), 1L, long{engine::MAX_BOOK_WEIGHT}));
        const std::uint16_t twin =
            engine::book_word(engine::mirror_move(engine::book_move(k.word)));
        const int room = engine::MAX_BOOK_GROUP - static_cast<int>(out.size());
        if (pos.symmetric && twin != k.word) {
            if (room < 2) break;
            out.push_back({pos.lock, twin, weight});
        } else if (room < 1) {
            break;
        }
        out.push_back({pos.lock, k.word, weight});
    }
    return out;
}

std::vector<tagBOOK> BookBuilder::build() {
    double sums[2] = {0, 0};
    int counts[2] = {0, 0};
    for (const auto& [key, pos] : positions_) {
        for (const MoveStats& s : pos.moves) {
            sums[pos.red_to_move] += s.points;
            counts[pos.red_to_move] += s.games;
        }
    }
    summary_.positions = static_cast<int>(positions_.size());
    summary_.red_score = counts[1] ? sums[1] / counts[1] : 0.5;
    summary_.black_score = counts[0] ? sums[0] / counts[0] : 0.5;

    const std::uint32_t start_lock = engine::start_book().front().lock;
    // Two different positions with one lock would share a group in the lookup; the better
    // known one keeps the lock.
    struct Group {
        int games;
        std::vector<tagBOOK> entries;
    };
    std::map<std::uint32_t, Group> groups;
    for (const auto& [key, pos] : positions_) {
        if (pos.lock == start_lock) continue;
        std::vector<tagBOOK> entries =
            entries_of(pos, pos.red_to_move ? summary_.red_score : summary_.black_score);
        if (entries.empty()) continue;
        int games = 0;
        for (const MoveStats& s : pos.moves) games += s.games;
        auto [it, inserted] = groups.try_emplace(pos.lock, Group{games, std::move(entries)});
        if (!inserted) {
            ++summary_.lock_clashes;
            if (games > it->second.games) it->second = Group{games, std::move(entries)};
        }
    }
    const std::span<const tagBOOK> start = engine::start_book();
    std::vector<tagBOOK> book(start.begin(), start.end());
    for (const auto& [lock, group] : groups)
        book.insert(book.end(), group.entries.begin(), group.entries.end());
    std::sort(book.begin(), book.end(), [](const tagBOOK& a, const tagBOOK& b) {
        return a.lock != b.lock ? a.lock < b.lock : a.move < b.move;
    });
    return book;
}

}  // namespace bookgen
