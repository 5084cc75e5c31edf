#pragma once

#include <QLineEdit>

#include <optional>

// The text field of the settings pages: a bordered line edit with a prompt
// shown while it is empty, either plain or secure (what is typed is hidden),
// at a given width or its natural one.
class SettingsField : public QLineEdit
{
    Q_OBJECT
public:
    SettingsField(const QString &prompt, bool secure = false, std::optional<int> width = std::nullopt,
                  QWidget *parent = nullptr);

    bool isSecure() const { return echoMode() == QLineEdit::Password; }
};
