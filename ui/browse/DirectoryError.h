#pragma once

#include <string>

// The message shown when a directory cannot be read, with the reason in the
// program's language. The folder tree and the file list report alike.
std::string DirectoryErrorMessage(const std::string& directory, int error);
