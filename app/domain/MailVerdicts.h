#pragma once

#include "domain/RawValue.h"

#include <QHash>
#include <QString>

#include <optional>

// The judgements kept on a mail message, each stored as its raw text.

// The verdict the user gave a message in triage.
enum class TriageStatus { todo, hidden, later, spam, skipped };

// State of background language-model processing of a message. `pending`
// waits for processing (new, or its change key changed since it was
// processed); `failed` carries its error text in Email::aiError.
enum class AIStatus { pending, processed, failed };

// The explicit spam verdict: the user's decision and the classifier's
// training label.
enum class SpamLabel { spam, ham };

// The explicit action-required verdict.
enum class ActionLabel { actionRequired, noAction };

QString toRaw(TriageStatus status);
QString toRaw(AIStatus status);
QString toRaw(SpamLabel label);
QString toRaw(ActionLabel label);

template<>
std::optional<TriageStatus> fromRaw<TriageStatus>(const QString &raw);
template<>
std::optional<AIStatus> fromRaw<AIStatus>(const QString &raw);
template<>
std::optional<SpamLabel> fromRaw<SpamLabel>(const QString &raw);
template<>
std::optional<ActionLabel> fromRaw<ActionLabel>(const QString &raw);

inline size_t qHash(TriageStatus value, size_t seed = 0) noexcept { return qHash(static_cast<int>(value), seed); }
inline size_t qHash(AIStatus value, size_t seed = 0) noexcept { return qHash(static_cast<int>(value), seed); }
inline size_t qHash(SpamLabel value, size_t seed = 0) noexcept { return qHash(static_cast<int>(value), seed); }
inline size_t qHash(ActionLabel value, size_t seed = 0) noexcept { return qHash(static_cast<int>(value), seed); }
