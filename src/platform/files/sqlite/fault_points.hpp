// Refusals that tests arrange at chosen points of the keyed-table driver, to see what a
// failing disk or a refusing system does to the code above. Nothing is arranged unless a
// test asks; the check is one relaxed load.
#pragma once

#include <cstdint>

#include "platform/files/test_hooks.hpp"
#include "platform/os/file_error.hpp"

namespace vc::files {

// Tests arrange the refusals through refuseAt and clearFaults (test_hooks.hpp).

/// For the driver: counts one arrival at point and answers the arranged error, if due.
FileError faultAt(FaultPoint point);

}  // namespace vc::files
