#pragma once

#include <functional>

// Runs one command of the officer's. An error of the store, a reader or a file stops the command and is shown in
// the standard error box; nothing escapes into the event loop. Returns false when the command failed.
bool RunGuarded(const std::function<void()>& command);
