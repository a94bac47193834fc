// CheckCoefficientSet: every coefficient file of a precision model read and
// checked as a conversion run reads it, every problem reported, nothing
// written.
//
// The files, records and fields come in the run's order, with the run's
// status texts, messages and locations, so the first problem reported is
// the failure a run would stop at. After a bad field the check goes on with
// the next field and record; after a file that cannot be read on (missing,
// not a regular file, ending inside a record) with the next file.
#pragma once

#include <functional>

#include "keldo/errors.hpp"
#include "keldo/io/file_system.hpp"
#include "keldo/run/precision_model.hpp"
#include "keldo/run/status_operations.hpp"

namespace keldo {

struct CheckSummary {
  int problems = 0;
  int files = 0;  // coefficient files gone through
};

CheckSummary CheckCoefficientSet(PrecisionModel model, const StatusOperations& status,
                                 FileSystem& inputs,
                                 const std::function<void(const Exception&)>& report);

}  // namespace keldo
