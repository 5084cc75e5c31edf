#pragma once

// Which top-level screen the root view shows: the launch view while start-up
// runs, onboarding when no usable account is configured, the main interface
// once it may show.
enum class LaunchPhase {
    launching,
    onboarding,
    ready,
};
