#pragma once

#include <QWidget>

// A square tile with a person's or an account's initials.
class AccountInitialsTile : public QWidget
{
    Q_OBJECT
public:
    AccountInitialsTile(const QString &initials, double size, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    // The base size of the initials before the text size: 11 below 36 points, 13 from 36.
    static double initialsBaseSize(double tileSize);
    // 0.28 × the side, rounded to whole points.
    static int cornerRadius(double tileSize);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_initials;
    double m_size;
};
