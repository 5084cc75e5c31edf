#pragma once

// The order in which the Files space lists attachments.
enum class FilesSort {
    newest, // received date, newest first; undated files last
    oldest, // received date, oldest first; undated files last
    name,   // natural file-name order
    size,   // largest first; an unknown size counts as 0
};
