#pragma once

#include <QString>

struct Email;

// The canned summaries of demo mode, shown in place of a language-model
// answer so that demo accounts never contact an endpoint.
namespace DemoSummaries {

// Bullet lines ("- ...") describing a demo message by its sender and subject.
QString summary(const Email &email);

} // namespace DemoSummaries
