#include "domain/PersonSuggestion.h"

#include "domain/Hashing.h"

size_t qHash(const PersonSuggestion &suggestion, size_t seed)
{
    return Hashing::combine(seed, suggestion.address, suggestion.displayName, suggestion.receivedCount,
                            suggestion.sentCount, suggestion.lastContact);
}
