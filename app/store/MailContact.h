#pragma once

#include <QString>

// One recipient suggestion for the composers, ranked by `weight`.
struct MailContact
{
    QString address; // lower case
    QString displayName;
    int weight = 0;
    double lastContact = 0.0; // seconds since 1970; 0 when unknown

    bool operator==(const MailContact &) const = default;
};
