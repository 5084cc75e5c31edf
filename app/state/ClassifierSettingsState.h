#pragma once

#include "state/ObservableProperty.h"

#include <QDateTime>

#include <optional>

class AppState;
class UserDefaults;

// The user's labelled examples of the spam filter's two classes.
struct SpamLabelCounts
{
    int spam = 0;
    int ham = 0;
    bool operator==(const SpamLabelCounts &) const = default;
};

// The same for the action filter.
struct ActionLabelCounts
{
    int action = 0;
    int noAction = 0;
    bool operator==(const ActionLabelCounts &) const = default;
};

// The spam filter's switches and the status of each on-device classifier's
// last training, per account (account defaults). Every persisted value is
// written on each assignment, also when unchanged. The training flows set
// the status; the settings pages, the mail list and the reading pane show it.
class ClassifierSettingsState
{
public:
    explicit ClassifierSettingsState(AppState &state);

    void restore();

    ObservableProperty<bool> spamFilterEnabled{true};
    ObservableProperty<bool> spamAutoMoveEnabled{false};
    // Also set whenever a spam folder is chosen.
    ObservableProperty<bool> spamIntroSeen{false};

    ObservableProperty<std::optional<QDateTime>> spamModelTrainedAt;
    ObservableProperty<int> spamModelExampleCount{0};
    ObservableProperty<std::optional<double>> spamModelTestAccuracy; // 0 to 1
    ObservableProperty<int> spamModelTestCount{0};

    ObservableProperty<std::optional<QDateTime>> actionModelTrainedAt;
    ObservableProperty<int> actionModelExampleCount{0};
    ObservableProperty<std::optional<double>> actionModelTestAccuracy;
    ObservableProperty<int> actionModelTestCount{0};

    // In memory only.
    ObservableProperty<SpamLabelCounts> spamLabelCounts;
    ObservableProperty<ActionLabelCounts> actionLabelCounts;
    ObservableProperty<bool> isTrainingSpamFilter{false};
    ObservableProperty<bool> isTrainingActionFilter{false};

private:
    AppState &m_state;
};
