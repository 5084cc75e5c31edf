#pragma once

// The sections of the Tasks page.
enum class TaskPageSection { personal, shared, suggestions };
