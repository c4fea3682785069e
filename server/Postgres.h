#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "server/Database.h"

namespace server {

// The PostgreSQL back end of Database, through libpq: statements prepared on the server once
// per connection, parameters always sent apart from the SQL, COPY for bulk rows.
std::unique_ptr<backend::Connection> openPostgres(const std::string& url);

// The SQL with each `?` parameter outside quotes numbered as PostgreSQL writes them ($1, $2,
// …), and how many there are.
std::string numberParameters(std::string_view sql, int& count);

// One value of COPY's text format: backslash, tab, newline and carriage return escaped.
void appendCopyText(std::string& out, std::string_view value);

}  // namespace server
