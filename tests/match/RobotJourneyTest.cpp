// The computer game as a person plays it, against a real server, driven by the scripts in
// journeys/.
#include <gtest/gtest.h>

#include <ostream>

#include "tests/support/AppJourney.h"
#include "tests/support/CaseName.h"

namespace {

struct Journey {
    const char* name;
    const char* script;
    // A setting the journey leaves behind, when it matters.
    const char* key = nullptr;
    const char* value = nullptr;
};

void PrintTo(const Journey& j, std::ostream* out) {
    *out << j.script;
}

const Journey kJourneys[] = {
    {"AGameAtLevelTwoPlayedToItsResult", "robot_game_to_result.script"},
    {"TakeBackMidGame", "robot_undo.script"},
    {"ANewGameAtAnotherLevel", "robot_new_game_level.script"},
    {"PlayingBlack", "robot_play_black.script", "userSide", "0"},
    {"LeavingDuringASearch", "robot_leave_during_search.script"},
    {"TheSoundSwitchIsStored", "robot_sound.script", "sndOn", "0"},
};

class RobotJourney : public tavlon_test::AppJourney,
                     public ::testing::WithParamInterface<Journey> {};

TEST_P(RobotJourney, Runs) {
    const Journey& j = GetParam();
    const auto run = launch(std::string(TAVLON_SOURCE_DIR) + "/tests/match/journeys/" + j.script);
    EXPECT_TRUE(run) << run;
    if (j.key != nullptr) {
        EXPECT_EQ(setting(j.key), j.value);
    }
}

INSTANTIATE_TEST_SUITE_P(Robot, RobotJourney, ::testing::ValuesIn(kJourneys),
                         [](const auto& info) { return tavlon_test::caseName(info.param.name); });

}  // namespace
