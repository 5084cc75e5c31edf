#pragma once

// Code that handles sources nearly always reports the host's refusals too.
#include "addons/AddonResourceError.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QtGlobal>

// Where an add-on resource lives: in a lab workspace on a collaboration
// server, or in this account only.
struct AddonResourceScope
{
    enum class Kind { lab, privateAccount };

    Kind kind = Kind::privateAccount;
    QString serverURL;   // lab only
    QString workspaceID; // lab only

    static AddonResourceScope lab(const QString &serverURL, const QString &workspaceID);
    static AddonResourceScope privateAccount();

    bool operator==(const AddonResourceScope &) const = default;

    // A keyed object with one member naming the case: {"lab": {"serverURL",
    // "workspaceID"}} or {"privateAccount": {}}. Reading throws DecodingError.
    QJsonObject toJson() const;
    static AddonResourceScope fromJson(const QJsonObject &object);
};

size_t qHash(const AddonResourceScope &scope, size_t seed = 0);

// What an add-on resource (a notepad section, a chat channel, …) was made for.
struct AddonResourceSource
{
    QString addonID;
    QString entityType; // e.g. "grant", "teamProject"
    QString entityID;
    QString displayName;
    AddonResourceScope scope;

    bool operator==(const AddonResourceSource &) const = default;

    // The stable key of the source whatever its display name: the parts "v1",
    // addonID, entityType, entityID and then "lab", serverURL, workspaceID or
    // "private", each written as its UTF-8 length in decimal, ":" and the
    // part. Length prefixes keep parts containing ":" from running together.
    QString identityKey() const;

    // Keys "addonID", "entityType", "entityID", "displayName", "scope".
    QJsonObject toJson() const;
    static AddonResourceSource fromJson(const QJsonObject &object); // throws DecodingError
    // Compact JSON text with "/" escaped as "\/".
    QByteArray encoded() const;
    static AddonResourceSource decode(const QByteArray &json); // throws DecodingError
};

// Over all five fields, displayName included, like equality.
size_t qHash(const AddonResourceSource &source, size_t seed = 0);
