#pragma once

#include "domain/RawValue.h"

#include <QString>

#include <optional>

// How the files workspace draws its stacks. Stored by its raw text ("grid",
// "list") in the account's settings.
enum class FilesLayout {
    grid,
    list,
};

QString toRaw(FilesLayout layout);
template<>
std::optional<FilesLayout> fromRaw<FilesLayout>(const QString &raw);
