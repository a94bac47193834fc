// RecoverUnitPair: completes or undoes what dead runs left of a replacement
// of the unit pair, from the hidden names on disk (unit_pair.hpp gives the
// steps that make them).
//
// Called with both directories locked, so every hidden name found belongs
// to a run that is gone. For each run id found, by the names it left:
//
//   names of the dead run             its state              recovery
//   .ix.ready and .el.ready           never placed (d)       put .ix.bak back if
//                                                            ix is missing; remove
//                                                            the run's names
//   .el.ready without .ix.ready       ix placed, el not (e)  rename .el.ready over
//                                                            el; remove the backup
//     ... but ix is not the file     replaced since by      remove the run's names;
//     the run placed (its digest     another user's run     touch neither unit
//     differs from the one in the
//     .el.ready name)
//   .ix.ready without .el.ready       between the renames    remove the run's names
//                                     of step c
//   only .tmp or .bak names           writing (a), or done   remove them
//                                     but for the backup (f)
//
// So afterwards both units come from one run, and no hidden name of the
// pair is left. No other name is touched.
//
// Recovery is crash-safe itself: of a run never placed, .el.ready is
// removed before .ix.ready (and the backup put back before either), so a
// kill between its steps leaves a state of the same row. Only names that a
// run of this user made count: regular files (never links) of this user
// with one name, or a backup of this user's with any other names (the
// earlier first unit's own hard links). Anything else with a hidden name is
// left alone and never becomes a unit.
//
// A failure (the names cannot be listed, renamed or removed) leaves as
// EInOutError, located at the name concerned.
#pragma once

#include <string>

#include "keldo/io/file_system.hpp"

namespace keldo {

// `first` and `second` are the files the units' bytes live in (resolved).
void RecoverUnitPair(FileSystem& files, const std::string& first, const std::string& second);

// Whether the name `path` exists, by the listing of its directory.
bool NameExists(FileSystem& files, const std::string& path);

}  // namespace keldo
