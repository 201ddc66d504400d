#pragma once

#include "core/plans/FileSystem.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <unordered_set>
#include <vector>

// The files a run has set, by identity, so that a second name of one file
// (a link, a hard link, in the same folder or another of the tree) is not
// taken for a change by someone else. Asked rarely, so the index is built on
// the first question.
class SetFiles {
public:
    void Reserve(std::size_t files) { list_.reserve(files); }
    void Add(const FileIdentity& identity)
    {
        list_.push_back(identity);
        if (indexed_) {
            index_.insert(identity);
        }
    }
    bool Contains(const FileIdentity& identity)
    {
        if (!indexed_) {
            index_.insert(list_.begin(), list_.end());
            indexed_ = true;
        }
        return index_.count(identity) != 0;
    }

private:
    struct Hash {
        std::size_t operator()(const FileIdentity& identity) const
        {
            return std::hash<std::uint64_t>()(identity.inode * 31 + identity.device);
        }
    };
    std::vector<FileIdentity> list_;
    std::unordered_set<FileIdentity, Hash> index_;
    bool indexed_ = false;
};
