#include "shell/core/MailFolderTree.h"

#include <QCollator>
#include <QHash>
#include <QLocale>
#include <QSet>

#include <algorithm>

namespace MailFolderTree {

namespace {

QCollator siblingCollator()
{
    // Under the C locale QCollator ignores its case option; fall back to an
    // explicit locale so the order is case-insensitive everywhere.
    QLocale locale;
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English, QLocale::UnitedStates);
    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

class Walk
{
public:
    explicit Walk(const QList<MailFolder> &folders)
        : m_folders(folders)
        , m_collator(siblingCollator())
    {
        QSet<QString> ids;
        for (const MailFolder &folder : folders)
            ids.insert(folder.id);
        for (int i = 0; i < folders.size(); ++i) {
            const MailFolder &folder = folders[i];
            const bool topLevel = folder.parentId.isEmpty() || folder.parentId == folder.id
                || !ids.contains(folder.parentId);
            if (topLevel)
                m_roots.append(i);
            else
                m_children[folder.parentId].append(i);
        }
    }

    QList<Node> run()
    {
        for (int index : sorted(m_roots))
            visit(index, 0);
        // Whatever the walk could not reach stays visible as a top-level folder.
        QList<int> unreached;
        for (int i = 0; i < m_folders.size(); ++i) {
            if (!m_visited.contains(i))
                unreached.append(i);
        }
        for (int index : sorted(unreached)) {
            if (!m_visited.contains(index))
                visit(index, 0);
        }
        return m_nodes;
    }

private:
    QList<int> sorted(QList<int> indices) const
    {
        std::stable_sort(indices.begin(), indices.end(), [this](int a, int b) {
            const MailFolder &left = m_folders[a];
            const MailFolder &right = m_folders[b];
            if (left.isInbox != right.isInbox)
                return left.isInbox;
            return m_collator.compare(left.displayName, right.displayName) < 0;
        });
        return indices;
    }

    void visit(int index, int depth)
    {
        if (m_visited.contains(index))
            return;
        m_visited.insert(index);
        m_nodes.append(Node{m_folders[index], depth});
        if (depth >= kMaxDepth)
            return;
        const QString &id = m_folders[index].id;
        const auto children = m_children.constFind(id);
        if (children == m_children.cend())
            return;
        for (int child : sorted(*children))
            visit(child, depth + 1);
    }

    const QList<MailFolder> &m_folders;
    QCollator m_collator;
    QList<int> m_roots;
    QHash<QString, QList<int>> m_children;
    QSet<int> m_visited;
    QList<Node> m_nodes;
};

} // namespace

QList<Node> orderedNodes(const QList<MailFolder> &folders)
{
    return Walk(folders).run();
}

} // namespace MailFolderTree
