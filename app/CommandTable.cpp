/*
 * Ties each CLI11 subcommand to the function that runs it; after parsing, the chosen one is found
 * again by its pointer and its result becomes the exit code.
 */
#include "app/CommandTable.h"

#include <cstdio>

namespace skytoss {

CLI::App* CommandTable::add(const std::string& name, const std::string& about, std::function<int()> run) {
  CLI::App* command = app_.add_subcommand(name, about);
  command->fallthrough();
  commands_.emplace_back(command, std::move(run));
  return command;
}

int CommandTable::run(const std::function<int()>& otherwise) const {
  // `otherwise` is reached only when this list is empty.
  for (CLI::App* chosen : app_.get_subcommands()) {
    for (const auto& [command, carryOut] : commands_)
      if (command == chosen) return carryOut();
    std::fprintf(stderr, "skytoss: the command '%s' has nothing to carry it out (a fault of this build)\n",
                 chosen->get_name().c_str());
    return 70;
  }
  return otherwise();
}

}  // namespace skytoss
