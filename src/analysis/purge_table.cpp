#include "analysis/purge_table.hpp"

#include <optional>
#include <vector>

namespace vc::analysis {

using vc::files::FileStatus;

PurgeOutcome purgeTable(vc::store::ResumenFile& table, const vc::store::ResumenRecord& row,
                        std::chrono::seconds lockWait, const PurgeOptions& options) {
  PurgeOutcome outcome;
  const std::size_t sliceRows = options.sliceRows > 0 ? options.sliceRows : 1;
  PurgePlan plan;
  std::optional<std::uint64_t> planned;  // the file's change count the plan was made on
  for (const PurgePass pass : kPurgePasses) {
    if (FileStatus st = table.beginAtomic(lockWait); !st.ok()) {
      outcome.status = st;
      return outcome;
    }
    FileStatus st;
    // The first pass works out both passes; the second holds to that unless another
    // opening changed the file between the passes, when it works out its own from the
    // table as it is.
    const std::optional<std::uint64_t> now = table.changeCount();
    if (pass == PurgePass::declaredOnce || !planned || now != planned) {
      plan = {};
      st = PurgePlanner(table, row, /*from=*/pass, sliceRows).run(plan);
      planned = now;
    }
    const std::vector<std::int64_t>& doomed = plan.doomed(pass);
    if (st.ok()) {
      st = table.deleteRows(doomed, [&](std::uint64_t deleted) {
        if (options.afterDelete) options.afterDelete(pass, deleted);
      });
    }
    // The first pass's change is copied into the file while the second works out its own.
    const bool morePasses = pass != kPurgePasses.back();
    if (st.ok()) st = table.commitAtomic(/*settleMeanwhile=*/morePasses);
    if (!st.ok()) {
      table.rollbackAtomic();
      outcome.status = st;
      return outcome;
    }
    ++outcome.passesCommitted;
    outcome.rowsDeleted += doomed.size();
    if (options.afterPass) options.afterPass(pass);
  }
  return outcome;
}

}  // namespace vc::analysis
