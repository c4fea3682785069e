#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "PgCluster.h"

namespace server::testing {

enum class Backend { Sqlite, Postgres };

// The back ends every endpoint suite runs on: one table, so a case written once runs on each.
inline constexpr Backend kBackends[] = {Backend::Sqlite, Backend::Postgres};

inline std::string backendName(const ::testing::TestParamInfo<Backend>& info) {
    return info.param == Backend::Sqlite ? "Sqlite" : "Postgres";
}

// The test process's one PostgreSQL cluster, started on first use and stopped at exit.
class SharedCluster {
  public:
    // A fresh empty database's URL; empty when there is none, with why in `why` and
    // `installed` false when PostgreSQL is simply not on this machine.
    static std::string freshDatabase(std::string& why, bool& installed) {
        static SharedCluster shared;
        installed = shared.installed_;
        if (!shared.cluster_) {
            why = shared.error_;
            return {};
        }
        const std::string name = "t" + std::to_string(++shared.databases_);
        if (!shared.cluster_->createDatabase(name, why)) return {};
        return shared.cluster_->url(name);
    }

  private:
    SharedCluster() : installed_(!tavlon_test::PgCluster::binDir().empty()) {
        if (installed_) cluster_ = tavlon_test::PgCluster::start(error_);
        if (!installed_)
            error_ =
                "PostgreSQL is not installed (no initdb, postgres and psql in "
                "/usr/lib/postgresql/*/bin or $TAVLON_PG_BIN): scripts/setup installs it";
    }
    bool installed_;
    std::string error_;
    std::unique_ptr<tavlon_test::PgCluster> cluster_;
    int databases_ = 0;
};

}  // namespace server::testing

// Runs every TEST_P of an endpoint suite once per back end.
#define TAVLON_ON_EVERY_BACKEND(Suite)                                                           \
    INSTANTIATE_TEST_SUITE_P(Backends, Suite, ::testing::ValuesIn(::server::testing::kBackends), \
                             ::server::testing::backendName)
