// pravela-capability-compiler --panel-host H --backoffice-host B --output FILE CAPABILITY-SOURCE...
// Fails the build, with the reason, for any source that does not resolve. The program's
// commands, whose allow- and deny- permissions a source may grant, are the desktop command
// table's.
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "bridge/desktop_commands.hpp"
#include "config/compiler/capabilities.hpp"

namespace compiler = pravela::config::compiler;

namespace {

// All three texts and at least one source are mandatory; an empty text stands for an option that
// was not given.
struct Options {
  compiler::Hosts hosts;
  std::string output;
  std::vector<std::string> sources;
};

// Walks the arguments once, in any order. An option takes the next argument as its value whatever
// it looks like, so "--output --x" names the file "--x"; a repeated option keeps its last value.
bool read_options(int argc, char** argv, Options& options) {
  std::vector<std::string> args(argv + 1, argv + argc);
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    bool has_value = i + 1 < args.size();
    if (arg == "--panel-host" && has_value) {
      options.hosts.panel = args[++i];
    } else if (arg == "--backoffice-host" && has_value) {
      options.hosts.backoffice = args[++i];
    } else if (arg == "--output" && has_value) {
      // The extra increment steps over the value, which would otherwise be read again as a source
      // path.
      options.output = args[++i];
    } else if (arg.starts_with("--")) {
      // Reached by an unknown option and also by a known one in last place, which has no value
      // left to take.
      return false;
    } else {
      options.sources.push_back(arg);
    }
  }
  return !options.hosts.panel.empty() && !options.hosts.backoffice.empty() &&
         !options.output.empty() && !options.sources.empty();
}

}  // namespace

// Returns 2 for bad usage and 1 for any later failure. The output is opened only after every
// source has parsed and resolved, so a rejected source leaves an earlier output file untouched.
int main(int argc, char** argv) {
  Options options;
  if (!read_options(argc, argv, options)) {
    std::cerr << "usage: pravela-capability-compiler --panel-host H --backoffice-host B "
                 "--output FILE SOURCE...\n";
    return 2;
  }
  std::vector<compiler::Capability> capabilities;
  for (const std::string& path : options.sources) {
    std::ifstream file(path, std::ios::binary);
    if (!file.is_open()) {
      std::cerr << "cannot read " << path << "\n";
      return 1;
    }
    std::stringstream text;
    text << file.rdbuf();
    auto capability = compiler::parse_capability(path, text.str(), options.hosts);
    if (!capability) {
      std::cerr << capability.error().text << "\n";
      return 1;
    }
    capabilities.push_back(std::move(*capability));
  }
  const auto& names = pravela::bridge::DesktopCommands::names;
  auto table = compiler::resolve(std::move(capabilities),
                                 std::vector<std::string>(names.begin(), names.end()));
  if (!table) {
    std::cerr << table.error().text << "\n";
    return 1;
  }
  std::string source = compiler::render_source(*table, "Panel host " + options.hosts.panel + ".");
  std::ofstream out(options.output, std::ios::binary | std::ios::trunc);
  out << source;
  // Checks opening and writing together: a failed open has already set the stream's error state,
  // and buffered bytes may fail only when flushed.
  if (!out.flush()) {
    std::cerr << "cannot write " << options.output << "\n";
    return 1;
  }
  return 0;
}
