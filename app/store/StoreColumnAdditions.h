#pragma once

#include <span>

// The columns older databases may lack, in the order the opening adds them.
// Each is probed with "SELECT <column> FROM <table> LIMIT 0"; a probe that
// does not compile means the column is missing and `statement` adds it.
struct StoreColumnAddition
{
    const char *table;
    const char *column;
    // One or more statements run with sqlite3_exec.
    const char *statement;
};

std::span<const StoreColumnAddition> storeColumnAdditions();
