// The record library as a person goes through it: against a real tavlon-server on the seed
// library, from the home tab down to a game and back up, with the server stopped on the way.
#include <gtest/gtest.h>

#include "tests/support/AppJourney.h"

namespace {

using tavlon_test::AppJourney;

class LibraryJourney : public AppJourney {
  protected:
    void SetUp() override {
        AppJourney::SetUp();
        if (HasFatalFailure()) return;
        signIn();
    }
};

TEST_F(LibraryJourney, Dev) {
    preset("cblType", "1");
    const auto run = launch(std::string(TAVLON_SOURCE_DIR) + "/tests/library/journeys/dev_folder.script");
    EXPECT_TRUE(run) << run;
    std::filesystem::remove_all("/tmp/libshots");
    std::filesystem::copy(dir() / "shots", "/tmp/libshots");
}

}  // namespace
