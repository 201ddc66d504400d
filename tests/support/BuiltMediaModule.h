#pragma once

#include <string>

// The media module the build made, by its path: tests run from folders of
// their own, not from beside the program, and name it to PosixPlatform.
inline std::string BuiltMediaModule()
{
    return FDC_BUILT_MEDIA_MODULE;
}
