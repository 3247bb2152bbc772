// These tests need a PostgreSQL server reached through the "PostgreSQL Unicode" ODBC driver:
//   eval "$(scripts/pg_cluster start)"   (sets HCON_PG_CONNECTION, _USER, _PASSWORD, ODBCSYSINI)
// Without HCON_PG_CONNECTION they are skipped.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "dataaccess/com_error.h"
#include "dataaccess/connection.h"
#include "dataaccess/error_of_testing.h"
#include "dataaccess/postgres_server_test_fixture.h"
#include "dataaccess/recordset.h"
#include "tests/support/scoped_environment.h"

namespace ado {
namespace {

class OdbcProviderTest : public PostgresServerTest {
 protected:
  void SetUp() override {
    Connect(hcon_test::EnvironmentValue("HCON_PG_CONNECTION"), "HCON_PG_CONNECTION");
  }
};

TEST_F(OdbcProviderTest, ValuesArriveAsCp932TextInt32OrNull) {
  Query(
      "SELECT PASSWORD, ACCESSRIGHT, SERIAL, ' ' AS MESSAGE3, 0 AS VAR2 FROM USERINFO "
      "ORDER BY USERID");
  Fields& fields = recordset_.Fields();
  EXPECT_EQ(fields.Item("PASSWORD").Name(), "password") << "the server folds names";
  ASSERT_FALSE(recordset_.IsEOF());
  EXPECT_EQ(fields.Item("PASSWORD").Value(), Variant(kLogCp932));
  EXPECT_EQ(fields.Item("ACCESSRIGHT").Value(), Variant(3));
  EXPECT_EQ(fields.Item("SERIAL").Value(), Variant(std::string("4294967296")));
  EXPECT_EQ(fields.Item("MESSAGE3").Value(), Variant(std::string(" ")));
  EXPECT_EQ(fields.Item("VAR2").Value(), Variant(0));
  recordset_.MoveNext();
  // Longer than one piece of the driver's transfer buffer.
  EXPECT_EQ(fields.Item("PASSWORD").Value(), Variant(Repeat(kLogCp932, 1500)));
  recordset_.MoveNext();
  EXPECT_TRUE(fields.Item("PASSWORD").Value().IsNull());
  EXPECT_TRUE(fields.Item("ACCESSRIGHT").Value().IsNull());
  EXPECT_TRUE(fields.Item("SERIAL").Value().IsNull());
  recordset_.MoveNext();
  EXPECT_TRUE(recordset_.IsEOF());
}

TEST_F(OdbcProviderTest, FieldsReadInAnyOrder) {
  Query("SELECT USERID, ACCESSRIGHT FROM USERINFO WHERE UPPER(USERID)=UPPER('ADMIN')");
  EXPECT_EQ(recordset_.Fields().Item("accessright").Value(), Variant(3));
  EXPECT_EQ(recordset_.Fields().Item("userid").Value(), Variant(std::string("admin")));
  EXPECT_EQ(recordset_.Fields().Item("accessright").Value(), Variant(3));
}

TEST_F(OdbcProviderTest, CharacterWithoutCp932FormBecomesOneQuestionMark) {
  // U+20BB7 travels as a surrogate pair and has no code page 932 form.
  Query("SELECT 'a' || CHR(134071) || 'b' AS T");
  EXPECT_EQ(recordset_.Fields().Item("T").Value().Text(), "a?b");
}

TEST_F(OdbcProviderTest, EmptyResultHasNoCurrentRecord) {
  Query("SELECT PASSWORD FROM USERINFO WHERE USERID='none'");
  EXPECT_TRUE(recordset_.IsEOF());
  EXPECT_EQ(ErrorOf([&] { recordset_.MoveFirst(); }), kErrorNoCurrentRecord);
}

TEST_F(OdbcProviderTest, RejectedStatementFillsErrors) {
  EXPECT_EQ(ErrorOf([&] { Query("SELECT X FROM NO_SUCH_TABLE"); }), kErrorUnspecified);
  ASSERT_GE(connection_.Errors().Count(), 1);
  const Error& error = connection_.Errors().Item(0);
  EXPECT_EQ(error.SQLState(), "42P01");
  EXPECT_EQ(error.Source(), "psqlodbcw.so");
  EXPECT_NE(error.Description().find("no_such_table"), std::string::npos) << error.Description();
  // The session goes on working after the failure.
  Query("SELECT COUNT(*) AS N FROM USERINFO");
  EXPECT_EQ(recordset_.Fields().Item("N").Value(), Variant(3));
}

TEST_F(OdbcProviderTest, RejectedLoginFillsErrors) {
  Connection connection;
  EXPECT_EQ(ErrorOf([&] {
              connection.Open(connection_string_, User(), "wrong password", kOptionUnspecified);
            }),
            kErrorUnspecified);
  EXPECT_EQ(connection.State(), kStateClosed);
  ASSERT_GE(connection.Errors().Count(), 1);
  EXPECT_EQ(connection.Errors().Item(0).SQLState(), "08001");
  EXPECT_NE(connection.Errors().Item(0).Description().find("password"), std::string::npos)
      << connection.Errors().Item(0).Description();
}

TEST_F(OdbcProviderTest, RowsStreamAndMoveFirstRunsTheStatementAgain) {
  constexpr int kRows = 200000;
  Query("SELECT I AS ID FROM GENERATE_SERIES(1, " + std::to_string(kRows) + ") AS S(I) ORDER BY I");
  Field& id = recordset_.Fields().Item("ID");
  for (int i = 1; i <= 3; ++i, recordset_.MoveNext()) ASSERT_EQ(id.Value().Int32(), i);

  // The rows come from a server cursor: the reading session holds its transaction open.
  {
    Connection observer;
    observer.Open(connection_string_, User(), Password(), kOptionUnspecified);
    Recordset activity;
    activity.Open(
        "SELECT COUNT(*) AS N FROM PG_STAT_ACTIVITY WHERE PID <> PG_BACKEND_PID() "
        "AND DATNAME = CURRENT_DATABASE() AND STATE = 'idle in transaction' "
        "AND QUERY LIKE '%fetch%'",
        observer, kOpenStatic, kLockUnspecified, kOptionUnspecified);
    EXPECT_GE(activity.Fields().Item("N").Value().Int32(), 1);
  }

  recordset_.MoveFirst();
  EXPECT_EQ(id.Value().Int32(), 1);
  int count = 0;
  for (; !recordset_.IsEOF(); recordset_.MoveNext()) {
    ++count;
    ASSERT_EQ(id.Value().Int32(), count);
  }
  EXPECT_EQ(count, kRows);
}

// Columns of known size are fetched a block of rows at a time: values must come out the same,
// row by row, across block boundaries and after going back to the first row.
TEST_F(OdbcProviderTest, BlocksOfRowsArriveWhole) {
  Run("CREATE TEMPORARY TABLE BLOCKS (N INTEGER, T VARCHAR(20))");
  // 1,300 rows: more than two blocks. Every seventh text is NULL; the others are Japanese, and
  // row 5 fills its 20 characters with ones that take two UTF-16 units each.
  Run("INSERT INTO BLOCKS SELECT I, CASE WHEN I % 7 = 0 THEN NULL "
      "WHEN I = 5 THEN REPEAT(CHR(134071), 20) ELSE '" +
      kLogCp932 + "' || I END FROM GENERATE_SERIES(1, 1300) AS I");
  Query("SELECT N, T FROM BLOCKS ORDER BY N");
  Field& number = recordset_.Fields().Item("N");
  Field& text = recordset_.Fields().Item("T");
  for (int round = 0; round < 2; ++round) {
    int expected = 0;
    while (!recordset_.IsEOF()) {
      ++expected;
      ASSERT_EQ(number.Value(), Variant(expected));
      if (expected % 7 == 0) {
        ASSERT_TRUE(text.Value().IsNull()) << expected;
      } else if (expected == 5) {
        ASSERT_EQ(text.Value().Text(), std::string(20, '?'));
      } else {
        ASSERT_EQ(text.Value().Text(), kLogCp932 + std::to_string(expected));
      }
      if (round == 0 && expected == 700) break;  // go back from the middle of a block
      recordset_.MoveNext();
    }
    if (round == 0) {
      recordset_.MoveFirst();
    } else {
      EXPECT_EQ(expected, 1300);
    }
  }
}

}  // namespace
}  // namespace ado
