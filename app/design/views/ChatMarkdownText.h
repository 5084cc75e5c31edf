#pragma once

#include "design/ChatMarkdown.h"

#include <QSet>
#include <QUrl>
#include <QWidget>

// Draws a text of the chat Markdown dialect with the system's type and
// colours: paragraphs, headings, lists, code, quotes and rules. Everything
// from the text is shown as text (escaped); the only links are citations to
// the allowed source numbers, which are reported through `linkActivated` and
// never opened here. Nothing is fetched and nothing runs.
class ChatMarkdownText : public QWidget
{
    Q_OBJECT
public:
    ChatMarkdownText(const QString &text, const QSet<int> &allowedCitationNumbers, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);

    // The rich text of one block's formatted runs: escaped text, and markup
    // made here only (emphasis, strong, struck-through, code, citation links).
    static QString runsToHtml(const ChatMarkdown::InlineText &formatted);

signals:
    // A kept citation link was activated, e.g. ask-source://2.
    void linkActivated(const QUrl &url);

private:
    void rebuild();
    QWidget *blockView(const ChatMarkdown::Block &block);
    QWidget *inlineLabel(const QString &source, QWidget *parent, bool secondary = false, bool semibold = false);

    QString m_text;
    QSet<int> m_allowed;
    QWidget *m_content = nullptr;
};
