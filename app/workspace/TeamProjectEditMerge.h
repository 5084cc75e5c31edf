#pragma once

#include "workspace/TeamProjectField.h"

#include <QByteArray>
#include <QMap>
#include <QSet>
#include <QString>

#include <exception>
#include <optional>

// Three-way merge of a member's edit of a shared project against what other
// members wrote while the editor was open: field by field, inside the
// collection fields element by element and key by key. Both sides changing
// the same thing differently refuses the whole edit. Pure; any thread.
class TeamProjectEditMerge
{
public:
    using FieldMap = QMap<TeamProjectField, QString>;

    // The edit cannot be merged. `field` is the wire name of the field that
    // failed ("removed" for the removal guard), or "payload".
    class Conflict : public std::exception
    {
    public:
        explicit Conflict(QString field);

        QString field() const { return m_field; }
        // "This project changed while you were editing. Reopen it to review
        // the latest changes. Your changes have not been saved."
        QString localizedDescription() const;
        const char *what() const noexcept override { return m_what.constData(); }

    private:
        QString m_field;
        QByteArray m_what;
    };

    TeamProjectEditMerge() = delete;

    // The fields to write for `edited` (the fields the operation wants to
    // write), given `baseline` (the project as the editor started from it,
    // "removed" included) and `current` (as stored now; a field without a
    // stored value absent). Throws Conflict:
    // - for "removed" when baseline and current differ in "removed"
    //   (presence or text), even for an empty edit;
    // - for a field both sides changed differently (an absent value counts
    //   as the empty text, "[]" for a collection), unless it is a collection
    //   whose elements merge (mergeCollection).
    // An edited value equal to its baseline is dropped, except for owner and
    // ownerMemberID, which are always kept. Texts compare under canonical
    // equivalence.
    static FieldMap fields(const FieldMap &edited, const FieldMap &baseline, const FieldMap &current);

    // The merged JSON text of one collection field, keyed by each element's
    // "id": the current elements in their order, then those the member
    // added; keys of an element both sides kept merge one by one; none when
    // the texts cannot be merged (not arrays of objects, an element without
    // a text "id", a duplicate id, or the same thing changed differently).
    static std::optional<QString> mergeCollection(const QString &baseline, const QString &edited,
                                                  const QString &current);

    // reports, extensions, customFields, workPackages, milestones,
    // publications and documents.
    static const QSet<TeamProjectField> &collections();
};
