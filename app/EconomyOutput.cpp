// What an economy run leaves: identity, levels.csv in player order with the figures, the publishing rename.
#include "app/EconomyOutput.h"

#include <elf.h>
#include <link.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sstream>

namespace skytoss {

namespace fs = std::filesystem;

namespace {

// FNV-1a, 64 bits: shards are told apart by it, not defended against.
struct Hash {
  uint64_t h = 0xcbf29ce484222325ull;
  void add(const char* p, size_t n) {
    // The cast matters where char is signed: byte 0x80 would otherwise widen to 0xffffffffffffff80
    // and flip the upper bits of the hash as well.
    for (size_t i = 0; i < n; ++i) h = (h ^ static_cast<unsigned char>(p[i])) * 0x100000001b3ull;
  }
  void add(const std::string& s) { add(s.data(), s.size() + 1); }  // with its end, so "ab"+"c" differs from "a"+"bc"
  std::string hex() const {
    char b[20];
    std::snprintf(b, sizeof b, "%016llx", static_cast<unsigned long long>(h));
    return b;
  }
};

// Adds the bytes alone; a caller that wants the name to count adds it itself. A file that cannot
// be opened leaves `h` as it was.
bool addFile(Hash& h, const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  // The last, short block makes read() fail, yet gcount() still tells how much arrived: a file of
  // 70000 bytes is added as 65536 and then 4464.
  char buf[1 << 16];
  while (in.read(buf, sizeof buf) || in.gcount() > 0) h.add(buf, static_cast<size_t>(in.gcount()));
  return true;
}

// Callback of dl_iterate_phdr, which stops at a nonzero return. Returning 1 on both paths keeps
// the walk to the program; going on would append the identifiers of shared libraries. `data` is
// the string to fill, left empty when no build note is found.
int noteOfBuild(dl_phdr_info* info, size_t, void* data) {
  // The first object listed is the program itself.
  auto& out = *static_cast<std::string*>(data);
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& ph = info->dlpi_phdr[i];
    if (ph.p_type != PT_NOTE) continue;
    // p_vaddr is relative to where the object was loaded, so the load address is added to reach
    // the note in memory.
    const char* p = reinterpret_cast<const char*>(info->dlpi_addr + ph.p_vaddr);
    const char* end = p + ph.p_memsz;
    while (p + sizeof(ElfW(Nhdr)) <= end) {
      const auto* note = reinterpret_cast<const ElfW(Nhdr)*>(p);
      const char* name = p + sizeof(ElfW(Nhdr));
      // Name and descriptor are each padded to 4 bytes, while the sizes in the header leave the
      // padding out: a name of 5 bytes takes 8.
      const char* desc = name + ((note->n_namesz + 3) & ~3u);
      if (desc + note->n_descsz > end) break;
      // Note types are numbered per owner, so the type alone does not settle it. The 4 bytes
      // compared include the terminator of "GNU".
      if (note->n_type == NT_GNU_BUILD_ID && note->n_namesz == 4 && std::memcmp(name, "GNU", 4) == 0) {
        for (size_t k = 0; k < note->n_descsz; ++k) {
          char b[3];
          std::snprintf(b, sizeof b, "%02x", static_cast<unsigned char>(desc[k]));
          out += b;
        }
        return 1;
      }
      p = desc + ((note->n_descsz + 3) & ~3u);
    }
  }
  return 1;
}

}  // namespace

std::string buildId() {
  // Worked out on the first call and kept, since the running program's build does not change; the
  // fallback would otherwise read the whole executable each time.
  static const std::string id = [] {
    std::string s;
    dl_iterate_phdr(noteOfBuild, &s);
    // Without the linker's note, the program's own bytes.
    if (s.empty()) s = "file-" + fileHash("/proc/self/exe");
    return s;
  }();
  return id;
}

std::string contentHash(const std::string& dir) {
  std::vector<fs::path> files;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file(ec)) files.push_back(it->path());
  std::vector<std::string> names;
  // Paths relative to `dir` with forward slashes, so the same content in another folder gives the
  // same hash.
  for (const fs::path& f : files) names.push_back(fs::relative(f, dir, ec).generic_string());
  // Directory iteration has no fixed order, and the hash depends on the order of what is added.
  std::sort(names.begin(), names.end());
  Hash h;
  for (const std::string& n : names) {
    h.add(n);
    addFile(h, fs::path(dir) / n);
  }
  return h.hex();
}

