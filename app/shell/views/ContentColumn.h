#pragma once

#include <QWidget>

#include <limits>

// The main window's detail column around the mounted spaces. It measures its
// own width so that any view inside can ask how wide the content column is
// (the task views lay themselves out by it). Before the first layout, and for
// a view outside any content column, the width is positive infinity.
class ContentColumn : public QWidget
{
    Q_OBJECT
public:
    explicit ContentColumn(QWidget *content, QWidget *parent = nullptr);

    double contentColumnWidth() const { return m_width; }

    // The width of the content column `view` sits in; infinity outside one.
    static double contentColumnWidth(const QWidget *view);

    static constexpr double unmeasured = std::numeric_limits<double>::infinity();

signals:
    void contentColumnWidthChanged(double width);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    double m_width = unmeasured;
};
