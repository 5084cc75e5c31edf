#include "collab/TeamPendingAcceptance.h"

#include "collab/TeamInvitation.h"
#include "domain/JsonDecoding.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>

namespace {

// A JSON string literal for `text`, escaped as the JSON writer escapes it.
QByteArray jsonString(const QString &text)
{
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

void appendMember(QByteArray &out, const char *key, const QByteArray &value)
{
    if (out.size() > 1)
        out += ',';
    out += '"';
    out += key;
    out += "\":";
    out += value;
}

QByteArray previewJson(const TeamInvitationPreview &preview)
{
    QByteArray out("{");
    appendMember(out, "workspaceId", jsonString(preview.workspaceId));
    appendMember(out, "workspaceName", jsonString(preview.workspaceName));
    appendMember(out, "role", jsonString(preview.role));
    if (preview.email)
        appendMember(out, "email", jsonString(*preview.email));
    appendMember(out, "expiresAt", QByteArray::number(preview.expiresAt));
    if (preview.displayName)
        appendMember(out, "displayName", jsonString(*preview.displayName));
    out += '}';
    return out;
}

TeamInvitationPreview previewFromJson(const QJsonObject &object)
{
    TeamInvitationPreview preview;
    preview.workspaceId = Json::requireString(object, QStringLiteral("workspaceId"));
    preview.workspaceName = Json::requireString(object, QStringLiteral("workspaceName"));
    preview.role = Json::requireString(object, QStringLiteral("role"));
    preview.email = Json::optionalString(object, QStringLiteral("email"));
    preview.expiresAt = Json::requireInt(object, QStringLiteral("expiresAt"));
    preview.displayName = Json::optionalString(object, QStringLiteral("displayName"));
    return preview;
}

bool isConsistent(const TeamPendingAcceptance &record)
{
    if (record.version != 1 || !TeamMemberToken::hasTokenForm(record.token))
        return false;
    const std::optional<TeamInvitation> invitation = TeamInvitation::parse(record.serverURL, record.code);
    if (!invitation || invitation->serverURL != record.serverURL)
        return false;
    if (record.displayName.isEmpty() || record.preview.workspaceId.isEmpty() || record.preview.role.isEmpty())
        return false;
    if (!record.acceptedMemberID)
        return !record.acceptedWorkspaceID;
    return record.acceptedWorkspaceID && !record.acceptedWorkspaceID->isEmpty() && !record.acceptedMemberID->isEmpty()
           && *record.acceptedWorkspaceID == record.preview.workspaceId;
}

} // namespace

QByteArray TeamPendingAcceptance::toJsonBytes() const
{
    QByteArray out("{");
    appendMember(out, "version", QByteArray::number(version));
    appendMember(out, "serverURL", jsonString(serverURL));
    appendMember(out, "code", jsonString(code));
    appendMember(out, "preview", previewJson(preview));
    appendMember(out, "displayName", jsonString(displayName));
    appendMember(out, "email", jsonString(email));
    appendMember(out, "token", jsonString(token));
    if (acceptedWorkspaceID)
        appendMember(out, "acceptedWorkspaceID", jsonString(*acceptedWorkspaceID));
    if (acceptedMemberID)
        appendMember(out, "acceptedMemberID", jsonString(*acceptedMemberID));
    out += '}';
    return out;
}

std::optional<TeamPendingAcceptance> TeamPendingAcceptance::decode(const QString &text)
{
    try {
        const QJsonObject object = Json::parseObject(text.toUtf8());
        TeamPendingAcceptance record;
        record.version = static_cast<int>(Json::requireInt(object, QStringLiteral("version")));
        record.serverURL = Json::requireString(object, QStringLiteral("serverURL"));
        record.code = Json::requireString(object, QStringLiteral("code"));
        record.preview = previewFromJson(Json::requireObject(object, QStringLiteral("preview")));
        record.displayName = Json::requireString(object, QStringLiteral("displayName"));
        record.email = Json::requireString(object, QStringLiteral("email"));
        record.token = Json::requireString(object, QStringLiteral("token"));
        record.acceptedWorkspaceID = Json::optionalString(object, QStringLiteral("acceptedWorkspaceID"));
        record.acceptedMemberID = Json::optionalString(object, QStringLiteral("acceptedMemberID"));
        if (!isConsistent(record))
            return std::nullopt;
        return record;
    } catch (const DecodingError &) {
        return std::nullopt;
    }
}

namespace TeamMemberToken {

bool hasTokenForm(const QString &token)
{
    if (token.size() != 68 || !token.startsWith(u"qxt_"))
        return false;
    for (qsizetype index = 4; index < token.size(); ++index) {
        const char16_t c = token.at(index).unicode();
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f')))
            return false;
    }
    return true;
}

QString make()
{
    quint32 words[8];
    QRandomGenerator::system()->fillRange(words);
    const QByteArray bytes(reinterpret_cast<const char *>(words), sizeof(words));
    return QStringLiteral("qxt_") + QString::fromLatin1(bytes.toHex());
}

} // namespace TeamMemberToken
