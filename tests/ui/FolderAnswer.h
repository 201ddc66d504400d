#pragma once

#include "core/names/NameList.h"
#include "ui/browse/FolderReader.h"

#include <stop_token>

// A folder read that finds every folder asked for, holding these subfolders
// and no files: a session over it shows any path, whatever is on disk.
inline FolderReadFunction AnswerEveryFolderWith(NameList subfolders)
{
    return [subfolders = std::move(subfolders)](const FolderQuery& query, std::stop_token) {
        FolderContents contents;
        contents.directory = query.candidates.empty() ? std::string() : query.candidates.front();
        contents.directories = subfolders;
        return contents;
    };
}
