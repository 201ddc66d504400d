#pragma once

#include <array>
#include <cstdio>
#include <optional>
#include <string>

// Shell commands for tests that make their files with other programs.

// A command's standard output, or nothing when it failed.
inline std::optional<std::string> ShellOutput(const std::string& command)
{
    FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r");
    if (pipe == nullptr) {
        return std::nullopt;
    }
    std::string out;
    std::array<char, 4096> buffer{};
    while (const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), pipe)) {
        out.append(buffer.data(), got);
    }
    if (::pclose(pipe) != 0) {
        return std::nullopt;
    }
    while (!out.empty() && out.back() == '\n') {
        out.pop_back();
    }
    return out;
}

inline bool ShellSucceeds(const std::string& command)
{
    return ShellOutput(command).has_value();
}

// Single-quoted for the shell.
inline std::string ShellQuote(const std::string& text)
{
    std::string quoted = "'";
    for (const char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

inline bool ShellHas(const std::string& tool)
{
    return ShellSucceeds("command -v " + tool);
}