std::string fileHash(const std::string& file) {
  // An empty but readable file still gives 16 hex digits, those of the starting value, so an empty
  // result means only that the file could not be opened.
  Hash h;
  return addFile(h, file) ? h.hex() : std::string();
}

EconomyJson RunManifest::toJson() const {
  EconomyJson j{{"format", "skytoss economy run 1"}, {"identity", identity},
                {"shard", {{"index", shardIndex}, {"count", shardCount}}}, {"complete", complete}};
  // A finished run carries its counts, one under way its block size; `read` picks the fields to
  // expect by the same flag.
  if (complete) j["rows"] = {{"rows", rows}, {"unfinished", unfinished}, {"errors", errors}};
  else j["blockPlayers"] = blockPlayers;
  return j;
}

void RunManifest::completeWith(const RunOutput& output) {
  // Copies the counts as they stand, so call it after the last row has been added.
  complete = true;
  rows = output.rows();
  unfinished = output.unfinished();
  errors = output.errors();
}

bool RunManifest::write(const fs::path& file, std::string& why) const {
  std::ofstream m(file, std::ios::binary | std::ios::trunc);
  m << toJson().dump(1) << '\n';
  if (!m) {
    why = "cannot write '" + file.string() + "'";
    return false;
  }
  return true;
}

bool RunManifest::read(const fs::path& file, RunManifest& out, std::string& why) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    why = "has no run.json (not the output of 'skytoss economy', or a run that did not finish)";
    return false;
  }
  try {
    const EconomyJson j = EconomyJson::parse(in);
    if (j.value("format", "") != "skytoss economy run 1") {
      why = "run.json is not of a run this program knows";
      return false;
    }
    // Starts from defaults, then fills field by field. A missing field throws midway, so `out` is
    // to be used only when this returns true.
    out = RunManifest();
    out.identity = j.at("identity");
    out.shardIndex = j.at("shard").at("index").get<int>();
    out.shardCount = j.at("shard").at("count").get<int>();
    out.complete = j.at("complete").get<bool>();
    if (out.complete) {
      out.rows = j.at("rows").at("rows").get<int64_t>();
      out.unfinished = j.at("rows").at("unfinished").get<int64_t>();
      out.errors = j.at("rows").at("errors").get<int64_t>();
    } else {
      out.blockPlayers = j.at("blockPlayers").get<int>();
    }
    // Called only for their exceptions, the results being dropped. A missing field or an option
    // out of range is thus reported as a damaged run.json here, since the merge later calls both
    // without a catch.
    cataloguesOf(out.identity);
    planOf(out.identity);
  } catch (const std::exception& e) {
    why = std::string("run.json is damaged: ") + e.what();
    return false;
  }
  return true;
}

// Skill and hours away are stored twice: as text under "options", for messages and the report, and
// as numbers under "range", from which planOf restores them.
EconomyJson runIdentity(const std::vector<CatalogueRun>& catalogues, const std::vector<std::string>& catalogueHashes,
                        const SimulationPlan& plan, const std::string& skill, const std::string& awayHours,
                        const std::string& contentHashText) {
  EconomyJson cats = EconomyJson::array();
  for (size_t i = 0; i < catalogues.size(); ++i) {
    const CatalogueRun& c = catalogues[i];
    EconomyJson ladders = EconomyJson::array();
    for (size_t k = 0; k < c.categories.size(); ++k)
      ladders.push_back({{"name", c.categories[k]}, {"prices", c.prices[k]}, {"values", c.values[k]}});
    // Hashes are matched to catalogues by position; at() throws when there are fewer hashes than
    // catalogues.
    cats.push_back({{"name", c.name}, {"hash", catalogueHashes.at(i)}, {"categories", ladders}});
  }
  return EconomyJson{{"build", buildId()},
                     {"content", contentHashText},
                     {"catalogues", cats},
                     {"options",
                      {{"players", plan.players},
                       {"levels", plan.levels},
                       {"skill", skill},
                       {"awayHours", awayHours},
                       {"sessionPlays", plan.sessionPlays},
                       {"seed", plan.seed}}},
                     {"range", {{"skill", {plan.skill.lo, plan.skill.hi}}, {"awayHours", {plan.awayHours.lo, plan.awayHours.hi}}}}};
}

