#include "demo/DemoSummaries.h"

#include "domain/Email.h"
#include "domain/Localized.h"

QString DemoSummaries::summary(const Email &email)
{
    const QString subject = email.subject.trimmed().isEmpty() ? localized(QStringLiteral("(no subject)"))
                                                              : email.subject.trimmed();
    return localizedFormat(QStringLiteral("- %@ writes about \"%@\".\n- No action is needed from you in this demo."),
                           {email.fromDisplay(), subject});
}
