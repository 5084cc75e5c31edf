#pragma once

#include "domain/TagRule.h"
#include "state/ObservableProperty.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class AppState;

// The account's tag definitions and the tag counts kept beside them, with
// the four user operations of the tag settings page. The definitions live in
// the account defaults ("tagRules", a JSON array written after every
// assignment); the tags on stored messages live in the store, and only a
// rename reaches them.
//
// Tag names are compared ignoring letter case everywhere here (a plain
// comparison, without locale): "Newsletter" and "newsletter" name one tag.
class TagState
{
public:
    explicit TagState(AppState &state);

    void restore();

    ObservableProperty<QList<TagRule>> tagRules{defaultTagRules()};
    // Tag name → messages; set by the count refresh.
    ObservableProperty<QHash<QString, qint64>> tagCounts;
    ObservableProperty<qint64> untaggedCount{0};

    // The rules' names in list order, without empty names.
    QStringList categoryList() const;

    // Adds each comma-separated name that no rule has yet, in input order,
    // all with the same (trimmed) description. Assigns the list once even
    // when every name already existed; an input without names changes nothing.
    void addTag(const QString &names, const QString &description);
    // Gives the tag matching `currentName` a new name and description,
    // keeping its colour and auto-file folder. A name another tag already has
    // is refused on the status line. A changed name (letter case included) is
    // also renamed on stored mail, in the background; if that fails, the list
    // goes back to what it was unless the user changed that tag again.
    void updateTag(const QString &currentName, const QString &newName, const QString &description);
    // Removes every tag matching `name`; stored mail keeps the tag.
    void removeTag(const QString &name);
    // Sets (or with an absent or empty key clears) the folder into which newly
    // tagged mail is filed, for every tag matching `name`. Moves no mail.
    void setTagAutoFile(const QString &name, const std::optional<QString> &folderId);

    static QList<TagRule> defaultTagRules();
    static bool namesMatch(const QString &a, const QString &b);

private:
    // The tag list kept before "tagRules" existed: comma-separated names.
    static QList<TagRule> rulesFromLegacyNames(const QString &csv);
    void renameOnStoredMail(const QString &from, const QString &to, const QList<TagRule> &snapshot);
    void showFailure(const QString &text);

    AppState &m_state;
};
