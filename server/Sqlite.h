#pragma once

#include <memory>
#include <string>

#include "server/Database.h"

namespace server {

// The SQLite back end of Database: a file in WAL mode, statements cached per connection.
std::unique_ptr<backend::Connection> openSqlite(const std::string& path);

}  // namespace server
