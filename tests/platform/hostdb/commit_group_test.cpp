// Commit groups and savepoints on the stand-in: what another session sees
// while a group runs, after it commits, after a unit fails, under each
// policy; a group inside someone else's transaction; a writer of another
// session that waits while a group writer keeps writing.
#include "TestServer.h"

#include "platform/db/CommitGroup.h"
#include "platform/db/DbError.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

using namespace hosttest;
using namespace std::chrono_literals;

namespace {

db::Value num(double v) { return db::Value::number(v); }

class CommitGroups : public testing::Test {
protected:
    // A grouped policy that commits only when asked, unless told otherwise.
    static db::CommitPolicy grouped(int maxUnits = 1000000, std::chrono::milliseconds maxAge = 1h) {
        db::CommitPolicy p;
        p.grouped = true;
        p.maxUnits = maxUnits;
        p.maxAge = maxAge;
        return p;
    }

    // One line written as the module writes: a block that ends with COMMIT.
    void insertBlock(int key) {
        exec(*writer, "BEGIN INSERT INTO KALDO_VEN.LINHA (SEQUENCIAL_LINHA, CODIGO_LINHA, DESCRICAO) "
                      "VALUES (:K, 'L', 'linha'); COMMIT; END;",
             {{"K", num(key)}});
    }
    void insertStatement(int key) {
        exec(*writer, "INSERT INTO KALDO_VEN.LINHA (SEQUENCIAL_LINHA, CODIGO_LINHA, DESCRICAO) VALUES (:K, 'L', 'x')",
             {{"K", num(key)}});
    }
    // The lines another session sees, in key order.
    std::vector<int> visible() {
        std::vector<int> keys;
        for (const auto& r : testsupport::queryRows(*reader, "SELECT SEQUENCIAL_LINHA FROM KALDO_VEN.LINHA ORDER BY 1"))
            keys.push_back(static_cast<int>(r[0].asInteger()));
        return keys;
    }