std::vector<CatalogueRun> cataloguesOf(const EconomyJson& identity) {
  std::vector<CatalogueRun> out;
  for (const auto& c : identity.at("catalogues")) {
    CatalogueRun run;
    run.name = c.at("name").get<std::string>();
    for (const auto& k : c.at("categories")) {
      // The three lists grow together, so one index means the same category in all of them.
      run.categories.push_back(k.at("name").get<std::string>());
      run.prices.push_back(k.at("prices").get<std::vector<int>>());
      run.values.push_back(k.at("values").get<std::vector<float>>());
    }
    out.push_back(std::move(run));
  }
  return out;
}

SimulationPlan planOf(const EconomyJson& identity) {
  SimulationPlan plan;
  const auto& o = identity.at("options");
  plan.players = o.at("players").get<int>();
  plan.levels = o.at("levels").get<int>();
  plan.sessionPlays = o.at("sessionPlays").get<int>();
  plan.seed = o.at("seed").get<uint64_t>();
  const auto& r = identity.at("range");
  plan.skill = {r.at("skill").at(0).get<double>(), r.at("skill").at(1).get<double>()};
  plan.awayHours = {r.at("awayHours").at(0).get<double>(), r.at("awayHours").at(1).get<double>()};
  // With no players or no level plays, a merge would have no rows to expect and its checks nothing
  // to compare.
  if (plan.players < 1 || plan.levels < 1 || plan.sessionPlays < 1) throw std::runtime_error("the options are out of range");
  return plan;
}

std::string identityDifference(const EconomyJson& a, const EconomyJson& b) {
  if (a.value("build", "") != b.value("build", "")) return "a different build of the program";
  if (a.value("content", "") != b.value("content", "")) return "different content";
  if (a.at("catalogues") != b.at("catalogues")) return "different catalogues";
  if (a.at("options") != b.at("options")) {
    // Names the first differing option by its command-line spelling, the value of `b` before that
    // of `a`: --levels (40 against 50) means that `b` has 40.
    for (const auto& [key, value] : a.at("options").items())
      if (!b.at("options").contains(key) || b.at("options").at(key) != value)
        return "a different --" + std::string(key == "awayHours" ? "away-hours" : key == "sessionPlays" ? "session-plays" : key) +
               " (" + b.at("options").value(key, EconomyJson()).dump() + " against " + value.dump() + ")";
    // Reached when each option of `a` has its equal in `b`, for instance when `b` has one more.
    return "different options";
  }
  // Catches fields not named above, such as "range".
  if (a != b) return "a different run";
  return "";
}

std::string settingsText(const EconomyJson& identity) {
  const auto& o = identity.at("options");
  std::ostringstream s;
  s << o.at("players").get<int>() << " players × " << o.at("levels").get<int>()
    << " level plays on each catalogue, skill " << o.at("skill").get<std::string>() << ", "
    << o.at("sessionPlays").get<int>() << " level plays a session, " << o.at("awayHours").get<std::string>()
    << " hours away between sessions, seed " << o.at("seed").get<uint64_t>()
    << ". Policy: before each tap the player buys one upgrade it can afford: strength first, else the "
       "cheapest other, never a level that changes nothing.";
  return s.str();
}

RunOutput::RunOutput(const std::vector<CatalogueRun>& catalogues, const RunShape& shape, const EconomyTargets& targets) {
  for (const CatalogueRun& c : catalogues) {
    // The size before the insertion is the index that the new figures get.
    byName_[c.name] = figures_.size();
    figures_.emplace_back(c, shape, targets);
  }
}

bool RunOutput::open(const fs::path& csvFile, std::string& why) {
  csv_.open(csvFile, std::ios::binary | std::ios::trunc);
  csv_ << csvHeader() << '\n';
  // One check covers both steps: after a failed open, writing the header fails too.
  if (!csv_) {
    why = "cannot write '" + csvFile.string() + "'";
    return false;
  }
  return true;
}

