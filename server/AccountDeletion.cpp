#include "server/AccountDeletion.h"

namespace server {

bool deleteUser(Database& db, std::int64_t userId, bool& deleted) {
    deleted = false;
    // The tables that point at the user first; the foreign keys would cascade, but the
    // deletion must not depend on how the connection was opened.
    for (const char* sql :
         {"DELETE FROM tokens WHERE user_id = ?", "DELETE FROM marks WHERE user_id = ?",
          "DELETE FROM endgame_solved WHERE user_id = ?"}) {
        if (!db.prepare(sql).bind(userId).run()) return false;
    }
    if (!db.prepare("DELETE FROM users WHERE id = ?").bind(userId).run()) return false;
    deleted = db.changes() > 0;
    return true;
}

}  // namespace server
