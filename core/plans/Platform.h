#pragma once

#include "core/dates/LocalTimeZone.h"
#include "core/media/MediaDateSource.h"
#include "core/plans/FileSystem.h"

// All the system a preview reaches: the files, local time and the capture
// times of photos and videos. Each job takes the seams it needs alone.
class Platform : public FileSystem, public LocalTimeZone, public MediaDateSource {};
