/*
 * Checks the SQL connection against each database: values of every kind come back with their kind,
 * only real placeholders take values, errors come back as text, and a read stopped early leaves
 * the connection usable. The fixture connects in SetUp. Execute reports any failure with the
 * statement and its error, and gives an empty result in its place.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "history/sql_connection.h"
#include "history_databases.h"

namespace tarvik::test {
namespace {

using history::CSqlConnection;
using history::CSqlResult;
using history::CSqlRow;
using history::CSqlValue;

class SqlConnectionTest : public HistoryDatabaseTest {
protected:
    void SetUp() override {
        HistoryDatabaseTest::SetUp();
        // The base SetUp may skip the test when a database is unavailable or fail fatally;
        // connecting then would be pointless.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        m_connection = History().Connect();
        ASSERT_TRUE(m_connection) << History().Problem();
    }

    CSqlConnection& Sql() { return *m_connection; }

    CSqlResult Execute(const std::string& sql, const history::CSqlValues& values = {}) {
        std::string error;
        std::optional<CSqlResult> result = Sql().Execute(sql, values, error);
        EXPECT_TRUE(result) << sql << ": " << error;
        // An empty result on failure lets the test go on to report mismatches rather than
        // dereference nothing.
        return result ? *result : CSqlResult();
    }

private:
    std::unique_ptr<CSqlConnection> m_connection;
};

TEST_P(SqlConnectionTest, EveryKindOfValueComesBackAsItWent) {
    Execute(
        "CREATE TABLE kinds (whole BIGINT, fraction DOUBLE PRECISION, words TEXT, absent BIGINT)");
    // The rows cover zero, the empty string, null, both extremes of int64, a negative fraction,
    // quotes, a question mark, non-ASCII text, and a newline beside a literal backslash-n.
    const std::vector<CSqlRow> rows = {
        {std::int64_t{0}, 0.0, std::string(), CSqlValue()},
        {std::numeric_limits<std::int64_t>::min(), -1.5, std::string("it's \"quoted\" ? é →"),
         CSqlValue()},
        {std::numeric_limits<std::int64_t>::max(), 0.1, std::string("a\nline\\n"), CSqlValue()},
    };
    for (const CSqlRow& row : rows) {
        EXPECT_EQ(
            Execute("INSERT INTO kinds (whole, fraction, words, absent) VALUES (?, ?, ?, ?)", row)
                .changed,
            1);
    }
    // Ordered by whole, the minimum row comes first, then zero, then the maximum.
    EXPECT_EQ(Execute("SELECT whole, fraction, words, absent FROM kinds ORDER BY whole").rows,
              (std::vector<CSqlRow>{rows[1], rows[0], rows[2]}));
    // Values that stand for no column come back as they went, too, whatever
    // the same statement took before.
    for (const CSqlValue& value :
         {CSqlValue(std::int64_t{-7}), CSqlValue(2.25), CSqlValue(std::string("x")), CSqlValue()}) {
        // The same SQL text is run with each kind in turn, so a value's kind must not be taken
        // from an earlier run.
        EXPECT_EQ(Execute("SELECT ?", {value}).rows, (std::vector<CSqlRow>{{value}}));
    }
}

TEST_P(SqlConnectionTest, OnlyAQuestionMarkOutsideQuotesAndCommentsTakesAValue) {
    // The question marks inside string literals, the quoted alias and both comment forms are text;
    // only the two bare ones take "a" and 2, and '' is an escaped quote.
    const CSqlResult result = Execute("SELECT '?' AS \"why?\", 'it''s ?', ? /* ? */ -- ?\n, ?",
                                      {std::string("a"), std::int64_t{2}});
    EXPECT_EQ(result.rows, (std::vector<CSqlRow>{{std::string("?"), std::string("it's ?"),
                                                  std::string("a"), std::int64_t{2}}}));
    std::string error;
    // Two placeholders with one value is an error, not a silent null.
    EXPECT_FALSE(Sql().Execute("SELECT ?, ?", {std::int64_t{1}}, error));
    EXPECT_FALSE(error.empty());
}

TEST_P(SqlConnectionTest, TheDatabasesReasonComesBackAsText) {
    std::string error;
    EXPECT_FALSE(Sql().Execute("SELECT * FROM no_such_table", {}, error));
    EXPECT_NE(error.find("no_such_table"), std::string::npos) << error;
    // The connection goes on after it.
    EXPECT_EQ(Execute("SELECT 1").rows, (std::vector<CSqlRow>{{std::int64_t{1}}}));
}

TEST_P(SqlConnectionTest, ReadingStoppedEarlyLeavesTheConnectionReady) {
    Execute("CREATE TABLE numbers (n BIGINT)");
    EXPECT_EQ(Execute("INSERT INTO numbers (n) VALUES (?), (?), (?)",
                      {std::int64_t{1}, std::int64_t{2}, std::int64_t{3}})
                  .changed,
              3);
    std::vector<CSqlRow> seen;
    std::string error;
    // The callback returns false after the first row, which stops the read; the delete and sum
    // that follow show the connection is still ready.
    EXPECT_TRUE(Sql().Run(
        "SELECT n FROM numbers ORDER BY n", {},
        [&seen](const CSqlRow& row) {
            seen.push_back(row);
            return false;
        },
        error))
        << error;
    EXPECT_EQ(seen, (std::vector<CSqlRow>{{std::int64_t{1}}}));
    EXPECT_EQ(Execute("DELETE FROM numbers WHERE n >= ?", {std::int64_t{2}}).changed, 2);
    EXPECT_EQ(Execute("SELECT SUM(n), COUNT(*) FROM numbers").rows,
              (std::vector<CSqlRow>{{std::int64_t{1}, std::int64_t{1}}}));
}

INSTANTIATE_TEST_SUITE_P(Databases, SqlConnectionTest, kBothDatabases, DatabaseName);

}  // namespace
}  // namespace tarvik::test
