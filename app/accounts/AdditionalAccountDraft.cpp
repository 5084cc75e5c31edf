#include "accounts/AdditionalAccountDraft.h"

bool AdditionalAccountDraft::isComplete() const
{
    return !serverURL.trimmed().isEmpty() && !username.trimmed().isEmpty() && !password.isEmpty();
}
