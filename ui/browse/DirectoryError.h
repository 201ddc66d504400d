#pragma once

#include <string>

struct FolderFailure;

// The message shown when a directory cannot be read, with the reason in the
// program's language. The folder tree and the file list report alike.
std::string DirectoryErrorMessage(const std::string& directory, int error);

// The same for a failure as a read reports it: also which folder is shown
// instead when the one shown has gone, and that its volume was unmounted.
std::string DirectoryErrorMessage(const FolderFailure& failure);
