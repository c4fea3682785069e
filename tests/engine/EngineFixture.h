#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/AIModel.h"
#include "engine/hashtable.h"
#include "engine/position.h"
#include "engine/search.h"

// Engine tests share the process-wide engine: each test starts from a prepared engine, a
// position read from text and the search options a test can rely on (no book, no noise).
class EngineFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        model_ = engine::AIModel::initAIModel();
        engine::set_info_writer(&EngineFixture::collect, this);
        engine::_openbook = 0;
        engine::_random = 0;
        engine::_distance = 0;
    }
    void TearDown() override { engine::set_info_writer(nullptr); }

    static engine::EngineMove mv(const char* text) { return engine::uccimove_move(text); }

    void setPosition(const std::string& text) {
        std::string error;
        ASSERT_EQ(engine::from_fen(text, &error), 1) << text << ": " << error;
    }

    // Runs search_main with a node budget; returns the score.
    int search(long long nodes, engine::tagLINE& line, int maxdepth = engine::MAX_LINE) {
        engine::_searchmode = engine::MODE_NODES;
        engine::_depthdest = engine::MAX_LINE;
        engine::_nodesdest = nodes;
        engine::_stopping.store(0);
        return engine::search_main(maxdepth, line);
    }

    struct Info {
        engine::InfoKind kind;
        int depth;
        int score;
    };
    std::vector<Info> infos_;
    std::unique_ptr<engine::AIModel> model_;

  private:
    static void collect(const engine::SearchInfo& info, void* context) {
        static_cast<EngineFixture*>(context)->infos_.push_back({info.kind, info.depth, info.score});
    }
};
