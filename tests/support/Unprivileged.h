#pragma once

#include <functional>

// Runs check in a child process that has dropped root to "nobody", since root
// ignores permission bits; as a normal user it runs in a child unchanged.
// Returns the check's verdict (false also when the child could not drop root).
bool RunUnprivileged(const std::function<bool()>& check);

// The user id RunUnprivileged runs as when the tests run as root.
inline constexpr unsigned kNobodyId = 65534;
