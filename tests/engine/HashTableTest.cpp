#include "engine/hashtable.h"
#include "tests/engine/CoreFixture.h"

namespace {

using namespace engine;
using enginetest::mv;
using enginetest::set_fen;

class HashTable : public ::testing::Test {
  protected:
    void SetUp() override {
        init_hashtable(1 << 10);  // small: the tests only need a few entries
        _distance = 0;
        set_fen(_startfen);
    }
};

TEST_F(HashTable, MissOnAnEmptyTable) {
    EngineMove move = 123;
    EXPECT_EQ(probe_hash(-100, 100, 1, move), -INFINITYA);
    EXPECT_EQ(move, 0);
}

TEST_F(HashTable, BoundsDecideAHit) {
    const EngineMove best = mv("h2e2");
    const struct {
        int flag, value, alpha, beta, probe_depth;
        int expected;
    } cases[] = {
        {HASH_ALPHA, -50, -40, 40, 3, -50},         // upper bound below alpha
        {HASH_ALPHA, -30, -40, 40, 3, -INFINITYA},  // upper bound inside the window
        {HASH_BETA, 60, -40, 40, 3, 60},            // lower bound above beta
        {HASH_BETA, 20, -40, 40, 3, -INFINITYA},    // lower bound inside the window
        {HASH_PV, 10, -40, 40, 3, -INFINITYA},      // exact: the caller searches, with the move
        {HASH_BETA, 60, -40, 40, 4, -INFINITYA},    // stored too shallow
    };
    for (const auto& c : cases) {
        init_hashtable(1 << 10);
        record_hash(c.flag, c.value, 3, best);
        EngineMove move = 0;
        EXPECT_EQ(probe_hash(c.alpha, c.beta, c.probe_depth, move), c.expected)
            << c.flag << " " << c.value;
        EXPECT_EQ(move, best);
    }
}

TEST_F(HashTable, MateScoresMoveWithTheDistance) {
    // A mate in 3 plies found 5 plies from the root, probed 7 plies from the root.
    _distance = 5;
    record_hash(HASH_BETA, INFINITYA - (5 + 3), 1, mv("h2e2"));
    _distance = 7;
    EngineMove move = 0;
    EXPECT_EQ(probe_hash(-100, 100, 20, move), INFINITYA - (7 + 3));
    _distance = 5;
    record_hash(HASH_ALPHA, -INFINITYA + (5 + 3), 1, mv("h2e2"));
    _distance = 7;
    EXPECT_EQ(probe_hash(-100, 100, 20, move), -INFINITYA + (7 + 3));
}

TEST_F(HashTable, RepetitionScoresAreNeverReused) {
    record_hash(HASH_BETA, BAN_VALUE - 3, 5, 0);  // no move: not even written
    EngineMove move = 1;
    EXPECT_EQ(probe_hash(-100, 100, 1, move), -INFINITYA);
    EXPECT_EQ(move, 0);
    record_hash(HASH_BETA, BAN_VALUE - 30, 5, mv("h2e2"));  // stored with its move, but a miss
    EXPECT_EQ(probe_hash(-100, 100, 1, move), -INFINITYA);
    EXPECT_EQ(move, mv("h2e2"));
}

TEST_F(HashTable, DeepResultKeepsSlotOne) {
    record_hash(HASH_BETA, 50, 8, mv("h2e2"));
    record_hash(HASH_BETA, 70, 2, mv("b2e2"));  // shallower: goes to slot 2
    const tagHASH& entry = _hashtable[_zobcurrent.key0 & static_cast<std::uint32_t>(_hashsize - 1)];
    EXPECT_EQ(read_slot(entry.slot1).depth, 8);
    EXPECT_EQ(read_slot(entry.slot2).depth, 2);
    record_hash(HASH_BETA, 90, 9, mv("c3c4"));  // deeper: takes slot 1, the old one moves down
    EXPECT_EQ(read_slot(entry.slot1).depth, 9);
    EXPECT_EQ(read_slot(entry.slot2).depth, 8);
    EXPECT_EQ(read_slot(entry.slot2).move, mv("h2e2"));
    EXPECT_EQ(read_slot(entry.slot2).key1, _zobcurrent.key1);
}

// Threads write the table without locks. A slot whose data word comes from one write and
// whose key word from another (what a reader can see while a writer is half done) must not
// pass for either position.
TEST_F(HashTable, ASlotWithHalvesOfTwoWritesMisses) {
    record_hash(HASH_BETA, 60, 3, mv("h2e2"));
    tagHASH& entry = _hashtable[_zobcurrent.key0 & static_cast<std::uint32_t>(_hashsize - 1)];
    const PackedSlot mine = entry.slot1;
    tagHASHSLOT other = read_slot(mine);
    other.value = -200;
    other.move = static_cast<std::uint16_t>(mv("b2e2"));
    other.key1 ^= 0x5a5a;  // another position on the same entry
    PackedSlot theirs;
    write_slot(theirs, other);
    entry.slot1 = {theirs.data, mine.lock};  // their data, our key word
    EngineMove move = 0;
    EXPECT_EQ(probe_hash(-40, 40, 1, move), -INFINITYA);
    EXPECT_EQ(move, 0);
    entry.slot1 = {mine.data, theirs.lock};  // our data, their key word
    EXPECT_EQ(probe_hash(-40, 40, 1, move), -INFINITYA);
    entry.slot1 = mine;
    EXPECT_EQ(probe_hash(-40, 40, 1, move), 60);
    EXPECT_EQ(move, mv("h2e2"));
}

TEST_F(HashTable, AnotherPositionOnTheSameEntryMisses) {
    record_hash(HASH_BETA, 60, 3, mv("h2e2"));
    set_fen(std::string(_startfen) + " moves h2e2");
    EngineMove move = 0;
    EXPECT_EQ(probe_hash(-40, 40, 1, move), -INFINITYA);
    EXPECT_EQ(move, 0);
}

TEST_F(HashTable, ReinitialisingClearsTheTable) {
    record_hash(HASH_BETA, 60, 3, mv("h2e2"));
    const tagHASH* block = &_hashtable[0];
    init_hashtable(1 << 10);
    EngineMove move = 0;
    EXPECT_EQ(probe_hash(-40, 40, 1, move), -INFINITYA);
    EXPECT_EQ(_hashsize, 1 << 10);
    EXPECT_EQ(&_hashtable[0], block);  // cleared in place, not allocated again
}

// The full-size table sits on a huge-page boundary (the hint needs it) and starts empty.
TEST_F(HashTable, FullSizeTableIsAlignedAndZeroed) {
    init_hashtable();
    ASSERT_EQ(_hashtable.size(), static_cast<std::size_t>(DEFAULT_HASH_SIZE));
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(&_hashtable[0]) % (std::uintptr_t{2} << 20), 0u);
    for (std::size_t i = 0; i < _hashtable.size(); i += 4099) {
        EXPECT_EQ(read_slot(_hashtable[i].slot1).depth, 0) << i;
        EXPECT_EQ(read_slot(_hashtable[i].slot2).key1, 0u) << i;
    }
    EngineMove move = 0;
    EXPECT_EQ(probe_hash(-40, 40, 1, move), -INFINITYA);
    init_hashtable(1 << 10);
}

}  // namespace
