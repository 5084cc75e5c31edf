#include "design/views/QuorvexProgressView.h"

#include "design/views/QuorvexMark.h"
#include "domain/Localized.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <cmath>

QuorvexProgressView::QuorvexProgressView(ControlSize controlSize, QWidget *parent)
    : QWidget(parent)
    , m_mark(new QuorvexMark(markSide(controlSize), true, QuorvexMarkMotion::openCircuit, this))
    , m_bar(new QProgressBar(this))
    , m_labelView(new QLabel(this))
    , m_valueView(new QLabel(this))
{
    m_labelView->setTextFormat(Qt::PlainText);
    m_valueView->setTextFormat(Qt::PlainText);
    m_bar->setRange(0, 1000);
    m_bar->setTextVisible(false);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->setContentsMargins(0, 0, 0, 0);
    texts->addWidget(m_labelView);
    texts->addWidget(m_valueView);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(m_mark, 0, Qt::AlignVCenter);
    row->addWidget(m_bar, 1);
    row->addLayout(texts, 1);
    rebuild();
}

int QuorvexProgressView::markSide(ControlSize controlSize)
{
    switch (controlSize) {
    case ControlSize::mini: return 12;
    case ControlSize::small: return 16;
    case ControlSize::large:
    case ControlSize::extraLarge: return 28;
    case ControlSize::regular: return 20;
    }
    return 20;
}

void QuorvexProgressView::setFractionCompleted(std::optional<double> fraction)
{
    m_fraction = fraction;
    rebuild();
}

void QuorvexProgressView::setLabel(std::optional<QString> label)
{
    m_label = std::move(label);
    rebuild();
}

void QuorvexProgressView::setCurrentValueLabel(std::optional<QString> text)
{
    m_currentValue = std::move(text);
    rebuild();
}

void QuorvexProgressView::rebuild()
{
    const bool determinate = m_fraction.has_value();
    m_bar->setVisible(determinate);
    m_mark->setVisible(!determinate);
    if (determinate)
        m_bar->setValue(int(std::lround(std::clamp(*m_fraction, 0.0, 1.0) * 1000)));

    m_labelView->setVisible(m_label.has_value());
    m_labelView->setText(m_label.value_or(QString()));
    m_valueView->setVisible(m_currentValue.has_value());
    m_valueView->setText(m_currentValue.value_or(QString()));

    // Without a label the mark itself says what is going on; with one, the
    // label does.
    m_mark->setAccessibleName(m_label ? QString() : localized(QStringLiteral("Loading\u2026")));
    setAccessibleName(m_label.value_or(localized(QStringLiteral("Loading\u2026"))));
}
