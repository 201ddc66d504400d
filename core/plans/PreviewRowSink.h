#pragma once

#include "core/plans/PreviewRow.h"

#include <span>

// Where a preview's rows go as they are read: told on the thread that runs
// the preview, in list order, of the rows read since it was last told. The
// rows are the job's own and final; the span is valid during the call only.
class PreviewRowSink {
public:
    virtual ~PreviewRowSink() = default;
    virtual void RowsRead(std::span<const PreviewRow> rows) = 0;
};
