// The purge's grouping: from one reading of the results table, the rows each of its two
// passes deletes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/text_numbers.hpp"
#include "platform/os/file_error.hpp"
#include "store/declarations.hpp"
#include "store/records.hpp"

namespace vc::analysis {

/// The purge's passes, by what each deletes: first the rows whose name is in no other
/// row, then the groups of rows of one name whose types are all equal; numbered 1 and 2
/// in the order they run.
enum class PurgePass : std::uint8_t { declaredOnce = 1, typesAllEqual = 2 };

/// The passes in the order they run.
inline constexpr std::array<PurgePass, 2> kPurgePasses = {PurgePass::declaredOnce,
                                                          PurgePass::typesAllEqual};

/// The rows each pass deletes, by identity.
struct PurgePlan {
  std::vector<std::int64_t> declaredOnce;
  std::vector<std::int64_t> typesAllEqual;

  std::vector<std::int64_t>& doomed(PurgePass pass) {
    return pass == PurgePass::declaredOnce ? declaredOnce : typesAllEqual;
  }
  const std::vector<std::int64_t>& doomed(PurgePass pass) const {
    return pass == PurgePass::declaredOnce ? declaredOnce : typesAllEqual;
  }
};

/// Works out from one reading of the table which rows the passes delete, without keeping
/// the rows: the name key alone gives the rows of each name as the key folds it; a name
/// that only one row folds to is one row's (every group the exact rule makes lies inside
/// such a run). For runs of two or more rows the exact names and the types are read, in
/// the table's own order, as numbers; the groups are then formed and judged on those.
/// Runs are taken in slices of a bounded number of rows, so that a table of any size is
/// never held.
///
/// From the first pass on, both passes at once: the first takes every group of one row;
/// the second the groups, among the rows the first leaves, whose types are all equal
/// (groups that the first pass made adjacent join). From the second pass on, that pass
/// alone, on a table as it is: every group whose types are all equal.
class PurgePlanner {
 public:
  PurgePlanner(vc::store::ResumenFile& table, const vc::store::ResumenRecord& row, PurgePass from,
               std::size_t sliceRows)
      : table_(table), row_(row), from_(from), sliceRows_(sliceRows) {}

  /// Fills plan from the table as it reads now, through row, the table's buffer; the
  /// table's cursor is left alone. Fails with the table's status when a read fails, or
  /// with recordNotAvailable when a row the key gave is not read back.
  vc::files::FileStatus run(PurgePlan& plan);

 private:
  void endRun();
  vc::files::FileStatus judgeSlice();
  vc::files::FileStatus readNumbers();
  void judgeRun(std::uint32_t begin, std::uint32_t end);
  void closeGroup();

  vc::store::ResumenFile& table_;
  const vc::store::ResumenRecord& row_;
  const PurgePass from_;  // the first pass planned: from the first on, both are
  const std::size_t sliceRows_;
  PurgePlan* plan_ = nullptr;
  std::string runName_;
  std::vector<std::int64_t> runIds_;  // the run being read from the key
  // The slice: runs of two or more rows, in key order.
  std::vector<std::int64_t> ids_;
  std::vector<std::uint32_t> runEnds_;
  std::vector<std::uint32_t> nameNumbers_;
  std::vector<std::uint32_t> typeNumbers_;
  TextNumbers texts_;
  std::vector<std::uint32_t> group_;  // places in the slice
};

}  // namespace vc::analysis
