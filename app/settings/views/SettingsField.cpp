#include "settings/views/SettingsField.h"

#include "design/Typo.h"
#include "design/views/DesignWidget.h"
#include "design/views/Theme.h"

SettingsField::SettingsField(const QString &prompt, bool secure, std::optional<int> width, QWidget *parent)
    : QLineEdit(parent)
{
    setPlaceholderText(prompt);
    setFrame(true);
    setClearButtonEnabled(false);
    if (secure) {
        setEchoMode(QLineEdit::Password);
        // Keeps input methods from predicting or remembering what is typed.
        setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    } else {
        setInputMethodHints(Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
    }
    if (width)
        setFixedWidth(*width);
    setFont(Theme::font(Typo::body));
    DesignWidget::followTheme(this, [this] { setFont(Theme::font(Typo::body)); });
}
