#include "board/PositionText.h"
#include "server/GameServer.h"
#include "server/JsonAnswer.h"

namespace server {
namespace {

// A FEN of the board field and a few short fields is well under this.
constexpr std::size_t kMaxFenText = 128;

}  // namespace

// "fen": the position on show (board field and side to move). The answer lists the moves
// the library's games played from it, most played first, each in coordinates with the games
// behind it and how they ended; "games" is the sum over the moves, 0 when no game came by.
std::string GameServer::getOpeningStats(const Form& form, const User&) const {
    const std::string fen = form.text("fen");
    if (fen.empty() || fen.size() > kMaxFenText)
        return failure(kStatusBadRequest, "fen missing or too long");
    const auto position = board::parseFen(fen);
    if (!position) return failure(kStatusBadRequest, "fen invalid: " + position.error());
    const auto moves = storage_.openingMoves(position.value());
    if (!moves)
        return failure(kStatusStorageFailed,
                       "the opening index cannot be read just now; try again later");
    std::int64_t total = 0;
    for (const OpeningMove& m : *moves) total += m.games;
    JsonAnswer a(1);
    a.integer("games", total);
    auto& w = a.key("moves");
    w.StartArray();
    for (const OpeningMove& m : *moves) {
        w.StartObject();
        w.Key("move");
        a.string(board::formatMove(m.move));
        w.Key("games");
        w.Int64(m.games);
        w.Key("red");
        w.Int64(m.redWins);
        w.Key("draw");
        w.Int64(m.draws);
        w.Key("black");
        w.Int64(m.blackWins);
        w.EndObject();
    }
    w.EndArray();
    return a.finish();
}

}  // namespace server
