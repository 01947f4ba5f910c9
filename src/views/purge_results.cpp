/*
 * Purges the results table when the user asks and then brings the calling window up to date.
 * purgeResults runs purgeTable on this thread's resumen, waiting for another process's write lock
 * as long as resumen's other openings do. It then refills and redisplays the window, tells the
 * user when no rows are left, and disables the buttons. A failed purge is reported through the
 * error manager only after the window has been updated.
 */
#include "views/purge_results.hpp"

#include <chrono>
#include <string>

#include "globals/globals.hpp"
#include "platform/errors/error_manager.hpp"
#include "platform/ui/engine.hpp"
#include "store/store.hpp"

namespace vc::views {
namespace {

using vc::files::FileStatus;

// Does nothing when no error manager is set. The access object's reported name is preferred over
// the table's own name.
void reportFailure(const vc::store::ResumenFile& table, const FileStatus& status) {
  if (vc::globals::errorManager == nullptr) return;
  vc::errors::FileErrorInfo info;
  info.fileName =
      vc::store::resumenAccess != nullptr ? vc::store::resumenAccess->reportedName() : table.name();
  info.errorCode = static_cast<int>(status.error);
  info.errorText = std::string(vc::files::errorText(status.error));
  info.fileErrorCode = status.driverCode;
  info.fileErrorText = status.driverText;
  (void)vc::globals::errorManager->throwFileError(vc::errors::ErrorId::purgeError, info);
}

/// How long each pass waits for another process's write lock: resumen's lock recover
/// time, as its other openings wait (10 s when its access object is not set up).
std::chrono::seconds lockWait() {
  if (vc::store::resumenAccess != nullptr && vc::store::resumenAccess->lockRecover > 0) {
    return std::chrono::seconds(vc::store::resumenAccess->lockRecover);
  }
  return std::chrono::seconds(10);
}

}  // namespace

// The window is refilled, redisplayed and its depurar button disabled whether the purge succeeded
// or not, and any failure is reported last.
void purgeResults(const PurgeTarget& target, const vc::analysis::PurgeOptions& options) {
  vc::store::ResumenFile& table = vc::store::resumen();
  const vc::analysis::PurgeOutcome outcome =
      vc::analysis::purgeTable(table, vc::store::RES, lockWait(), options);
  if (target.refill) target.refill();
  target.window.display();
  // When no rows are left there is nothing to report, so the reporte button is disabled as well.
  if (table.records() == 0) {
    vc::globals::windowEngine->showMessage(
        {"",
         "No se ha encontrado Global Data con difrerencias en esta Varcompass",
         vc::errors::MessageIcon::none,
         {"OK"},
         1});
    target.window.disable(target.reporteButton);
  }
  target.window.disable(target.depurarButton);
  if (!outcome.ok()) reportFailure(table, outcome.status);
}

}  // namespace vc::views
