#pragma once

#include <QString>
#include <QWidget>

class AppState;
class QGridLayout;
class QLabel;
class QScrollArea;
class QVBoxLayout;

// The add-ons space: the store's catalogue of every built-in add-on, the
// detail page of one, or the workspace of a workspace add-on. What shows
// follows selectedAddonID and selectedAddonDetailID at every change.
class AddonsView : public QWidget
{
    Q_OBJECT
public:
    explicit AddonsView(AppState &state, QWidget *parent = nullptr);

    // Whether the add-ons space is the visible one. Becoming visible with the
    // add-ons already loaded loads them again.
    void setSpaceActive(bool active);
    bool isSpaceActive() const { return m_isActive; }

    enum class Content { catalogue, detail, workspace };
    Content content() const { return m_content; }
    QString contentID() const { return m_contentID; }
    QWidget *contentWidget() const { return m_current; }

    // Rebuilds the tiles for the current width, installations and errors.
    void refresh();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void chooseContent();
    QWidget *buildCatalogue();
    void layoutGrid();
    void applyBackground();

    AppState &m_state;
    bool m_isActive = false;
    Content m_content = Content::catalogue;
    QString m_contentID;
    QWidget *m_current = nullptr;
    QVBoxLayout *m_layout;
    QScrollArea *m_catalogueScroll = nullptr;
    QGridLayout *m_grid = nullptr;
    int m_columns = 0;
    // The add-on projection generation the content was built for: a new one
    // rebuilds everything and drops the pages' local state.
    quint64 m_builtGeneration = 0;
};
