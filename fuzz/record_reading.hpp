// Helpers of the record fuzz targets: a coefficient file in memory, and
// the outcome of a read as "ok" or the failure's kind and message.
#pragma once

#include <memory>
#include <string>
#include <typeinfo>

#include "keldo/coefficients/coefficient_file.hpp"
#include "keldo/errors.hpp"
#include "support/memory_file_system.hpp"

namespace keldo::fuzz {

inline constexpr const char* kFuzzedPath = "lowprec/mars.1997";

// An open CoefficientFile over `bytes`, held by `disk`.
inline CoefficientFile OpenInMemory(testing::MemoryFileSystem& disk, std::string bytes) {
  disk.PutFile(kFuzzedPath, std::move(bytes));
  return OpenCoefficientFile(disk, kFuzzedPath);
}

// "ok", or the failure as "<kind>: <message>".
template <typename Read>
std::string Outcome(Read read) {
  try {
    read();
    return "ok";
  } catch (const EConvertError& failure) {
    return "EConvertError: " + failure.Message();
  } catch (const EOverflow& failure) {
    return "EOverflow: " + failure.Message();
  } catch (const EInOutError& failure) {
    return "EInOutError: " + failure.Message();
  }
}

}  // namespace keldo::fuzz
