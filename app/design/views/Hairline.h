#pragma once

#include <QWidget>

// A one-point separator in the hairline colour, as long as offered.
class Hairline : public QWidget
{
    Q_OBJECT
public:
    enum class Axis { horizontal, vertical };

    explicit Hairline(Axis axis = Axis::horizontal, QWidget *parent = nullptr);

    Axis axis() const { return m_axis; }
    QSize sizeHint() const override { return QSize(1, 1); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Axis m_axis;
};
