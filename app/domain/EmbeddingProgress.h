#pragma once

// The progress of one embedding run.
struct EmbeddingProgress
{
    int processed = 0;
    int total = 0;

    bool operator==(const EmbeddingProgress &other) const = default;
};
