// CommandTable: the program's subcommands, each declared together with what runs it.
#pragma once
#include <CLI/CLI.hpp>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace skytoss {

/// Declares the subcommands of a command line with the function that carries each out, so a command
/// cannot be declared without one; after parsing, `run` calls the chosen command's function.
class CommandTable {
 public:
  explicit CommandTable(CLI::App& app) : app_(app) {}

  /// The subcommand `name`, which `run` carries out; its options are added to the one returned. The
  /// common options may follow it on the command line.
  CLI::App* add(const std::string& name, const std::string& about, std::function<int()> run);

  /// The exit code of the parsed subcommand's function, or of `otherwise` when no subcommand was given.
  /// A subcommand declared on the command line but not through `add` is a fault of the program: it is
  /// named on stderr and the exit code is 70, never another command run in its place.
  int run(const std::function<int()>& otherwise) const;

 private:
  CLI::App& app_;
  std::vector<std::pair<CLI::App*, std::function<int()>>> commands_;
};

}  // namespace skytoss
