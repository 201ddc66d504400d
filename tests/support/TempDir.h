#pragma once

#include <string>

// A fresh directory under TMPDIR, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return path_; }
    // Creates a file with the given bytes as name and content; returns its path.
    std::string CreateFile(const std::string& name, const std::string& content = "content") const;

private:
    std::string path_;
};
