#pragma once

#include <vector>

// The account database's shape, written down table by table from the schema
// definitions, independently of the SQL that builds it. Tests compare a real
// database against it.
namespace SchemaTesting {

// Which step of the opening creates an object.
enum class Source {
    script,               // StoreSchema::script()
    afterColumnAdditions, // the other StoreSchema texts, run after the column additions
    opening,              // the opening's migrations, index steps and full-text set-up
};

struct TableShape
{
    const char *name;
    Source source;
    // Each column as "name TYPE[ NOT NULL][ DEFAULT value][ PRIMARY KEY]"; a
    // trailing " (added)" marks a column older databases receive from the
    // column additions. Listed in the order of a newly created table.
    std::vector<const char *> columns;
    // The columns of a composite primary key, "a, b"; empty otherwise.
    const char *compositeKey;
    // Columns a step after the schema script adds to the table.
    std::vector<const char *> laterColumns;
};

struct IndexShape
{
    const char *name;
    const char *table;
    // Key columns as "name[ COLLATE NOCASE][ DESC]", joined by ", ".
    const char *columns;
    bool unique;
    bool partial;
    Source source;
};

struct TriggerShape
{
    const char *name;
    const char *table;
    Source source;
};

const std::vector<TableShape> &tableShapes();
const std::vector<IndexShape> &indexShapes();
const std::vector<TriggerShape> &triggerShapes();
// Full-text tables; only the opening's optional set-up creates them.
const std::vector<const char *> &fullTextTables();

} // namespace SchemaTesting