    TestServer server;
    std::unique_ptr<db::Connection> writer = server.connect();
    std::unique_ptr<db::Connection> reader = server.connect();
};

using Keys = std::vector<int>;

TEST_F(CommitGroups, BlocksCommitOnlyWithTheGroup) {
    writer->commitPolicy = grouped();
    db::CommitGroup group(*writer);
    group.unit([&] { insertBlock(1); });
    group.unit([&] { insertBlock(2); });
    EXPECT_EQ(visible(), Keys{}) << "the blocks' own COMMIT committed nothing";
    group.commit();
    EXPECT_EQ(visible(), (Keys{1, 2}));
    EXPECT_FALSE(writer->session().inTransaction());
}

TEST_F(CommitGroups, FailingUnitIsUndoneWholeAndWhatCameBeforeIsCommitted) {
    writer->commitPolicy = grouped();
    db::CommitGroup group(*writer);
    group.unit([&] { insertBlock(1); });
    EXPECT_THROW(group.unit([&] {
        insertStatement(2);
        insertBlock(1);   // the key is taken: the unit fails after its first write
    }),
                 db::DbError);
    EXPECT_EQ(visible(), Keys{1}) << "committed at the failure, without the failed unit's first write";
    group.unit([&] { insertBlock(3); });
    EXPECT_EQ(visible(), Keys{1}) << "a new group began";
    group.commit();
    EXPECT_EQ(visible(), (Keys{1, 3}));
}

TEST_F(CommitGroups, CommitsWhenDue) {
    struct Case {
        const char* name;
        db::CommitPolicy policy;
        Keys afterTwo, afterThree;
    } cases[] = {
        {"three units", grouped(3), {}, {1, 2, 3}},
        {"no age at all", grouped(1000000, 0ms), {1, 2}, {1, 2, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        exec(*writer, "DELETE FROM KALDO_VEN.LINHA");
        writer->commitPolicy = c.policy;
        db::CommitGroup group(*writer);
        group.unit([&] { insertBlock(1); });
        group.unit([&] { insertBlock(2); });
        EXPECT_EQ(visible(), c.afterTwo);
        group.unit([&] { insertBlock(3); });
        EXPECT_EQ(visible(), c.afterThree);
    }
}

TEST_F(CommitGroups, PerBlockPolicyCommitsEachWriteAsItRuns) {
    writer->commitPolicy.grouped = false;
    db::CommitGroup group(*writer);
    EXPECT_FALSE(group.grouped());
    group.unit([&] { insertBlock(1); });
    EXPECT_EQ(visible(), Keys{1});
    EXPECT_THROW(group.unit([&] {
        insertStatement(2);
        insertBlock(1);
    }),
                 db::DbError);
    EXPECT_EQ(visible(), (Keys{1, 2})) << "each write committed on its own, as the blocks say";
}

TEST_F(CommitGroups, AnOperationEndingByAnErrorKeepsItsFinishedUnits) {
    writer->commitPolicy = grouped();
    try {
        db::CommitGroup group(*writer);
        group.unit([&] { insertBlock(1); });
        group.unit([&] { insertBlock(2); });
        throw std::runtime_error("Sequence KALDO_VEN.SQ_X não existe!");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(visible(), (Keys{1, 2}));
    EXPECT_FALSE(writer->session().inTransaction());
}

TEST_F(CommitGroups, InsideSomeoneElsesTransactionNothingIsCommitted) {
    writer->commitPolicy = grouped(1);
    db::Connection::Transaction outer(*writer);
    {
        db::CommitGroup group(*writer);
        group.unit([&] { insertBlock(1); });
        EXPECT_THROW(group.unit([&] {
            insertStatement(2);
            insertBlock(1);
        }),
                     db::DbError);
        group.commit();
    }
    EXPECT_EQ(visible(), Keys{});
    EXPECT_EQ(testsupport::scalar(*writer, "SELECT COUNT(*) FROM KALDO_VEN.LINHA").asInteger(), 1)
        << "the failed unit alone was undone";
    outer.rollback();
    EXPECT_EQ(testsupport::scalar(*writer, "SELECT COUNT(*) FROM KALDO_VEN.LINHA").asInteger(), 0);
}

// A session that keeps writing in groups, each begun the moment the last one
// committed, lets a writer of another session in after the group it is
// writing: the other writer waits for one group, not for all of them.
TEST_F(CommitGroups, AWaitingWriterWaitsForOneGroup) {
    constexpr int kUnitsPerGroup = 5;
    std::atomic<bool> stop{false}, started{false};
    std::atomic<int> units{0};
    std::string groupFailure;
    insertBlock(1);
    // The other writer's block, compiled before the groups begin, so that
    // what it waits for below is the lock alone.
    auto other = server.connect();
    const std::string otherBlock =
        "BEGIN UPDATE KALDO_VEN.LINHA SET CODIGO_LINHA = :C WHERE SEQUENCIAL_LINHA = 1; COMMIT; END;";
    exec(*other, otherBlock, {{"C", db::Value::text("ANTES")}});
    std::thread groups([&] {
        try {
            auto c = server.connect();
            c->commitPolicy = grouped(kUnitsPerGroup);
            db::CommitGroup group(*c);
            const auto deadline = std::chrono::steady_clock::now() + 60s;
            for (int key = 1000; !stop && std::chrono::steady_clock::now() < deadline; ++key) {
                group.unit([&] {
                    exec(*c, "BEGIN UPDATE KALDO_VEN.LINHA SET DESCRICAO = :D WHERE SEQUENCIAL_LINHA = 1; "
                             "INSERT INTO KALDO_VEN.LINHA (SEQUENCIAL_LINHA, CODIGO_LINHA, DESCRICAO) "
                             "VALUES (:K, 'G', 'g'); COMMIT; END;",
                         {{"K", num(key)}, {"D", db::Value::text(std::to_string(key))}});
                });
                ++units;
                started = true;
            }
            group.commit();
        } catch (const std::exception& e) {
            groupFailure = e.what();
        }
    });
    while (!started)
        std::this_thread::sleep_for(1ms);
    std::string failure;
    const int unitsBefore = units;
    try {
        exec(*other, otherBlock, {{"C", db::Value::text("OUTRA")}});
    } catch (const std::exception& e) {
        failure = e.what();
    }
    const int unitsWhileWaiting = units - unitsBefore;
    stop = true;
    groups.join();
    EXPECT_EQ(failure, "") << "the other writer gave up waiting";
    EXPECT_EQ(groupFailure, "");
    // The group being written when it began to wait, give or take the units
    // counted on either side of the wait.
    EXPECT_LE(unitsWhileWaiting, 3 * kUnitsPerGroup);
    EXPECT_EQ(testsupport::scalar(*reader, "SELECT CODIGO_LINHA FROM KALDO_VEN.LINHA WHERE SEQUENCIAL_LINHA = 1")
                  .asText(),
              "OUTRA");
}

class Savepoints : public CommitGroups {};

TEST_F(Savepoints, RollingBackToOneUndoesOnlyWhatFollowedIt) {
    db::Session& s = writer->session();
    s.beginTransaction();
    insertStatement(1);
    s.savepoint("DEPOIS_DA_PRIMEIRA");
    insertStatement(2);
    s.rollbackToSavepoint("DEPOIS_DA_PRIMEIRA");
    insertStatement(3);
    s.releaseSavepoint("DEPOIS_DA_PRIMEIRA");
    s.commit();
    EXPECT_EQ(visible(), (Keys{1, 3}));
}

TEST_F(Savepoints, Refusals) {
    db::Session& s = writer->session();
    EXPECT_THROW(s.savepoint("FORA"), db::DbError) << "outside an explicit transaction";
    s.beginTransaction();
    EXPECT_THROW(s.savepoint("A; COMMIT"), db::DbError) << "not a name";
    EXPECT_THROW(s.rollbackToSavepoint("NUNCA_FEITO"), db::DbError);
    EXPECT_FALSE(s.inTransaction()) << "a savepoint that cannot be restored ends the transaction";
}

}  // namespace
