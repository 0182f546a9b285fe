// The one placeholder scanner that both engines' bound statements go through.
#include "app_server/db/SqlText.h"
#include <gtest/gtest.h>

// Numbers count only the real placeholders, so a question mark inside a literal uses none up: in
// the second case the first one outside becomes $1. A doubled quote does not end a literal, and an
// unterminated literal runs to the end of the text, which gives 0.
TEST(SqlText, PlaceholdersOutsideLiteralsIdentifiersAndComments)
{
    const struct { const char* in; const char* out; int n; } cases[] = {
        {"select * from t where a=? and b=?", "select * from t where a=$1 and b=$2", 2},
        {"select '?' , ?", "select '?' , $1", 1},
        {"select 'it''s ?', ?", "select 'it''s ?', $1", 1},
        {"select \"a?\" from t where x=?", "select \"a?\" from t where x=$1", 1},
        {"select 1 -- why?\n, ?", "select 1 -- why?\n, $1", 1},
        {"select /* ? */ ?", "select /* ? */ $1", 1},
        {"select 'unterminated ?", "select 'unterminated ?", 0},
    };
    for (const auto& c : cases) {
        QString out;
        // The callback gets an index from zero and adds one, because PostgreSQL's parameters start
        // at $1.
        const int n = srv::SqlText::rewritePlaceholders(QString::fromUtf8(c.in), out,
                                                        [](QString& o, int i) { o += u'$' + QString::number(i + 1); });
        EXPECT_EQ(out.toStdString(), c.out) << c.in;
        EXPECT_EQ(n, c.n) << c.in;
    }
}

TEST(SqlText, WhatCountsAsAWrite)
{
    // Leading comments and an opening bracket must not hide the word that decides.
    for (const char* s : {"insert into t values (1)", "(update t set a=1)", "-- c\ndelete from t", "create table x (a int)", "pragma x=1"})
        EXPECT_TRUE(srv::SqlText::writes(QString::fromUtf8(s))) << s;
    for (const char* s : {"select 1", " /* c */ with a as (select 1) select * from a", "BEGIN READ ONLY", "rollback"})
        EXPECT_FALSE(srv::SqlText::writes(QString::fromUtf8(s))) << s;
}
