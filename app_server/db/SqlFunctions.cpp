/*
 * Gives client SQL the same helper functions on either engine: names come from the SQLite helpers,
 * installing goes through the connection's dialect, and the PostgreSQL bodies are kept here as SQL
 * text.
 */
#include "SqlFunctions.h"
#include "Database.h"
#include "protocol/SqliteFunctions.h"

namespace srv::SqlFunctions {

QStringList names() { return tp::SqliteFunctions::names(); }

// The SQLite dialect registers them on the connection's open handle and throws if that fails, so
// this has to run before SQL that calls them.
void install(Database& db) { db.dialect().installFunctions(db); }

QStringList postgresDefinitions()
{
    // Each entry is "create or replace", so the list can run again on a database that already has
    // them. is_called matters because a new sequence already shows a last_value before giving out
    // any number. days_between cuts both texts to ten characters: '2024-02-28 23:00' to
    // '2024-03-01 01:00' gives 2.
    return {
        QStringLiteral("create or replace function getdate() returns text language sql stable as "
                       "$$ select to_char(localtimestamp, 'YYYY-MM-DD HH24:MI:SS') $$"),
        // the identity column's sequence; last_value counts only once it has been called
        QStringLiteral("create or replace function ident_current(t text) returns bigint language plpgsql stable as $$\n"
                       "declare seq text; v bigint; called boolean;\n"
                       "begin\n"
                       "  select pg_get_serial_sequence(c.relname::text, a.attname::text) into seq\n"
                       "    from pg_class c join pg_attribute a on a.attrelid = c.oid\n"
                       "   where c.relname = lower(t) and c.relkind = 'r' and a.attidentity <> '' limit 1;\n"
                       "  if seq is null then return 0; end if;\n"
                       "  execute 'select last_value, is_called from ' || seq into v, called;\n"
                       "  if not called then return 0; end if;\n"
                       "  return v;\n"
                       "end $$"),
        QStringLiteral("create or replace function days_between(a text, b text) returns integer language sql immutable as $$\n"
                       "select case when a ~ '^\\d{4}-\\d{2}-\\d{2}' and b ~ '^\\d{4}-\\d{2}-\\d{2}'\n"
                       "  then to_date(substr(b, 1, 10), 'YYYY-MM-DD') - to_date(substr(a, 1, 10), 'YYYY-MM-DD') end $$"),
        // inlined by the planner
        QStringLiteral("create or replace function unindexed(x anyelement) returns anyelement language sql immutable as $$ select x $$"),
    };
}

} // namespace srv::SqlFunctions
