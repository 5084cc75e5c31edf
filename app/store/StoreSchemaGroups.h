#pragma once

// The schema script's table groups, one constant each, joined in this order by
// StoreSchema::script(). Each is a series of complete SQL statements.
namespace StoreSchema::Groups {

extern const char mailTables[];
extern const char taskTables[];
extern const char collaborationTables[];
extern const char recordTables[];
extern const char workspaceTables[];
extern const char learningTables[];

} // namespace StoreSchema::Groups
