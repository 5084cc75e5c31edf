#pragma once

// Thrown inside a transaction body to roll it back; the team enqueue that
// opened the transaction catches it and answers false.
struct TeamRefusedInTransaction
{
};
