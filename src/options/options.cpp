#include "options/options.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

namespace keldo::options {

namespace {

struct Match {
  const Option* option = nullptr;
  std::size_t index = 0;
  bool is_short = false;  // -n, -nVALUE
};

// The table entry `argument` (which starts with a dash) names: a long name
// after two dashes, or after one where the option allows it; after two
// dashes also a prefix that begins one long name alone, as getopt_long
// takes them (not of an option the toolkit reads itself, which it reads
// whole); else a short name.
Match Lookup(std::span<const Option> table, std::string_view argument) {
  const bool two = argument.starts_with("--");
  const std::string_view word = argument.substr(two ? 2 : 1);
  const std::string_view name = word.substr(0, word.find('='));
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (!name.empty() && table[i].name == name && (two || table[i].single_dash)) {
      return {&table[i], i, false};
    }
  }
  if (two && !name.empty()) {
    Match match;
    std::string possibilities;
    for (std::size_t i = 0; i < table.size(); ++i) {
      if (table[i].single_dash || !table[i].name.starts_with(name)) continue;
      if (match.option == nullptr) match = {&table[i], i, false};
      // Appended piece by piece: GCC 12 at -O3 warns (-Wrestrict) on the
      // temporary of `" " + Quoted(...)`.
      std::string long_name = "--";
      long_name += table[i].name;
      possibilities += ' ';
      possibilities += Quoted(long_name);
    }
    if (match.option != nullptr && possibilities.find(' ', 1) != std::string::npos) {
      throw UsageError("option " + Quoted(argument.substr(0, 2 + name.size())) +
                       " is ambiguous; possibilities:" + possibilities);
    }
    if (match.option != nullptr) return match;
  }
  for (std::size_t i = 0; i < table.size() && !two; ++i) {
    if (table[i].short_name != 0 && table[i].short_name == argument[1]) return {&table[i], i, true};
  }
  return {};
}

}  // namespace

std::string VersionText(std::string_view program) {
  std::string text(program);
  text += " " KELDO_VERSION "\n" KELDO_COPYRIGHT
          "\n"
          "License MIT: <https://opensource.org/licenses/MIT>\n"
          "This is free software: you are free to change and redistribute it.\n"
          "There is NO WARRANTY, to the extent permitted by law.\n";
  return text;
}

std::string_view HelpEnd() {
  return "\nKELDO Converter home page, and where to report bugs: <" KELDO_HOMEPAGE ">\n";
}

std::string Quoted(std::string_view text) {
  // Built by appending: "'" + std::string trips g++ 12's -Wrestrict at -O3.
  std::string quoted;
  quoted.reserve(text.size() + 2);
  quoted += '\'';
  quoted += text;
  quoted += '\'';
  return quoted;
}

Reading ReadOptions(std::span<const Option> table, std::span<const std::string_view> arguments) {
  Reading reading;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    if (argument == "--") {
      for (++i; i < arguments.size(); ++i) reading.operands.emplace_back(arguments[i]);
      break;
    }
    if (!argument.starts_with("-") || argument == "-") {
      reading.operands.emplace_back(argument);
      continue;
    }
    const Match match = Lookup(table, argument);
    if (match.option == nullptr) throw UsageError("unrecognised option " + Quoted(argument));
    const Option& option = *match.option;
    // How the option was written, and the value written in the same word.
    const std::size_t split = match.is_short ? 2 : argument.find('=');
    Found found{match.index, std::string(argument.substr(0, split)), std::string()};
    const bool joined = split < argument.size();
    if (joined && !option.takes_value) {
      if (match.is_short) throw UsageError("unrecognised option " + Quoted(argument));
      throw UsageError("option " + Quoted(found.written) + " takes no value");
    }
    found.joined = joined;
    if (joined) {
      found.value = std::string(argument.substr(split + (match.is_short ? 0 : 1)));
    } else if (option.takes_value && i + 1 < arguments.size()) {
      found.value = std::string(arguments[++i]);
    }
    // A missing value and an empty one are refused alike.
    if (option.takes_value && found.value.empty()) {
      throw UsageError("option " + Quoted(found.written) + " needs " + std::string(option.value));
    }
    reading.options.push_back(std::move(found));
    if (option.ends_reading) break;
  }
  return reading;
}

int ReportUsageError(std::string_view program, std::string_view message) {
  std::cerr << (std::string(program) + ": " + std::string(message) + "\nTry '" +
                std::string(program) + " --help'.\n")
            << std::flush;
  return 2;
}

int FinishStandardOutput(std::string_view program) {
  // The stream hands its text to the C library's standard output, whose
  // flush fails with the reason of the failed write.
  errno = 0;
  std::cout.flush();
  const bool flushed = std::fflush(stdout) == 0;
  const int error = errno;
  if (flushed && !std::ferror(stdout) && std::cout.good()) return 0;
  const char* reason = error != 0 ? std::strerror(error) : "Input/output error";
  std::cerr << (std::string(program) + ": write error: " + reason + '\n') << std::flush;
  return 1;
}

}  // namespace keldo::options
