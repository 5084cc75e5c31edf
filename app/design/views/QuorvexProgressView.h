#pragma once

#include <QWidget>

#include <optional>

class QLabel;
class QProgressBar;
class QuorvexMark;

// A progress indicator: the standard progress bar while the fraction done is
// known, otherwise the busy brand mark with the label and the current-value
// text beside it.
class QuorvexProgressView : public QWidget
{
    Q_OBJECT
public:
    enum class ControlSize { mini, small, regular, large, extraLarge };

    explicit QuorvexProgressView(ControlSize controlSize = ControlSize::regular, QWidget *parent = nullptr);

    // The side of the mark for a control size.
    static int markSide(ControlSize controlSize);

    // None means indeterminate.
    void setFractionCompleted(std::optional<double> fraction);
    // Texts are shown as plain text.
    void setLabel(std::optional<QString> label);
    void setCurrentValueLabel(std::optional<QString> text);

    bool isIndeterminate() const { return !m_fraction.has_value(); }
    QuorvexMark *mark() const { return m_mark; }
    QProgressBar *bar() const { return m_bar; }

private:
    void rebuild();

    std::optional<double> m_fraction;
    std::optional<QString> m_label;
    std::optional<QString> m_currentValue;
    QuorvexMark *m_mark;
    QProgressBar *m_bar;
    QLabel *m_labelView;
    QLabel *m_valueView;
};