void RunOutput::flushPlayer() {
  // The buffer is empty before the first row, and in `finish` when no row came at all.
  // playerCatalogue_ must still be that of the buffered player here.
  if (!player_.empty()) figures_[playerCatalogue_].addPlayer(player_);
  player_.clear();
}

bool RunOutput::add(const std::string& line, PlayRow row, std::string& why) {
  // Looked up before anything is written or counted, so a refused row leaves no trace.
  const auto it = byName_.find(row.catalogue);
  if (it == byName_.end()) {
    why = "a row names the catalogue '" + row.catalogue + "', which the run does not have";
    return false;
  }
  // The number alone does not tell players apart: in a run of one player, player 1 on the first
  // catalogue is followed by player 1 on the second. The flush comes before playerCatalogue_
  // changes, or the rows would be credited to the wrong catalogue.
  if (!player_.empty() && (player_.front().player != row.player || it->second != playerCatalogue_)) flushPlayer();
  playerCatalogue_ = it->second;
  csv_ << line << '\n';
  ++rows_;
  if (row.outcome.rfind("unfinished", 0) == 0) ++unfinished_;
  errors_ += row.errors;
  // Moved last, because the lines above still read the row.
  player_.push_back(std::move(row));
  return true;
}

bool RunOutput::finish(std::string& why) {
  // The last player has no following row to trigger the flush, so figures() is complete only after
  // this call.
  flushPlayer();
  // Closing writes out what is still buffered, so a full disk may show only now.
  csv_.close();
  if (!csv_) {
    why = "cannot finish writing levels.csv";
    return false;
  }
  return true;
}

bool publish(const fs::path& partial, const fs::path& out, std::string& why) {
  std::error_code ec;
  fs::create_directories(out, ec);
  // An older run's sign goes first: until the new one is whole, the folder holds no finished run.
  fs::remove(out / "run.json", ec);
  for (const char* name : {"levels.csv", "report.html", "saves"}) {
    const fs::path from = partial / name;
    // Not each run leaves all three; a merge, for one, makes no "saves".
    if (!fs::exists(from, ec)) continue;
    // A rename replaces an existing file but not a folder with something in it, so an older folder
    // is cleared first.
    if (fs::is_directory(out / name, ec)) fs::remove_all(out / name, ec);
    fs::rename(from, out / name, ec);
    if (ec) {
      why = "cannot move " + std::string(name) + " into '" + out.string() + "': " + ec.message();
      return false;
    }
  }
  fs::rename(partial / "run.json", out / "run.json", ec);
  if (ec) {
    why = "cannot move run.json into '" + out.string() + "': " + ec.message();
    return false;
  }
  fs::remove_all(partial, ec);
  return true;
}

void printSummary(const std::vector<CatalogueFigures>& figures, const EconomyTargets& targets) {
  for (const CatalogueFigures& f : figures) {
    const EconomySummary s = summaryOf(f);
    // A run shorter than the target window names its own length: with a window of 100 and 50 level
    // plays it says 50.
    std::printf("%s: over the first %d level plays the median player affords an upgrade every %.2f level plays; "
                "longest stall %.0f (median player), %.0f (90th percentile).\n",
                f.catalogue().name.c_str(), std::min(targets.window, f.levels()), s.medianPlaysPerUpgrade,
                s.medianLongestStall, s.p90LongestStall);
    bool meets = true;
    std::string missed;
    // judge sets `meets`; the loop only collects the figures to name. A figure that could not be
    // measured is not listed as a miss.
    for (const TargetResult& r : judge(f, targets, meets))
      if (r.measured && !r.holds) {
        char b[64];
        std::snprintf(b, sizeof b, "%.4g", r.value);
        missed += (missed.empty() ? "" : ", ") + r.target.figure.name() + " " + b + " (target " + r.target.range() + ")";
      }
    std::printf("%s meets the targets: %s%s\n", f.catalogue().name.c_str(), meets ? "yes" : "no",
                missed.empty() ? "" : ("; misses " + missed).c_str());
  }
}

}  // namespace skytoss
