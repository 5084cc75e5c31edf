#include "lab/TeamPlasmidDocument.h"

#include "domain/Localized.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

struct Fence
{
    QString info;   // the opening line after the backticks, trimmed
    QString source; // the lines in between, without the final line feed
    bool closed = false;
};

// The fences of a chat message text by the chat's Markdown fence rules: an
// opening line has at most three leading spaces, a run of at least three
// backticks and an info string without backticks; it closes at the next line
// of at most three spaces, at least as many backticks and then only blanks.
QList<Fence> fences(const QString &text)
{
    static const QRegularExpression opening(QStringLiteral("^ {0,3}(`{3,})([^`\\r\\n]*)\\r?\\n?$"));
    QList<Fence> result;
    // Lines keep their line feed, so that the source is rebuilt exactly.
    QStringList lines;
    qsizetype start = 0;
    while (start < text.size()) {
        const qsizetype end = text.indexOf(u'\n', start);
        const qsizetype stop = end < 0 ? text.size() : end + 1;
        lines.append(text.mid(start, stop - start));
        start = stop;
    }
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QRegularExpressionMatch open = opening.match(lines[i]);
        if (!open.hasMatch())
            continue;
        const qsizetype run = open.captured(1).size();
        const QRegularExpression closing(QStringLiteral("^ {0,3}`{%1,}[ \\t]*\\r?\\n?$").arg(run));
        Fence fence;
        fence.info = open.captured(2).trimmed();
        QString source;
        qsizetype j = i + 1;
        for (; j < lines.size(); ++j) {
            if (closing.match(lines[j]).hasMatch()) {
                fence.closed = true;
                break;
            }
            source += lines[j];
        }
        if (source.endsWith(u'\n'))
            source.chop(1);
        fence.source = source;
        result.append(fence);
        i = j; // continue after the closing line (or the end)
    }
    return result;
}

QString kindWord(const QString &info)
{
    static const QRegularExpression blank(QStringLiteral("\\s+"));
    return info.section(blank, 0, 0, QString::SectionSkipEmpty).toLower();
}

// The closed plasmid fences of a text. The card's info (name, file name) and
// its source must both stay byte for byte.
QList<Fence> snapshots(const QString &text)
{
    QList<Fence> result;
    for (const Fence &fence : fences(text)) {
        if (fence.closed && kindWord(fence.info) == u"plasmid")
            result.append(fence);
    }
    return result;
}

} // namespace

TeamPlasmidDocument::ValidationError::ValidationError(QString message)
    : m_message(std::move(message)), m_what(m_message.toUtf8())
{
}

void TeamPlasmidDocument::immutableSnapshotsPreserved(const QString &before, const QString &after)
{
    const QList<Fence> sent = snapshots(before);
    if (sent.isEmpty())
        return;
    QList<Fence> remaining = snapshots(after);
    for (const Fence &snapshot : sent) {
        const auto match = std::find_if(remaining.begin(), remaining.end(), [&](const Fence &candidate) {
            return candidate.info == snapshot.info && candidate.source == snapshot.source;
        });
        if (match == remaining.end()) {
            throw ValidationError(localized(QStringLiteral("Sent plasmid maps are snapshots. Use Copy to new draft "
                                                           "to share a revision; you can still edit the surrounding "
                                                           "message.")));
        }
        remaining.erase(match);
    }
}
